// Stamping and smearing into an editable texture; the brushes and tools that drive it.
#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "engine/scene/World.h"
#include "engine/physics/MeshCollider.h"
#include "engine/assets/Mesh.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiEventSystem.h"
#include "game/painting/TextureMorphing.h"

using namespace knead;

namespace {
const Color32 kBlack{0, 0, 0, 255};
const Color32 kRed{255, 0, 0, 255};

struct Surface {
    SceneObject* object;
    TextureMorphing* morph;
    MeshRenderer* renderer;
};

// A 1x1 quad in the x-z plane at the origin, uv (0,0) at (-0.5, -0.5), with a mesh collider.
std::shared_ptr<Mesh> QuadMesh() {
    auto m = std::make_shared<Mesh>();
    m->positions = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}};
    m->normals = {Vec3::Up(), Vec3::Up(), Vec3::Up(), Vec3::Up()};
    m->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m->subMeshes = {{0, 2, 1, 0, 3, 2}};
    return m;
}

Surface MakeSurface(World& world, int size, Color fill, bool withCollider = false) {
    SceneObject* o = world.CreateObject("surface");
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = QuadMesh();
    auto mat = std::make_shared<Material>();
    mat->name = "Dough";
    r->sharedMaterials = {mat};
    if (withCollider) o->AddComponent<MeshCollider>()->SetMesh(r->mesh);
    auto* tm = o->AddComponent<TextureMorphing>();
    tm->FillWithColor = fill;
    tm->EmptyTextureResolution = {size, size};
    world.RunFrame(1.0f / 60);  // first frame: the editable texture
    return {o, tm, r};
}

struct PaintingTest : ::testing::Test {
    World world;
};
}  // namespace

TEST_F(PaintingTest, FirstFrameMakesAPlainTextureNotYetShown) {
    Surface s = MakeSurface(world, 8, Color(0, 0, 0, 1));
    ASSERT_TRUE(s.morph->Txture);
    EXPECT_EQ(s.morph->w, 8);
    EXPECT_EQ(s.morph->Txture->Format(), TextureFormat::RGBA32);
    EXPECT_FALSE(s.morph->Txture->MipMaps());
    EXPECT_EQ(s.morph->Txture->GetPixel32(3, 5), kBlack);
    EXPECT_EQ(s.renderer->SharedMaterial(), s.morph->Orig);
    EXPECT_NE(s.renderer->SharedMaterial()->MainTexture(), s.morph->Txture);
}

TEST_F(PaintingTest, StampAtPixelCentreWithPowerOne) {
    Surface s = MakeSurface(world, 16, Color(0, 0, 0, 1));
    Texture& t = *s.morph->Txture;
    int applied = t.ApplyCount();
    s.morph->InsertPixels({5.0f / 16, 7.0f / 16}, 3.0f, Color(1, 0, 0, 1), 1.0f);
    EXPECT_EQ(t.GetPixel32(5, 7), kRed);
    // Distance r or more keeps its colour; inside, a partial mix.
    EXPECT_EQ(t.GetPixel32(8, 7), kBlack);
    EXPECT_EQ(t.GetPixel32(5, 10), kBlack);
    EXPECT_EQ(t.GetPixel32(8, 10), kBlack);  // square corner, outside the circle
    EXPECT_GT(t.GetPixel32(7, 9).r, 0);      // inside the circle near the corner
    Color32 near = t.GetPixel32(6, 7);       // weight 1 - 1/9
    EXPECT_NEAR(near.r, 255.0 * 8 / 9, 1.0);
    EXPECT_EQ(t.ApplyCount(), applied + 1);
}

TEST_F(PaintingTest, StampClipsAtTheEdgesAndOffTextureDoesNothing) {
    Surface s = MakeSurface(world, 8, Color(0, 0, 0, 1));
    Texture& t = *s.morph->Txture;
    s.morph->InsertPixels({0, 0}, 2.0f, Color(1, 0, 0, 1), 1.0f);
    EXPECT_EQ(t.GetPixel32(0, 0), kRed);
    int applied = t.ApplyCount();
    s.morph->InsertPixels({3.0f, 3.0f}, 2.0f, Color(1, 0, 0, 1), 1.0f);  // far outside
    EXPECT_EQ(t.ApplyCount(), applied);
}

TEST_F(PaintingTest, ShortStrokeChangesNothingAndKeepsTheMaterial) {
    Surface s = MakeSurface(world, 8, Color(0, 0, 0, 1));
    s.morph->Txture->SetPixel32(4, 4, kRed);
    auto before = s.renderer->SharedMaterial();
    int applied = s.morph->Txture->ApplyCount();
    s.morph->Morph({4, 4}, {0.7f, 0.6f}, 1.0f, 3.0f);  // squared length 0.85
    EXPECT_EQ(s.renderer->SharedMaterial(), before);
    EXPECT_EQ(s.morph->Txture->ApplyCount(), applied);
}

TEST_F(PaintingTest, StrokeShiftRoundsHalvesToEven) {
    struct Case {
        float dirX;
        int shift;
    };
    const Case cases[] = {{1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-1.5f, -2}};
    for (const Case& c : cases) {
        World w;
        Surface s = MakeSurface(w, 16, Color(0, 0, 0, 1));
        Texture& t = *s.morph->Txture;
        t.SetPixel32(8, 8, kRed);
        // A tiny radius: the square is the single pixel (8, 8) with weight 1.
        s.morph->Morph({8, 8}, {c.dirX, 0.2f}, 1.0f, 0.5f);
        SCOPED_TRACE(c.dirX);
        EXPECT_EQ(t.GetPixel32(8 + c.shift, 8), kRed);
        for (int x = 0; x < 16; ++x) {
            if (x != 8 && x != 8 + c.shift) {
                EXPECT_EQ(t.GetPixel32(x, 8), kBlack) << x;
            }
        }
    }
}

TEST_F(PaintingTest, HalfPixelStrokeShiftsNothingButStillShows) {
    Surface s = MakeSurface(world, 16, Color(0, 0, 0, 1));
    Texture& t = *s.morph->Txture;
    t.SetPixel32(8, 8, kRed);
    // (0.5, 0) is too short; (0.5, 1) has length over 1 and rounds to (0, 1).
    s.morph->Morph({8, 8}, {0.5f, 1.0f}, 1.0f, 0.5f);
    EXPECT_EQ(t.GetPixel32(8, 9), kRed);
    EXPECT_EQ(t.GetPixel32(9, 8), kBlack);
    // The smear shows the editable texture through a fresh copy of the original material.
    auto shown = s.renderer->SharedMaterial();
    EXPECT_NE(shown, s.morph->Orig);
    EXPECT_EQ(shown->MainTexture(), s.morph->Txture);
    EXPECT_EQ(shown->MainColor(), Color(1, 1, 1, 1));
    EXPECT_EQ(shown->name, s.morph->Orig->name);
}

TEST_F(PaintingTest, SmearCarriesColourAlongTheStrokeInVisitingOrder) {
    Surface s = MakeSurface(world, 16, Color(0, 0, 0, 1));
    Texture& t = *s.morph->Txture;
    t.SetPixel32(4, 8, kRed);
    // Shift (1, 0), power 1, radius 3 around (5, 8), row 8 only shown. Columns run left to
    // right and each reads what the column before it wrote:
    //   col 3 (w 5/9): (4,8) = lerp(255, 0, 5/9)   = 113
    //   col 4 (w 8/9): (5,8) = lerp(0, 113, 8/9)   = 100
    //   col 5 (w 1):   (6,8) = 100
    //   col 6 (w 8/9): (7,8) = lerp(0, 100, 8/9)   = 89
    //   col 7 (w 5/9): (8,8) = lerp(0, 89, 5/9)    = 49
    //   col 8 (w 0):   (9,8) stays 0
    s.morph->Morph({5, 8}, {1, 0}, 1.0f, 3.0f);
    const int expected[] = {113, 100, 100, 89, 49, 0};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(t.GetPixel32(4 + k, 8).r, expected[k]) << "x=" << 4 + k;
}

TEST_F(PaintingTest, BrushPaintsTheSurfaceBelow) {
    Surface s = MakeSurface(world, 32, Color(0, 0, 0, 1), true);
    SceneObject* brush = world.CreateObject("brush");
    brush->GetTransform().SetPosition({0.0f, 0.5f, 0.0f});  // above uv (0.5, 0.5)
    auto* b = brush->AddComponent<TextureAddPixels>();
    b->PixelColor = Color(1, 0, 0, 1);
    b->Layers = 0xFFFFFFFFu;
    b->rad = 4;
    b->pow = 60;  // a full stamp in one 1/60 s frame
    world.RunFrame(1.0f / 60);
    world.RunFrame(1.0f / 60);
    EXPECT_EQ(s.morph->Txture->GetPixel32(16, 16), kRed);
    EXPECT_EQ(s.morph->Txture->GetPixel32(2, 2), kBlack);
}

TEST_F(PaintingTest, MixerStartsFreshAfterLosingTheSurface) {
    Surface s = MakeSurface(world, 32, Color(0, 0, 0, 1), true);
    SceneObject* tool = world.CreateObject("mixer");
    tool->GetTransform().SetPosition({0.0f, 1.0f, 0.0f});
    tool->GetTransform().SetRotation(Euler(90, 0, 0));  // forward points down
    auto* m = tool->AddComponent<TextureMixer>();
    m->Layers = 0xFFFFFFFFu;
    m->rad = 3;
    m->pow = 60;
    world.RunFrame(1.0f / 60);
    world.RunFrame(1.0f / 60);
    EXPECT_TRUE(m->touched);
    tool->GetTransform().SetPosition({5.0f, 1.0f, 0.0f});  // off the surface
    world.RunFrame(1.0f / 60);
    EXPECT_FALSE(m->touched);
    auto before = s.renderer->SharedMaterial();
    tool->GetTransform().SetPosition({0.2f, 1.0f, 0.0f});
    world.RunFrame(1.0f / 60);
    EXPECT_TRUE(m->touched);
    EXPECT_EQ(s.renderer->SharedMaterial(), before);  // the first hit frame smears nothing
}

TEST_F(PaintingTest, FingerSmearingOffWithZeroRadius) {
    Surface s = MakeSurface(world, 8, Color(0, 0, 0, 1), true);
    s.morph->Rad = 0;
    s.morph->LstPos = {1, 1};
    auto before = s.renderer->SharedMaterial();
    world.RunFrame(1.0f / 60);
    EXPECT_EQ(s.renderer->SharedMaterial(), before);
    EXPECT_EQ(s.morph->LstPos, Vec2(1, 1));
}

TEST_F(PaintingTest, CopyTxtureCopiesEveryPixelWithoutMipMaps) {
    auto src = std::make_shared<Texture>(4, 3, TextureFormat::RGB24, true);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) src->SetPixel32(x, y, Color32(uint8_t(x * 40), uint8_t(y * 70), 9, 255));
    Material m;
    m.SetMainTexture(src);
    auto copy = TextureMorphing::CopyTxture(&m);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Format(), TextureFormat::RGB24);
    EXPECT_FALSE(copy->MipMaps());
    EXPECT_EQ(copy->GetPixels32(), src->GetPixels32());
    EXPECT_GE(copy->ApplyCount(), 1);
}

// Finger smearing under a camera: a press and drag fed to the event system carries the colour
// under the finger along the stroke, and the surface then shows the edited texture.
TEST_F(PaintingTest, FingerSmearingDragsColourAlongThePointerStroke) {
    Screen::SetSize(400, 400);
    Surface s = MakeSurface(world, 32, Color(0, 0, 0, 1), true);
    s.morph->Rad = 4;
    s.morph->Pow = 1;
    s.morph->Layers = ~0u;
    s.morph->InsertPixels({8.0f / 32, 16.0f / 32}, 5.0f, Color(1, 0, 0, 1), 1.0f);  // a red spot on the left
    SceneObject* eye = world.CreateObject("camera");
    eye->tag = "MainCamera";
    auto* cam = eye->AddComponent<Camera>();
    eye->GetTransform().SetPositionAndRotation({0, 2, 0}, Euler({90, 0, 0}));  // looking straight down
    world.RunFrame(1.0f / 60);
    auto screenAt = [&](float px, float py) {  // texture pixel -> screen pixel, through the quad
        Vec3 p = cam->WorldToScreenPoint({px / 32 - 0.5f, 0, py / 32 - 0.5f}, Screen::Size());
        return Vec2{p.x, p.y};
    };
    const Texture& t = *s.morph->Txture;
    ASSERT_EQ(t.GetPixel32(16, 16), kBlack);
    auto shown = s.renderer->SharedMaterial();

    UiEventSystem& events = world.System<UiEventSystem>();
    events.Feed(0, screenAt(8, 16), PointerPhase::Down);
    world.RunFrame(1.0f / 60);
    for (float x = 10; x <= 20; x += 2) {
        events.Feed(0, screenAt(x, 16), PointerPhase::Move);
        world.RunFrame(1.0f / 60);
    }
    events.Feed(0, screenAt(20, 16), PointerPhase::Up);
    world.RunFrame(1.0f / 60);

    EXPECT_GT(t.GetPixel32(16, 16).r, 60) << "red carried along the stroke";
    EXPECT_EQ(t.GetPixel32(16, 4), kBlack) << "far from the stroke nothing changed";
    EXPECT_NE(s.renderer->SharedMaterial(), shown);
    EXPECT_EQ(s.renderer->SharedMaterial()->MainTexture(), s.morph->Txture);

    // Moving without a press smears nothing more.
    std::vector<Color32> after = t.GetPixels32();
    events.Feed(0, screenAt(8, 16), PointerPhase::Move);
    world.RunFrame(1.0f / 60);
    events.Feed(0, screenAt(24, 16), PointerPhase::Move);
    world.RunFrame(1.0f / 60);
    EXPECT_EQ(t.GetPixels32(), after);
}

TEST_F(PaintingTest, LaterSmearsRefreshTheShownCopyInPlaceWithoutAllocating) {
    Surface s = MakeSurface(world, 16, Color(0, 0, 0, 1));
    s.morph->Txture->SetPixel32(8, 8, kRed);
    s.morph->Morph({8, 8}, {1, 0}, 1.0f, 3.0f);
    auto shown = s.renderer->SharedMaterial();
    ASSERT_NE(shown, s.morph->Orig);
    // A colour changed on the shown copy is put back from Orig by the next smear.
    shown->SetMainColor(Color(0, 1, 0, 1));
    const long before = knead::test::AllocationCount();
    s.morph->Morph({9, 8}, {1, 0}, 1.0f, 3.0f);
    EXPECT_EQ(knead::test::AllocationCount() - before, 0);
    EXPECT_EQ(s.renderer->SharedMaterial(), shown);
    EXPECT_EQ(shown->MainColor(), Color(1, 1, 1, 1));
    EXPECT_EQ(shown->MainTexture(), s.morph->Txture);

    // A material someone else installed meanwhile is left alone: the next smear shows a new copy.
    auto other = s.morph->Orig->Clone("Other");
    s.renderer->SetSharedMaterial(other);
    s.morph->Morph({10, 8}, {1, 0}, 1.0f, 3.0f);
    EXPECT_NE(s.renderer->SharedMaterial(), other);
    EXPECT_NE(s.renderer->SharedMaterial(), shown);
    EXPECT_EQ(other->MainTexture(), s.morph->Orig->MainTexture());
}
