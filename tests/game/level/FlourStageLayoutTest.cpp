// The flour stage of a real level on the screen shapes the game meets (9:16, 19.5:9, 20:9 and a
// 4:3 tablet): the stage's progress bar lies clear of every flour box the player sees, the
// boxes waiting on the counter and the one pouring over the bowl.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Mesh.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/testing/VisibilityProbe.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "tests/support/LevelAtStage.h"

namespace knead {
namespace {

struct ScreenShape {
    const char* name;
    int width, height;
};

class FlourStageLayoutTest : public ::testing::TestWithParam<ScreenShape> {};

// The screen rectangle (pixels, origin at the bottom left as the interface's) round a
// renderer's vertices where they are now, seen through the main camera; empty when any is
// behind it.
UiRect ProjectedBounds(Renderer& r, const Camera& camera, Vec2 size) {
    std::vector<Vec3> world;
    if (auto* skin = dynamic_cast<SkinnedMesh*>(&r)) {
        if (skin->sharedMesh) skin->ComputeWorldVertices(world);
    } else if (auto* mesh = dynamic_cast<MeshRenderer*>(&r); mesh && mesh->mesh) {
        for (const Vec3& p : mesh->mesh->positions) world.push_back(r.GetTransform().LocalToWorld().MultiplyPoint(p));
    }
    if (world.empty()) return {};
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Vec3& p : world) {
        const Vec3 px = camera.WorldToScreenPoint(p, size);
        if (px.z <= 0) return {};
        x0 = std::min(x0, px.x), x1 = std::max(x1, px.x), y0 = std::min(y0, px.y), y1 = std::max(y1, px.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Meet(const UiRect& a, const UiRect& b) {
    return a.width > 0 && b.width > 0 && a.XMin() < b.XMax() && b.XMin() < a.XMax() && a.YMin() < b.YMax() &&
           b.YMin() < a.YMax();
}

std::string Describe(const UiRect& r) {
    return std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) + " " +
           std::to_string(static_cast<int>(r.width)) + "x" + std::to_string(static_cast<int>(r.height));
}

TEST_P(FlourStageLayoutTest, TheBarLiesClearOfTheFlourBoxes) {
    test::LevelAtStage::Config config;
    config.screenWidth = GetParam().width;
    config.screenHeight = GetParam().height;
    test::LevelAtStage level(config);
    // Half a second into pouring: the chosen box tips over the bowl, the others wait.
    SceneObject* bar = nullptr;
    ASSERT_TRUE(level.PlayUntil([&](World& world) {
        bar = FindObjectByPath(world, "Canvas/AddFlourJoystick/Progress");
        return bar && bar->ActiveInHierarchy();
    })) << level.Stage();
    for (int i = 0; i < 30; ++i) level.Step();
    World& world = level.GetWorld();
    ASSERT_TRUE(bar->ActiveInHierarchy());
    const UiRect barRect = bar->GetComponent<RectTransform>()->ScreenRect();
    SceneObject* boxes = FindObjectByPath(world, "FlourBoxes");
    ASSERT_NE(boxes, nullptr);
    const Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    const Vec2 size{static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)};
    int seen = 0;
    for (Renderer* r : boxes->GetComponentsInChildren<Renderer>()) {
        if (!r->IsActiveAndEnabled()) continue;
        const UiRect box = ProjectedBounds(*r, *camera, size);
        if (box.width <= 0) continue;
        ++seen;
        EXPECT_FALSE(Meet(barRect, box)) << r->GetSceneObject().name << " at " << Describe(box) << " meets the bar at "
                                         << Describe(barRect);
    }
    EXPECT_GT(seen, 0) << "no flour box in view";
}

INSTANTIATE_TEST_SUITE_P(Screens, FlourStageLayoutTest,
                         ::testing::Values(ScreenShape{"Tall9x16", 1080, 1920}, ScreenShape{"Phone19x9", 1080, 2340},
                                           ScreenShape{"Phone20x9", 1080, 2400}, ScreenShape{"Tablet4x3", 1536, 2048}),
                         [](const ::testing::TestParamInfo<ScreenShape>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace knead
