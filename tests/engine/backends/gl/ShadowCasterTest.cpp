// Which casters the shadow pass draws: one wholly outside the map's box is left out (its
// movement redraws nothing), one inside still casts and still redraws the map when it moves; a
// renderer's shadow mesh is what the shadow pass draws for it, and only there.
#include <gtest/gtest.h>

#include "engine/backends/gl/GlRenderer.h"
#include "tests/engine/backends/sdl/FrontEndFixture.h"

namespace knead::platformtest {
namespace {

int Luma(Rgb c) { return (c.r * 299 + c.g * 587 + c.b * 114) / 1000; }

class ShadowCasterTest : public FrontEndTest {};

TEST_F(ShadowCasterTest, OnlyCastersInsideTheMapsBoxAreDrawnAndWatched) {
    const Color background = Color::Hex(0xF6E7D8);
    AddCamera({0, 2, -4}, {0, 0, 0}, background);
    AddLight({0.3f, -1, 0.4f});
    AddBox({0, -0.75f, 0}, {4, 0.5f, 4}, Color::Hex(0xC0C0C0));
    MeshRenderer* near = AddBox({0, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, Color::Hex(0x4060D0));
    // Far to the side, beyond the distance the map covers and out of the camera's view.
    MeshRenderer* far = AddBox({40, 0.25f, 30}, {0.5f, 0.5f, 0.5f}, Color::Hex(0x4060D0));
    GlSceneRenderer& scene = frontEnd->Renderer().Scene();
    Step();
    const Frame first = Capture();
    // The near box's shadow falls on the floor away from the light (+x, +z of the box).
    const Vec3 shadowed{0.45f, -0.49f, 0.55f}, lit{-0.6f, -0.49f, -0.3f};
    auto screen = [&](Vec3 p) {
        Vec3 s = Camera::Main()->WorldToScreenPoint(p, {static_cast<float>(first.width), static_cast<float>(first.height)});
        return Vec2{s.x, s.y};
    };
    ASSERT_LT(Luma(first.AtScreen(screen(shadowed))) + 15, Luma(first.AtScreen(screen(lit))))
        << "the caster inside the box casts";

    struct Case {
        const char* what;
        MeshRenderer* moved;
        Vec3 to;
        bool redraws;
    };
    const Case cases[] = {
        {"a caster outside the box moves", far, {42, 0.25f, 31}, false},
        {"a caster inside the box moves", near, {0.1f, 0.25f, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t passes = scene.ShadowPasses();
        c.moved->GetTransform().SetPosition(c.to);
        Step();
        EXPECT_EQ(scene.ShadowPasses(), passes + (c.redraws ? 1 : 0));
        Capture();
    }
}

// A box whose shadow mesh is the same box a metre to its side: set, the shadow falls where that
// mesh would throw it and not under the box, while the box itself is drawn where it is and
// nothing is drawn in the shadow mesh's place. Each change redraws the map.
TEST_F(ShadowCasterTest, AShadowMeshIsDrawnInTheShadowPassOnly) {
    const Color background = Color::Hex(0xF6E7D8);
    AddCamera({0, 2, -4}, {0, 0, 0}, background);
    AddLight({0.3f, -1, 0.4f});
    AddBox({0, -0.75f, 0}, {4, 0.5f, 4}, Color::Hex(0xC0C0C0));
    const Vec3 boxAt{-0.6f, 0.25f, 0}, proxyAt = boxAt + Vec3{1, 0, 0};
    MeshRenderer* box = AddBox(boxAt, {0.5f, 0.5f, 0.5f}, Color::Hex(0x4060D0));
    auto aside = Cube();
    for (Vec3& p : aside->positions) p.x += 2;  // mesh units: one metre at the box's half scale
    // On the floor, where each box's shadow falls (away from the light), and a lit spot.
    const Vec3 drop{0.25f, -0.75f, 0.35f}, lit{0.1f, -0.49f, -1.2f};
    struct Case {
        const char* what;
        bool proxy, casts, shadowMeshesOn;
        bool shadowUnderBox, shadowUnderProxy;
    };
    const Case cases[] = {
        {"no shadow mesh", false, true, true, true, false},
        {"a shadow mesh aside", true, true, true, false, true},
        {"a shadow mesh on a renderer that casts no shadow", true, false, true, false, false},
        {"a shadow mesh with shadow meshes turned off", true, true, false, true, false},
    };
    GlSceneRenderer& scene = frontEnd->Renderer().Scene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box->shadowMesh = c.proxy ? aside : nullptr;
        box->castShadows = c.casts;
        scene.SetShadowMeshes(c.shadowMeshesOn);
        const int64_t passes = scene.ShadowPasses();
        Step();
        const Frame f = Capture();
        EXPECT_GT(scene.ShadowPasses(), passes) << "the change redraws the map";
        auto at = [&](Vec3 p) {
            Vec3 s = Camera::Main()->WorldToScreenPoint(p, {static_cast<float>(f.width), static_cast<float>(f.height)});
            return f.AtScreen({s.x, s.y});
        };
        const int litLuma = Luma(at(lit));
        EXPECT_EQ(Luma(at(boxAt + drop)) + 15 < litLuma, c.shadowUnderBox) << "the box's own shadow";
        EXPECT_EQ(Luma(at(proxyAt + drop)) + 15 < litLuma, c.shadowUnderProxy) << "the shadow mesh's shadow";
        const Rgb onBox = at(boxAt), onProxy = at(proxyAt);
        EXPECT_GT(onBox.b, onBox.r + 40) << "the box is drawn with its own mesh";
        EXPECT_LT(onProxy.b, onProxy.r + 40) << "the shadow mesh is not drawn in the scene";
    }
}

}  // namespace
}  // namespace knead::platformtest
