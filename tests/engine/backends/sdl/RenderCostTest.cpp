// What the renderer leaves out or does once: back faces (unless double-sided), shadow passes
// of a still scene, whole-texture uploads after a brush stroke, lazy shader builds; and the
// quality settings' offscreen scene target (scale, multisampling).
#include <gtest/gtest.h>

#include "engine/assets/Texture.h"
#include "engine/backends/gl/GlRenderer.h"
#include "tests/engine/backends/sdl/FrontEndFixture.h"

namespace knead::platformtest {
namespace {

class RenderCostTest : public FrontEndTest {
protected:
    MeshRenderer* AddSquare(Vec3 position, float yawDegrees, std::shared_ptr<Material> material) {
        SceneObject* o = world->CreateObject("Square");
        o->GetTransform().SetPosition(position);
        o->GetTransform().SetRotation(Euler(0, yawDegrees, 0));
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = Square();
        r->sharedMaterials = {std::move(material)};
        return r;
    }
    static std::shared_ptr<Material> Unlit(Color c) {
        auto m = std::make_shared<Material>("Sheet", "Unlit");
        m->SetMainColor(c);
        return m;
    }
    Rgb Centre(const Frame& f) { return f.At(f.width / 2, f.height / 2); }

    const Color background = Color::Hex(0xF6E7D8);
};

TEST_F(RenderCostTest, BackFacesAreCulledUnlessTheMaterialIsDoubleSided) {
    AddCamera({0, 0, -3}, {0, 0, 0}, background);
    const Color red = Color::Hex(0xD03030);
    struct Case {
        float yaw;
        bool doubleSided;
        bool shows;
    };
    // Only a turned, single-sided sheet disappears, leaving the background at the centre.
    const Case cases[] = {{0, false, true}, {180, false, false}, {180, true, true}, {0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.yaw) + (c.doubleSided ? " double-sided" : ""));
        auto material = Unlit(red);
        material->doubleSided = c.doubleSided;
        MeshRenderer* sheet = AddSquare({0, 0, 0}, c.yaw, material);
        Step();
        Frame f = Capture();
        EXPECT_TRUE(IsNear(Centre(f), c.shows ? ToRgb(red) : ToRgb(background), 2));
        // The squares all stand at the origin, so one left over from an earlier case would cover
        // the centre and hide a culled one.
        world->DestroyImmediate(&sheet->GetSceneObject());
    }
    // Switched off (the benchmark's reference), the back shows as well.
    frontEnd->Renderer().Scene().SetBackFaceCulling(false);
    AddSquare({0, 0, 0}, 180, Unlit(red));
    Step();
    EXPECT_TRUE(IsNear(Centre(Capture()), ToRgb(red), 2));
}

TEST_F(RenderCostTest, AStillSceneKeepsItsShadowMapAndAMovedCasterRedrawsIt) {
    AddCamera({0, 2, -4}, {0, 0, 0}, background);
    AddLight({0.3f, -1, 0.4f});
    // The slab's top is at -0.75 + 0.25 = -0.5 and the small box's underside at 0.25 - 0.25 = 0,
    // so the caster hovers half a unit above it.
    AddBox({0, -0.75f, 0}, {4, 0.5f, 4}, Color::Hex(0xC0C0C0));
    MeshRenderer* box = AddBox({0, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, Color::Hex(0x4060D0));
    GlSceneRenderer& scene = frontEnd->Renderer().Scene();
    Step();
    const Frame first = Capture();
    const int64_t passes = scene.ShadowPasses();
    // Without at least one pass, the unchanged count below would also hold for a renderer that
    // draws no shadows.
    ASSERT_GE(passes, 1);
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(scene.ShadowPasses(), passes);
    const Frame still = Capture();
    EXPECT_EQ(still.rgba, first.rgba) << "the kept map draws the same picture";

    box->GetTransform().SetPosition({0.6f, 0.25f, 0});
    Step();
    EXPECT_EQ(scene.ShadowPasses(), passes + 1);
    Capture();
    // Every frame, when asked.
    scene.SetShadowRefreshOnChange(false);
    Step();
    Step();
    // One pass came from the move and one from each of the two steps since, though nothing moved
    // in them: 1 + 2 = 3.
    EXPECT_EQ(scene.ShadowPasses(), passes + 3);
}

// The map depends on the camera only through its box: a camera that moves while the box stays
// put keeps the map (and draws what a map drawn anew draws), one that moves the box redraws it.
TEST_F(RenderCostTest, ACameraMoveRedrawsTheShadowMapOnlyWhenItMovesTheMapsBox) {
    SceneObject* camera = AddCamera({0, 2, -4}, {0, 0, 0}, background);
    AddLight({0.3f, -1, 0.4f});
    AddBox({0, -0.75f, 0}, {4, 0.5f, 4}, Color::Hex(0xC0C0C0));
    AddBox({0, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, Color::Hex(0x4060D0));
    GlSceneRenderer& scene = frontEnd->Renderer().Scene();
    Step();
    struct Case {
        const char* what;
        Vec3 position;
        bool redraws;
    };
    const Case cases[] = {
        {"a centimetre aside", {0.01f, 2, -4}, false},
        {"back again", {0, 2, -4}, false},
        {"a room's width aside, looking at other parts of the floor", {6, 2, -4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t passes = scene.ShadowPasses();
        camera->GetTransform().SetPosition(c.position);
        camera->GetTransform().SetRotation(LookRotation((Vec3{c.position.x, 0, 0} - c.position).Normalized()));
        Step();
        EXPECT_EQ(scene.ShadowPasses(), passes + (c.redraws ? 1 : 0));
        const Frame kept = Capture();
        scene.SetShadowRefreshOnChange(false);
        Step();
        scene.SetShadowRefreshOnChange(true);
        EXPECT_EQ(Capture().rgba, kept.rgba) << "the kept map draws another picture than a map drawn anew";
    }
}

TEST_F(RenderCostTest, PaintedRectanglesUploadOnlyThemselves) {
    AddCamera({0, 0, -1.2f}, {0, 0, 0}, background);
    auto picture = std::make_shared<Texture>(256, 256, TextureFormat::RGBA32, false);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) picture->SetPixel32(x, y, Color32(255, 255, 255, 255));
    auto material = Unlit(Color::White());
    material->SetMainTexture(picture);
    AddSquare({0, 0, 0}, 0, material);
    GlTextureCache& textures = frontEnd->Renderer().Textures();
    Step();
    Capture();
    // Read after the first frame, so the initial upload of the picture stays out of the
    // difference.
    const int64_t before = textures.UploadedPixels();

    // A green patch at the picture's centre, marked as such.
    for (int y = 120; y < 136; ++y)
        for (int x = 120; x < 136; ++x) picture->SetPixel32(x, y, Color32(0, 200, 0, 255));
    // The rectangle is x, y, width, height and must cover the loops above: 120 + 16 = 136, their
    // exclusive end.
    picture->ApplyRect({120, 120, 16, 16});
    Step();
    Frame f = Capture();
    // 256 pixels; uploading the whole picture again would add 65536.
    EXPECT_EQ(textures.UploadedPixels() - before, 16 * 16);
    EXPECT_TRUE(IsNear(Centre(f), {0, 200, 0}, 3)) << "the patch reached the screen";
    // The patch is 16/256 of the unit square, so 60 pixels from the centre lies outside it but
    // still on the white sheet.
    EXPECT_TRUE(IsNear(f.At(f.width / 2, f.height / 2 - 60), {255, 255, 255}, 3)) << "the rest is untouched";
}

TEST_F(RenderCostTest, EveryVariantIsBuiltBeforeTheFirstFrame) {
    AddCamera({0, 2, -4}, {0, 0, 0}, background);
    AddLight({0.3f, -1, 0.4f});
    // Shown and hidden renderers of several variants: lit with shadows, unlit, dough.
    AddBox({0, 0, 0}, {1, 1, 1}, Color::Hex(0x4060D0));
    MeshRenderer* later = AddBox({1, 0, 0}, {1, 1, 1}, Color::Hex(0xD06040));
    later->sharedMaterials[0] = std::make_shared<Material>("Dough", "Dough");
    // Hidden before the first Step, so no frame has drawn the Dough material when the baseline is
    // read.
    later->GetSceneObject().SetActive(false);
    AddSquare({-1, 0, 0}, 0, Unlit(Color::White()));
    GlSceneRenderer& scene = frontEnd->Renderer().Scene();
    Step();
    Capture();
    const int built = scene.ProgramsBuilt();
    later->GetSceneObject().SetActive(true);
    Step();
    Capture();
    // A program built on first draw would raise the count in the frame that shows the box.
    EXPECT_EQ(scene.ProgramsBuilt(), built) << "showing the hidden box built no shader in play";
}

TEST_F(RenderCostTest, HiddenPicturesAreUploadedBeforeTheFirstFrame) {
    AddCamera({0, 2, -4}, {0, 0, 0}, background);
    SceneObject* canvas = AddCanvas();
    auto picture = std::make_shared<Texture>(64, 64, TextureFormat::RGBA32, true);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) picture->SetPixel32(x, y, Color32{40, 160, 90, 255});
    picture->Apply();
    // Centred and 600 units wide, so the screen's centre pixel falls inside the window once it is
    // active.
    SceneObject* window = AddRect(canvas, "Window", {0, 0}, {600, 600});
    window->AddComponent<Image>()->sprite = picture;
    window->SetActive(false);
    Step();
    Capture();
    const int64_t uploads = frontEnd->Renderer().Textures().UploadCount();
    window->SetActive(true);
    Step();
    Frame f = Capture();
    EXPECT_EQ(frontEnd->Renderer().Textures().UploadCount(), uploads) << "opening the window uploaded its picture in play";
    Rgb c = Centre(f);
    // The background's green is 231, so a value near 160 can only come from the picture.
    EXPECT_NEAR(c.g, 160, 2) << "and it shows";
}

TEST_F(RenderCostTest, AScaledOrMultisampledSceneShowsTheSamePicture) {
    AddCamera({0, 1.5f, -4}, {0, 0, 0}, background);
    AddLight({0.45f, -0.75f, 0.5f});
    AddBox({0, 0, 0}, {1, 1, 1}, Color::Hex(0xE5534B));
    GlRenderer& renderer = frontEnd->Renderer();
    QualitySettings full;
    // Set explicitly, so that the reference picture does not depend on the default quality.
    full.msaaSamples = 0;
    full.renderScale = 1;
    renderer.SetQuality(full);
    Step();
    const Frame reference = Capture();
    // Each variant changes a single setting of the reference, so a failure points at that setting.
    QualitySettings scaled = full, multisampled = full;
    scaled.renderScale = 0.5f;
    multisampled.msaaSamples = 4;
    for (const QualitySettings& q : {scaled, multisampled}) {
        SCOPED_TRACE(q.renderScale < 1 ? "scaled" : "multisampled");
        renderer.SetQuality(q);
        Step();
        Frame f = Capture();
        // Only the scene target shrinks; the captured frame keeps its size, which the comparison
        // needs to read both pictures at the same coordinates.
        ASSERT_EQ(f.width, reference.width);
        if (q.renderScale < 1) {
            // Half the width, rounded up: 101 pixels would give 51.
            EXPECT_EQ(renderer.SceneWidth(), (reference.width + 1) / 2);
        }
        // Away from the box's edges the pictures agree; only edges may differ.
        int compared = 0, agree = 0;
        for (int y = 8; y < f.height - 8; y += 16)
            for (int x = 8; x < f.width - 8; x += 16) {
                ++compared;
                agree += Near(f.At(x, y), reference.At(x, y), 8);
            }
        // With 1000 samples the bound is 950, so at least 951 must agree within 8 per channel.
        EXPECT_GT(agree, compared * 95 / 100);
    }
}

// What opaque UI covers is left out of the scene: its depth is written first, so fragments
// there fail the depth test, and a mesh wholly under it is not drawn. The frame looks the same
// as with everything drawn, at full and at a scaled render size; what is not wholly opaque,
// or is turned, covers nothing.
TEST_F(RenderCostTest, TheSceneUnderOpaqueUiIsLeftOutAndTheFrameLooksTheSame) {
    AddCamera({0, 1.5f, -4}, {0, 0, 0}, background);
    AddLight({0.45f, -0.75f, 0.5f});
    AddBox({0, -0.75f, 0}, {6, 0.5f, 6}, Color::Hex(0xC0C0C0));
    AddBox({0, 0, 0}, {0.4f, 0.4f, 0.4f}, Color::Hex(0x4060D0));
    auto glass = Unlit(Color(0.9f, 0.95f, 1.0f, 0.4f));
    glass->transparent = true;
    AddSquare({0, 0, -0.5f}, 0, glass)->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    // And a haze over the whole view, so every pixel of the scene is shaded at least once.
    AddSquare({0, 1.2f, -3}, 0, glass)->GetTransform().SetLocalScale({20, 20, 1});
    // A panel with clear corners and an opaque middle, and a picture with one clear texel.
    auto panelPicture = std::make_shared<Texture>(96, 96, TextureFormat::RGBA32, true);
    auto holed = std::make_shared<Texture>(32, 32, TextureFormat::RGBA32, false);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            const bool corner = (x < 12 || x >= 84) && (y < 12 || y >= 84);
            panelPicture->SetPixel32(x, y, corner ? Color32{255, 255, 255, 0} : Color32{250, 245, 235, 255});
            if (x < 32 && y < 32) holed->SetPixel32(x, y, x == 5 && y == 7 ? Color32{0, 0, 0, 0} : Color32{90, 200, 90, 255});
        }
    panelPicture->Apply();
    holed->Apply();
    struct Case {
        const char* what;
        std::shared_ptr<Texture> sprite;
        ImageType type;
        float alpha, turn;
        bool covers;
    };
    const Case cases[] = {
        {"plain colour", nullptr, ImageType::Simple, 1.0f, 0, true},
        {"a nine-sliced panel with an opaque middle", panelPicture, ImageType::Sliced, 1.0f, 0, true},
        {"a picture with one clear texel", holed, ImageType::Simple, 1.0f, 0, false},
        {"a colour just short of opaque", nullptr, ImageType::Simple, 0.99f, 0, false},
        {"a turned panel", nullptr, ImageType::Simple, 1.0f, 10, false},
    };
    GlRenderer& renderer = frontEnd->Renderer();
    SceneObject* canvas = AddCanvas();
    // A dimmed backdrop over the whole screen under the panel: drawn around what the panel hides.
    AddRect(canvas, "Backdrop", {0, 0}, {4000, 4000})->AddComponent<Image>()->color = Color(0.2f, 0.1f, 0.05f, 0.5f);
    SceneObject* panel = AddRect(canvas, "Panel", {0, 0}, {900, 900});
    Image* image = panel->AddComponent<Image>();
    image->border = {32, 32, 32, 32};
    for (float scale : {1.0f, 0.75f}) {
        QualitySettings q;
        q.renderScale = scale;
        renderer.SetQuality(q);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", render scale " + std::to_string(scale));
            image->sprite = c.sprite;
            image->type = c.type;
            image->color = Color(0.95f, 0.9f, 0.85f, c.alpha);
            panel->GetTransform().SetRotation(Euler(0, 0, c.turn));
            auto sceneDraws = [&] {
                const GlFrameCounters& f = renderer.LastFrame();
                return f.drawCalls - f.shadowDrawCalls - f.uiDrawCalls;
            };
            renderer.SetUiCovers(false);
            Step();
            Step();
            const Frame whole = Capture();
            const int wholeDraws = sceneDraws();
            OverdrawFigure wholeCount, coveredCount;
            const bool counts = renderer.MeasureOverdraw(*world, frontEnd->Width(), frontEnd->Height(), wholeCount);
            renderer.SetUiCovers(true);
            Step();
            const Frame covered = Capture();
            // The box and the glass in front of it are left out, the covers' depth is one draw.
            EXPECT_EQ(sceneDraws(), wholeDraws + (c.covers ? -1 : 0));
            ASSERT_FALSE(covered.rgba.empty());
            EXPECT_TRUE(covered.rgba == whole.rgba) << "the frame changed";
            if (counts) {
                ASSERT_TRUE(renderer.MeasureOverdraw(*world, frontEnd->Width(), frontEnd->Height(), coveredCount));
                if (c.covers) {
                    // Each covered pixel: the cover's depth instead of the scene's one or more
                    // fragments there, and no backdrop.
                    double covers = 0;
                    for (const GlUiRenderer::Cover& k : renderer.Ui().Covers()) covers += (k.x1 - k.x0) * (k.y1 - k.y0);
                    covers /= static_cast<double>(frontEnd->Width()) * frontEnd->Height();
                    EXPECT_GT(covers, 0.1);
                    EXPECT_GE(wholeCount.average - coveredCount.average, 1.5 * covers);
                } else {
                    EXPECT_DOUBLE_EQ(coveredCount.average, wholeCount.average);
                }
            }
        }
    }
}

// The frame's counters: draws and triangles of every pass, the programs made current, binds
// of what is already bound neither sent nor counted, the shadow map drawn only when it changed,
// and the memory that pictures and meshes add.
TEST_F(RenderCostTest, TheFrameCountersCountWhatTheFrameAsks) {
    AddCamera({0, 2, -5}, {0, 0, 0}, background);
    AddLight({0.3f, -1, 0.4f});
    auto cube = Cube();
    std::vector<MeshRenderer*> boxes;
    for (int i = 0; i < 3; ++i) {
        boxes.push_back(AddBox({-1.2f + 1.2f * static_cast<float>(i), 0, 0}, {0.5f, 0.5f, 0.5f}, Color::Hex(0x4060D0)));
        boxes.back()->mesh = cube;
    }
    GlRenderer& renderer = frontEnd->Renderer();
    Step();
    const GlFrameCounters first = renderer.LastFrame();
    EXPECT_EQ(first.drawCalls, 4) << "three boxes and their three shadows in one instanced draw";
    EXPECT_EQ(first.shadowDrawCalls, 1);
    EXPECT_EQ(first.uiDrawCalls, 0);
    EXPECT_EQ(first.triangles, 6 * 12) << "every instance's triangles";
    EXPECT_EQ(first.shadowMapRenders, 1);
    EXPECT_EQ(first.programChanges, 2) << "the shadow program and one lit variant";
    EXPECT_GE(first.textureBytes, renderer.Scene().ShadowMapBytes());
    EXPECT_EQ(first.bufferBytes, 24 * 28 + 36 * 4) << "one cube: 24 vertices of 28 bytes, 36 indices";

    Step();
    const GlFrameCounters still = renderer.LastFrame();
    EXPECT_EQ(still.drawCalls, 3) << "the kept shadow map is not drawn again";
    EXPECT_EQ(still.shadowMapRenders, 0);
    EXPECT_EQ(still.programChanges, 1);

    // Three more boxes of the same mesh and pictures: draws, but no state to change.
    for (int i = 0; i < 3; ++i) {
        AddBox({-1.2f + 1.2f * static_cast<float>(i), 1.2f, 0}, {0.5f, 0.5f, 0.5f}, Color::Hex(0x40D060))->mesh = cube;
    }
    Step();
    Step();
    const GlFrameCounters more = renderer.LastFrame();
    EXPECT_EQ(more.drawCalls, 6);
    EXPECT_EQ(more.stateChanges, still.stateChanges);

    // A 64 x 64 picture with mip maps, and a second mesh.
    auto picture = std::make_shared<Texture>(64, 64, TextureFormat::RGBA32, true);
    picture->Apply();
    boxes[0]->sharedMaterials[0]->SetTexture("_MainTex", picture);
    boxes[1]->mesh = Cube();
    Step();
    const GlFrameCounters textured = renderer.LastFrame();
    EXPECT_EQ(textured.textureBytes - more.textureBytes, 64 * 64 * 4 * 4 / 3);
    EXPECT_EQ(textured.bufferBytes - more.bufferBytes, 24 * 28 + 36 * 4);
    EXPECT_GE(textured.programChanges, 3) << "the shadow program, the textured and the plain lit variant";
}

// When one caster moves, the shadow map is the still casters' depth, drawn once while they
// keep still, with the mover drawn over it: one shadow draw a frame, and the picture a full
// pass over every caster gives.
TEST_F(RenderCostTest, AMovingCasterIsDrawnOverTheStillCastersKeptDepth) {
    AddCamera({0, 2, -4}, {0, 0, 0}, background);
    AddLight({0.3f, -1, 0.4f});
    AddBox({0, -0.75f, 0}, {4, 0.5f, 4}, Color::Hex(0xC0C0C0));
    AddBox({-0.8f, 0.25f, 0.5f}, {0.5f, 0.5f, 0.5f}, Color::Hex(0xD04040));
    MeshRenderer* mover = AddBox({0.6f, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, Color::Hex(0x4060D0));
    GlSceneRenderer& scene = frontEnd->Renderer().Scene();
    auto moveTo = [&](int step) { mover->GetTransform().SetPosition({0.6f - 0.05f * static_cast<float>(step), 0.25f, 0}); };
    for (int i = 0; i < 40; ++i) Step();  // the first two boxes keep still from here
    const int64_t stillDraws = scene.StillCasterDraws();
    for (int i = 1; i <= 10; ++i) {
        moveTo(i);
        Step();
        EXPECT_EQ(frontEnd->Renderer().LastFrame().shadowMapRenders, 1);
        // The mover leaves the still set: the map is drawn whole while that set changes, then
        // the still casters once into their own map.
        if (i > 2) {
            EXPECT_EQ(frontEnd->Renderer().LastFrame().shadowDrawCalls, 1) << "the mover only, step " << i;
        }
    }
    EXPECT_LE(scene.StillCasterDraws() - stillDraws, 2) << "the still casters were drawn once";
    const Frame split = Capture();
    // The same frame with the map drawn whole.
    scene.SetShadowRefreshOnChange(false);
    Step();
    EXPECT_EQ(frontEnd->Renderer().LastFrame().shadowDrawCalls, 3);
    const Frame whole = Capture();
    EXPECT_EQ(split.rgba, whole.rgba);
}

// The measuring mode times the passes a frame draws, and only those; off, nothing is timed.
TEST_F(RenderCostTest, PassTimingTimesThePassesTheFrameDraws) {
    AddCamera({0, 2, -4}, {0, 0, 0}, background);
    AddLight({0.3f, -1, 0.4f});
    AddBox({0, -0.75f, 0}, {4, 0.5f, 4}, Color::Hex(0xC0C0C0));
    GlRenderer& renderer = frontEnd->Renderer();
    Step();
    for (int pass = 0; pass < kPassCount; ++pass) EXPECT_EQ(renderer.LastFrame().passMs[pass], 0.0) << GlPassName(pass);
    renderer.SetPassTiming(true);
    MeshRenderer* mover = AddBox({0, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, Color::Hex(0x4060D0));
    Step();  // a new caster: the shadow map is drawn again
    const GlFrameCounters timed = renderer.LastFrame();
    EXPECT_EQ(timed.shadowMapRenders, 1);
    EXPECT_GT(timed.passMs[kShadowPass], 0.0);
    EXPECT_GT(timed.passMs[kOpaquePass], 0.0);
    EXPECT_EQ(timed.passMs[kTransparentPass], 0.0) << "nothing transparent to draw";
    EXPECT_EQ(timed.passMs[kStretchPass], 0.0) << "drawn at full size, nothing stretched";
    renderer.SetPassTiming(false);
    mover->GetTransform().SetPosition({0.1f, 0.25f, 0});
    Step();
    for (int pass = 0; pass < kPassCount; ++pass) EXPECT_EQ(renderer.LastFrame().passMs[pass], 0.0) << GlPassName(pass);
}

// The scene pass leaves out what its camera cannot see (the shadow pass still draws it where its
// shadow can fall into the view).
TEST_F(RenderCostTest, ObjectsOutOfTheCamerasViewAreNotDrawn) {
    AddCamera({0, 0, -3}, {0, 0, 0}, background);  // 40 degrees high, 540 x 960: about 0.6 each side at the origin
    Step();
    const GlFrameCounters empty = frontEnd->Renderer().LastFrame();
    struct Case {
        const char* what;
        Vec3 at;
        bool drawn;
    };
    const Case cases[] = {
        {"in the middle", {0, 0, 0}, true},
        {"half over the side edge", {0.75f, 0, 0}, true},
        {"wholly beyond the side edge", {1.2f, 0, 0}, false},
        {"above the top edge", {0, 2, 0}, false},
        {"behind the camera", {0, 0, -5}, false},
        {"round the camera's near plane", {0, 0, -3}, true},
        {"beyond the far plane", {0, 0, 60}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshRenderer* box = AddBox(c.at, {0.5f, 0.5f, 0.5f}, Color::Hex(0x4060D0));
        Step();
        const GlFrameCounters f = frontEnd->Renderer().LastFrame();
        EXPECT_EQ(f.drawCalls - empty.drawCalls, c.drawn ? 1 : 0);
        EXPECT_EQ(f.triangles - empty.triangles, c.drawn ? 12 : 0);
        world->DestroyImmediate(&box->GetSceneObject());
    }
    // Out of the view but between the light and the floor in view: its shadow is drawn.
    AddLight({0.6f, -1, 0});
    AddBox({0, -0.8f, 0}, {6, 0.2f, 6}, Color::Hex(0xC0C0C0));
    AddBox({-1.1f, 0.9f, 0}, {0.4f, 0.4f, 0.4f}, Color::Hex(0x4060D0));
    Step();
    const GlFrameCounters lit = frontEnd->Renderer().LastFrame();
    EXPECT_EQ(lit.shadowDrawCalls, 2) << "the floor and the box out of view cast";
    EXPECT_EQ(lit.drawCalls - lit.shadowDrawCalls - empty.drawCalls, 1) << "the floor only is drawn in the scene";
}

// A redraw while one caster moves copies the still depth back and draws the mover only where it
// was last drawn and where it is now: the map is the one a whole redraw gives, also after the
// mover jumped across the map (its old place must lose its depth) and into a still box.
TEST_F(RenderCostTest, APartialShadowUpdateGivesTheMapOfAWholeRedraw) {
    GlSceneRenderer& scene = frontEnd->Renderer().Scene();
    std::vector<uint16_t> probe;
    if (!scene.ReadShadowMap(probe)) GTEST_SKIP() << "the depth map is read back on desktop GL only";
    AddCamera({0, 2, -4}, {0, 0, 0}, background);
    AddLight({0.3f, -1, 0.4f});
    AddBox({0, -0.75f, 0}, {4, 0.5f, 4}, Color::Hex(0xC0C0C0));
    // The tall box stays the caster nearest the light, so the map's box keeps still wherever the mover goes.
    AddBox({-0.8f, 0.25f, 0.5f}, {0.5f, 1.5f, 0.5f}, Color::Hex(0xD04040));
    AddBox({1.2f, 0.25f, 1.2f}, {0.5f, 0.5f, 0.5f}, Color::Hex(0x40A040));
    MeshRenderer* mover = AddBox({0.6f, 0.25f, 0}, {0.3f, 0.4f, 0.3f}, Color::Hex(0x4060D0));
    for (int i = 0; i < 40; ++i) Step();  // the three boxes keep still from here
    for (int i = 0; i < 4; ++i) {  // the mover leaves the still set: from here it moves over their kept depth
        mover->GetTransform().SetPosition({0.6f - 0.02f * static_cast<float>(i), 0.25f, 0});
        Step();
    }
    const int64_t wholeMap = static_cast<int64_t>(scene.ShadowMapSize()) * scene.ShadowMapSize();
    const float yaw[] = {0, 17, 33};
    int step = 0;
    auto moveTo = [&](Vec3 p) {
        mover->GetTransform().SetPosition(p);
        mover->GetTransform().SetRotation(Euler(0, yaw[++step % 3], 0));  // a pose of its own each frame
    };
    // The map of a whole redraw (every caster, no kept depth) with the mover where it is now.
    auto wholeRedraw = [&] {
        scene.SetShadowRefreshOnChange(false);
        Step();
        std::vector<uint16_t> map;
        EXPECT_TRUE(scene.ReadShadowMap(map));
        scene.SetShadowRefreshOnChange(true);
        return map;
    };
    struct Case {
        const char* what;
        Vec3 from, to;
        double copiedAtMost;  // of the whole map
    };
    const Case cases[] = {
        {"a small step", {0.6f, 0.25f, 0}, {0.55f, 0.25f, 0.02f}, 0.1},
        {"a jump across the map", {-0.6f, 0.25f, -0.6f}, {1.0f, 0.25f, 0.9f}, 0.9},
        {"into a still box", {0.2f, 0.25f, -0.4f}, {-0.75f, 0.25f, 0.45f}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        moveTo(c.from);
        Step();  // after a whole redraw the whole still depth is copied
        moveTo(c.to);
        Step();
        const GlFrameCounters drawn = frontEnd->Renderer().LastFrame();
        ASSERT_EQ(drawn.shadowMapRenders, 1);
        EXPECT_EQ(drawn.shadowDrawCalls, 1) << "the mover only";
        EXPECT_GT(drawn.shadowTexelsCopied, 0);
        EXPECT_LE(static_cast<double>(drawn.shadowTexelsCopied), c.copiedAtMost * static_cast<double>(wholeMap))
            << "a part of the map copied";
        std::vector<uint16_t> partial;
        ASSERT_TRUE(scene.ReadShadowMap(partial));
        const std::vector<uint16_t> whole = wholeRedraw();
        ASSERT_EQ(partial.size(), whole.size());
        size_t differ = 0;
        for (size_t i = 0; i < whole.size(); ++i) differ += partial[i] != whole[i];
        EXPECT_EQ(differ, 0u) << "texels unlike the whole redraw's";
    }
}

// Shadow casters of one mesh are drawn in instanced calls of up to 32: the map and the picture
// are those of a draw per caster, and a row of more casters than one call holds is drawn whole.
TEST_F(RenderCostTest, CastersOfOneMeshAreDrawnInstancedIntoTheSameShadowMap) {
    GlSceneRenderer& scene = frontEnd->Renderer().Scene();
    std::vector<uint16_t> probe;
    const bool readable = scene.ReadShadowMap(probe);
    AddCamera({0, 3, -4}, {0, 0, 0}, background);
    AddLight({0.3f, -1, 0.4f});
    AddBox({0, -0.75f, 0}, {4, 0.5f, 4}, Color::Hex(0xC0C0C0));
    const std::shared_ptr<Mesh> shared = Cube();
    constexpr int kBoxes = 40;  // more than one call's worth
    std::vector<MeshRenderer*> boxes;
    for (int i = 0; i < kBoxes; ++i) {
        const float x = -1.5f + 0.4f * static_cast<float>(i % 8), z = -1.2f + 0.6f * static_cast<float>(i / 8);
        MeshRenderer* r = AddBox({x, -0.3f + 0.05f * static_cast<float>(i % 3), z}, {0.15f, 0.2f + 0.02f * (i % 5), 0.15f},
                                 Color::Hex(0x4060D0));
        r->mesh = shared;
        r->GetSceneObject().GetTransform().SetRotation(Euler(0, 11.0f * static_cast<float>(i), 0));
        boxes.push_back(r);
    }
    scene.SetShadowRefreshOnChange(false);  // the whole map every frame
    struct Drawn {
        int64_t shadowDraws, sceneDraws;
        std::vector<uint16_t> map;
        Frame picture;
    };
    auto draw = [&](bool instanced) {
        scene.SetShadowInstancing(instanced);
        Step();
        const GlFrameCounters& c = frontEnd->Renderer().LastFrame();
        Drawn d{c.shadowDrawCalls, c.drawCalls - c.shadowDrawCalls - c.uiDrawCalls, {}, Capture()};
        if (readable) {
            EXPECT_TRUE(scene.ReadShadowMap(d.map));
        }
        return d;
    };
    const Drawn separate = draw(false), instanced = draw(true);
    EXPECT_EQ(separate.shadowDraws, kBoxes + 1);
    EXPECT_EQ(instanced.shadowDraws, 3) << "the ground, then the boxes in a call of 32 and one of 8";
    EXPECT_EQ(instanced.map, separate.map);
    EXPECT_EQ(instanced.picture.rgba, separate.picture.rgba);
    // The boxes do shade the ground: a picture without their shadows differs.
    for (MeshRenderer* r : boxes) r->castShadows = false;
    const Drawn unshadowed = draw(true);
    EXPECT_EQ(unshadowed.shadowDraws, 1);
    EXPECT_EQ(unshadowed.sceneDraws, separate.sceneDraws) << "casting no shadow, the boxes are still drawn";
    EXPECT_EQ(instanced.sceneDraws, separate.sceneDraws);
    EXPECT_NE(unshadowed.picture.rgba, instanced.picture.rgba);
}

// Overdraw counts the fragments that pass the depth test: an opaque sheet hides the one behind
// it (drawn front to back, the far one's fragments fail), a transparent one does not.
TEST_F(RenderCostTest, OverdrawCountsTheFragmentsThatPassTheDepthTest) {
    if (frontEnd->Renderer().IsGles()) GTEST_SKIP() << "the stencil count is read back on desktop GL only";
    AddCamera({0, 0, -2}, {0, 0, 0}, background);
    auto sheet = [&](float z, bool transparent) {
        auto m = Unlit(Color::Hex(0x808080));
        m->transparent = transparent;
        MeshRenderer* r = AddSquare({0, 0, z}, 0, m);
        r->GetTransform().SetLocalScale({20, 20, 1});  // beyond the whole view
        return r;
    };
    struct Case {
        bool nearTransparent;
        double average;
    };
    for (const Case& c : {Case{false, 1.0}, Case{true, 2.0}}) {
        SCOPED_TRACE(c.nearTransparent ? "transparent in front" : "opaque in front");
        MeshRenderer* back = sheet(1.0f, false);
        MeshRenderer* front = sheet(0.0f, c.nearTransparent);
        Step();
        const GlFrameCounters drawn = frontEnd->Renderer().LastFrame();
        OverdrawFigure o;
        ASSERT_TRUE(frontEnd->Renderer().MeasureOverdraw(*world, frontEnd->Width(), frontEnd->Height(), o));
        EXPECT_NEAR(o.average, c.average, 0.01);
        EXPECT_NEAR(o.worstRegion, c.average, 0.01);
        EXPECT_EQ(o.maxPixel, static_cast<int>(c.average));
        EXPECT_EQ(frontEnd->Renderer().LastFrame().drawCalls, drawn.drawCalls) << "the count leaves the frame's figures";
        world->DestroyImmediate(&back->GetSceneObject());
        world->DestroyImmediate(&front->GetSceneObject());
    }
}

// The figure of a picture of counts: the mean, the worst region (an eighth of the width a side)
// and the worst pixel.
TEST(OverdrawFigure, TakesTheMeanTheWorstRegionAndTheWorstPixel) {
    const int w = 16, h = 8;  // regions of 2 x 2 pixels
    std::vector<uint8_t> counts(static_cast<size_t>(w * h), 1);
    counts[0] = 9;  // one region's pixels: 9, 1, 1, 1
    OverdrawFigure f = Overdraw(counts.data(), w, h);
    EXPECT_NEAR(f.average, (w * h + 8) / static_cast<double>(w * h), 1e-9);
    EXPECT_NEAR(f.worstRegion, 3.0, 1e-9);
    EXPECT_EQ(f.maxPixel, 9);
    std::vector<uint8_t> none(static_cast<size_t>(w * h), 0);
    f = Overdraw(none.data(), w, h);
    EXPECT_EQ(f.average, 0);
    EXPECT_EQ(f.worstRegion, 0);
}

}  // namespace
}  // namespace knead::platformtest
