// Frames drawn by the GL renderer under SDL's offscreen driver: a lit box, shadows, material
// properties, transparency order, particles, uploads, and both GL 3.3 core and GLES 3.0.
#include <gtest/gtest.h>

#include "engine/backends/gl/GlRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/assets/Texture.h"
#include "tests/engine/backends/sdl/FrontEndFixture.h"

namespace knead::platformtest {
namespace {

float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float Encode(float c) {
    c = Clamp01(c);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// The documented lighting of a matte, unshadowed surface (docs/frontend.md): wrapped diffuse
// from the light plus the sky/ground ambient, in linear light, encoded to sRGB. Kept below the
// highlight roll-off by the colours the tests pick.
Rgb ExpectedLit(Color albedo, Vec3 normal, const Light& light) {
    Vec3 toLight = -light.Direction();
    float diffuse = Clamp01((Dot(normal, toLight) + 0.3f) / 1.3f);
    float up = normal.y * 0.5f + 0.5f;
    auto channel = [&](float a, float lc, float sky, float ground) {
        float ambient = Linear(ground) + (Linear(sky) - Linear(ground)) * up;
        return Encode(Linear(a) * (ambient + Linear(lc) * light.intensity * diffuse));
    };
    return ToRgb({channel(albedo.r, light.color.r, light.skyAmbient.r, light.groundAmbient.r),
                  channel(albedo.g, light.color.g, light.skyAmbient.g, light.groundAmbient.g),
                  channel(albedo.b, light.color.b, light.skyAmbient.b, light.groundAmbient.b)});
}

int Luma(Rgb c) { return (c.r * 299 + c.g * 587 + c.b * 114) / 1000; }

// Runs every scene test on desktop GL 3.3 core and on GLES 3.0, through the same shaders.
class SceneRenderTest : public FrontEndTest, public ::testing::WithParamInterface<bool> {
protected:
    void Configure(Options&) override {
        if (GetParam()) setenv("KNEAD_GL", "es", 1);
        else unsetenv("KNEAD_GL");
    }

    Vec2 ScreenOf(Vec3 p) {
        Vec3 s = Camera::Main()->WorldToScreenPoint(p, {static_cast<float>(frontEnd->Width()),
                                                        static_cast<float>(frontEnd->Height())});
        return {s.x, s.y};
    }

    const Color background = Color::Hex(0xF6E7D8);
    const Vec3 lightDirection{0.45f, -0.75f, 0.5f};  // from the upper left, into the scene
};

TEST_P(SceneRenderTest, ContextIsTheOneAskedFor) { EXPECT_EQ(frontEnd->IsGles(), GetParam()) << frontEnd->GlDescription(); }

TEST_P(SceneRenderTest, LitBoxShowsItsShadedFacesOverTheBackground) {
    AddCamera({0, 1.5f, -4}, {0, 0, 0}, background);
    Light* light = AddLight(lightDirection);
    Color red = Color::Hex(0xE5534B);
    MeshRenderer* box = AddBox({0, 0, 0}, {1, 1, 1}, red);
    box->sharedMaterials[0]->SetFloat("_Glossiness", 0);
    Step();
    Frame f = Capture();

    Rgb front = f.AtScreen(ScreenOf({0, -0.1f, -0.5f}));
    Rgb top = f.AtScreen(ScreenOf({0, 0.5f, 0}));
    EXPECT_TRUE(IsNear(front, ExpectedLit(red, {0, 0, -1}, *light), 6));
    EXPECT_TRUE(IsNear(top, ExpectedLit(red, {0, 1, 0}, *light), 6));
    EXPECT_GT(Luma(top), Luma(front)) << "light from above must brighten the top face";
    // Corners of the screen show the camera's background, exactly (it is sRGB already).
    EXPECT_TRUE(IsNear(f.At(5, 5), ToRgb(background), 1));
    EXPECT_TRUE(IsNear(f.At(f.width - 6, f.height - 6), ToRgb(background), 1));
    // Nothing is pure black: the ambient light reaches every face.
    int darkest = 255;
    for (int y = 0; y < f.height; y += 7)
        for (int x = 0; x < f.width; x += 7) darkest = std::min(darkest, Luma(f.At(x, y)));
    EXPECT_GT(darkest, 20);
}

TEST_P(SceneRenderTest, BoxCastsASoftShadowAwayFromTheLight) {
    AddCamera({0, 3, -5}, {0, 0, 0.5f}, background);
    AddLight(lightDirection);
    AddBox({0, -0.05f, 0}, {8, 0.1f, 8}, Color::Hex(0xE3B07F))->sharedMaterials[0]->SetFloat("_Glossiness", 0);
    AddBox({0, 0.5f, 0}, {1, 1, 1}, Color::Hex(0xF3E5C6));
    Step();
    Frame f = Capture();
    // The light falls right and away from the camera: the box's shadow reaches to its right,
    // where the camera still sees the counter; the counter to the front left is in the light.
    Vec3 shadowed{0.75f, 0, 0.1f};
    Rgb inShadow = f.AtScreen(ScreenOf(shadowed));
    Rgb inLight = f.AtScreen(ScreenOf({-0.6f, 0, -1.0f}));
    EXPECT_LT(Luma(inShadow), Luma(inLight) * 85 / 100)
        << "shadow " << Luma(inShadow) << " vs light " << Luma(inLight);

    frontEnd->Renderer().Scene().SetShadowsEnabled(false);
    Step();
    Frame g = Capture();
    EXPECT_TRUE(IsNear(g.AtScreen(ScreenOf(shadowed)), inLight, 8)) << "without shadows the counter is evenly lit";
}

TEST_P(SceneRenderTest, MaterialPropertiesReachThePixels) {
    AddCamera({0, 0, -3}, {0, 0, 0}, background);
    Light* light = AddLight(lightDirection);
    struct Case {
        const char* name;
        const char* shader;
        Color color;
        float blend;          // Dough only
        Color blockColor;     // alpha 0: no property block
        Color expectedAlbedo;
        bool unlit;
    };
    const Color dough = Color::Hex(0xF3E5C6), crust = Color::Hex(0xB5712F);
    const Case cases[] = {
        {"unlit colour", "Unlit", Color::Hex(0x3A4A9F), 0, Color::Clear(), Color::Hex(0x3A4A9F), true},
        {"property block overrides the material", "Unlit", Color::Hex(0x3A4A9F), 0, Color::Hex(0xF2C94C),
         Color::Hex(0xF2C94C), true},
        {"raw dough", "Dough", dough, 0, Color::Clear(), dough, false},
        {"baked crust takes Color_2", "Dough", dough, 1, Color::Clear(), crust, false},
    };
    MeshRenderer* box = AddBox({0, 0, 0}, {1.2f, 1.2f, 1.2f}, Color::White());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = std::make_shared<Material>(c.name, c.shader);
        m->SetMainColor(c.color);
        m->SetColor("Color_2", crust);
        m->SetFloat("_Blend", c.blend);
        m->SetFloat("_Glossiness", 0);
        box->sharedMaterials = {m};
        PropertyBlock block;
        if (c.blockColor.a > 0) block.SetColor("_Color", c.blockColor);
        box->SetPropertyBlock(block);
        Step();
        Frame f = Capture();
        Rgb got = f.AtScreen(ScreenOf({0, 0, -0.6f}));
        Rgb want = c.unlit ? ToRgb(c.expectedAlbedo) : ExpectedLit(c.expectedAlbedo, {0, 0, -1}, *light);
        // The dough shader's crust mixes its own picture in; without one it is exact.
        EXPECT_TRUE(IsNear(got, want, 6));
        if (c.blockColor.a > 0) {
            EXPECT_EQ(m->MainColor(), c.color) << "the block must not change the material";
        }
    }
}

TEST_P(SceneRenderTest, NormalMapTiltsTheShading) {
    AddCamera({0, 0, -3}, {0, 0, 0}, background);
    AddLight(lightDirection);
    MeshRenderer* box = AddBox({0, 0, 0}, {1.2f, 1.2f, 1.2f}, Color::Hex(0xF3E5C6));
    Material& m = *box->sharedMaterials[0];
    m.SetFloat("_Glossiness", 0);
    // On the front face u runs up the world's y axis and v along x: tangent +y, and
    // cross(normal, tangent) is +x, the direction of v, so w is +1.
    box->mesh->tangents.assign(box->mesh->positions.size(), Vec4{0, 1, 0, 1});
    box->mesh->MarkChanged();
    Step();
    Rgb plain = Capture().AtScreen(ScreenOf({0, 0, -0.6f}));

    // A normal map leaning every normal along the tangent, up toward the light overhead.
    auto bump = std::make_shared<Texture>(4, 4, TextureFormat::RGBA32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) bump->SetPixel32(x, y, {230, 128, 160, 255});
    bump->Apply();
    m.SetTexture("_BumpMap", bump);
    Step();
    Rgb withoutKeyword = Capture().AtScreen(ScreenOf({0, 0, -0.6f}));
    EXPECT_TRUE(IsNear(withoutKeyword, plain, 1)) << "_BumpMap is ignored without _NORMALMAP";
    m.EnableKeyword("_NORMALMAP");
    Step();
    Rgb mapped = Capture().AtScreen(ScreenOf({0, 0, -0.6f}));
    EXPECT_GT(Luma(mapped), Luma(plain) + 5);
}

TEST_P(SceneRenderTest, TransparentObjectsBlendBackToFront) {
    AddCamera({0, 0, -4}, {0, 0, 0}, Color::White());
    // The near one is made first, so drawing in creation order would put the far one on top.
    auto transparent = [&](Vec3 at, Color c) {
        MeshRenderer* r = AddBox(at, {1, 1, 0.05f}, c);
        r->sharedMaterials[0]->shader = "Unlit";
        r->sharedMaterials[0]->transparent = true;
    };
    transparent({0.2f, 0, -1}, Color(1, 0, 0, 0.5f));
    transparent({-0.2f, 0, 1}, Color(0, 0, 1, 0.5f));
    Step();
    Frame f = Capture();
    Rgb overlap = f.AtScreen(ScreenOf({0, 0, -1.1f}));
    // Far blue over white, then near red over that: red weighs twice as much as blue.
    EXPECT_GT(overlap.r, overlap.b + 40) << overlap.r << " " << overlap.b;
}

TEST_P(SceneRenderTest, ParticlesDrawAsCameraFacingQuads) {
    AddCamera({0, 0, -4}, {0, 0, 0}, background);
    SceneObject* o = world->CreateObject("Flour");
    auto* fx = o->AddComponent<ParticleEffect>();
    fx->playOnEnable = false;
    fx->startColor = ColorSource(Color::Hex(0x3A4A9F));
    fx->startSpeed = ParticleRange(0.0f);
    fx->startSize = ParticleRange(0.6f);
    fx->startLifetime = ParticleRange(10.0f);
    fx->shapeRadius = 0.01f;
    fx->Emit(20);
    Step();
    Frame f = Capture();
    Rgb centre = f.AtScreen(ScreenOf({0, 0, 0}));
    EXPECT_TRUE(IsNear(centre, ToRgb(Color::Hex(0x3A4A9F)), 12));
    EXPECT_GT(frontEnd->Renderer().Scene().ParticlesLastFrame(), 0);
}

TEST_P(SceneRenderTest, UploadsOnlyWhatChanged) {
    AddCamera({0, 0, -3}, {0, 0, 0}, background);
    MeshRenderer* box = AddBox({0, 0, 0}, {1.2f, 1.2f, 1.2f}, Color::White());
    auto tex = std::make_shared<Texture>(2, 2, TextureFormat::RGBA32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) tex->SetPixel32(x, y, {92, 193, 92, 255});
    tex->Apply();
    box->sharedMaterials[0]->shader = "Unlit";
    box->sharedMaterials[0]->SetMainTexture(tex);
    GlRenderer& r = frontEnd->Renderer();
    Step();
    Rgb first = Capture().AtScreen(ScreenOf({0, 0, -0.6f}));
    EXPECT_TRUE(IsNear(first, {92, 193, 92}, 3));
    int64_t textureUploads = r.Textures().UploadCount();
    int64_t meshUploads = r.Scene().Meshes().UploadCount();
    Step();
    Capture();
    EXPECT_EQ(r.Textures().UploadCount(), textureUploads);
    EXPECT_EQ(r.Scene().Meshes().UploadCount(), meshUploads);

    // Pixels set without Apply() stay unseen; Apply() uploads them once.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) tex->SetPixel32(x, y, {229, 83, 75, 255});
    Step();
    EXPECT_TRUE(IsNear(Capture().AtScreen(ScreenOf({0, 0, -0.6f})), {92, 193, 92}, 3));
    tex->Apply();
    Step();
    EXPECT_TRUE(IsNear(Capture().AtScreen(ScreenOf({0, 0, -0.6f})), {229, 83, 75}, 3));
    EXPECT_EQ(r.Textures().UploadCount(), textureUploads + 1);
}

// Three-channel colour pictures with mip maps, as most generated pictures are: GLES cannot make
// mip maps of GL_SRGB8, so without widening to four channels the minified picture samples black.
TEST_P(SceneRenderTest, MipMappedThreeChannelPictureShowsWhenMinified) {
    AddCamera({0, 0, -3}, {0, 0, 0}, background);
    MeshRenderer* box = AddBox({0, 0, 0}, {0.3f, 0.3f, 0.3f}, Color::White());
    auto tex = std::make_shared<Texture>(256, 256, TextureFormat::RGB24, true);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) tex->SetPixel32(x, y, {92, 193, 92, 255});
    tex->Apply();
    box->sharedMaterials[0]->shader = "Unlit";
    box->sharedMaterials[0]->SetMainTexture(tex);
    Step();
    EXPECT_TRUE(IsNear(Capture().AtScreen(ScreenOf({0, 0, -0.15f})), {92, 193, 92}, 3));
    // A painted rectangle reaches the picture through the same widening.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) tex->SetPixel32(x, y, {229, 83, 75, 255});
    tex->Apply();
    Step();
    EXPECT_TRUE(IsNear(Capture().AtScreen(ScreenOf({0, 0, -0.15f})), {229, 83, 75}, 3));
}

TEST_P(SceneRenderTest, SkinnedMeshFollowsItsBoneAndUploadsOnlyWhenItMoves) {
    AddCamera({0, 0, -4}, {0, 0, 0}, background);
    SceneObject* boneObject = world->CreateObject("Bone");
    SceneObject* o = world->CreateObject("Dough");
    auto mesh = Cube();
    mesh->boneWeights.assign(mesh->positions.size(), BoneWeight{});
    for (BoneWeight& w : mesh->boneWeights) w.weight[0] = 1;
    mesh->bindPoses = {Mat4::Identity()};
    mesh->boneNames = {"Bone"};
    auto* sk = o->AddComponent<SkinnedMesh>();
    sk->sharedMesh = mesh;
    sk->bones = {&boneObject->GetTransform()};
    auto m = std::make_shared<Material>("Dough", "Unlit");
    m->SetMainColor(Color::Hex(0xB0213A));
    sk->sharedMaterials = {m};
    Step();
    Frame f = Capture();
    EXPECT_TRUE(IsNear(f.AtScreen(ScreenOf({0, 0, 0})), ToRgb(Color::Hex(0xB0213A)), 3));
    int64_t uploads = frontEnd->Renderer().Scene().Meshes().UploadCount();
    Step();
    Capture();
    EXPECT_EQ(frontEnd->Renderer().Scene().Meshes().UploadCount(), uploads) << "a still pose is not re-uploaded";

    boneObject->GetTransform().SetPosition({0.6f, 0, 0});
    Step();
    Frame g = Capture();
    EXPECT_EQ(frontEnd->Renderer().Scene().Meshes().UploadCount(), uploads + 1);
    EXPECT_TRUE(IsNear(g.AtScreen(ScreenOf({-0.3f, 0, 0})), ToRgb(background), 2));
    EXPECT_TRUE(IsNear(g.AtScreen(ScreenOf({0.6f, 0, -0.5f})), ToRgb(Color::Hex(0xB0213A)), 3));
}

INSTANTIATE_TEST_SUITE_P(GlAndGles, SceneRenderTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Gles3" : "Gl33"; });

}  // namespace
}  // namespace knead::platformtest
