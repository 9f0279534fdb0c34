// The bowl stages' instructions on the generated gameplay scene, on level 1 (where the advice
// is shown too) and on several screen shapes: the hint's hand is over the bowl, where the box
// tips, the jug pours and the mixer stirs, and the advice lies over the hint's pill, so one
// instruction reads at a time, clear of the bowl.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/io/PrefStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "game/bot/BotView.h"
#include "game/core/GameManager.h"
#include "support/MainSceneFixture.h"

using namespace knead;

namespace {

struct ScreenShape {
    const char* name;
    int width, height;
};

class StageHintsSceneTest : public knead::testing::MainSceneFixture,
                            public ::testing::WithParamInterface<ScreenShape> {
protected:
    void SetUp() override {
        MainSceneFixture::SetUp();
        Open(GetParam().width, GetParam().height);
    }
    UiRect RectOf(Transform& control, const std::string& path) {
        Transform* t = control.Find(path);
        EXPECT_NE(t, nullptr) << path;
        RectTransform* r = t ? t->GetSceneObject().GetComponent<RectTransform>() : nullptr;
        return r ? r->ScreenRect() : UiRect{};
    }
};

TEST_P(StageHintsSceneTest, OneInstructionAndTheHandOverTheBowl) {
    const auto bowl = botview::Project(world->Find("Bowl")->GetTransform().Position());
    ASSERT_TRUE(bowl.has_value());
    for (const char* name : {"AddFlourJoystick", "AddWaterJoystick", "MixingJoystick"}) {
        SCOPED_TRACE(name);
        Transform* control = world->Find("Canvas")->GetTransform().Find(name);
        ASSERT_NE(control, nullptr);
        control->GetSceneObject().SetActive(true);
        // As on level 1 (the scene is loaded without the loader that numbers the levels).
        control->Find("FirstLevelHelper")->GetSceneObject().SetActive(true);
        world->RunFrame(1.0f / 60);
        ASSERT_TRUE(control->Find("Hint")->GetSceneObject().ActiveInHierarchy());
        // The hand's picture holds the bowl's middle (or is within its own size of it).
        const UiRect hand = RectOf(*control, "Hint/Gesture/Hand");
        const Vec2 c = hand.Center();
        EXPECT_LT(std::fabs(c.x - bowl->x), hand.width) << c.x << " " << bowl->x;
        EXPECT_LT(std::fabs(c.y - bowl->y), hand.height) << c.y << " " << bowl->y;
        // The advice covers the hint's pill, also at the top of its breath (6 % bigger).
        UiRect pill = RectOf(*control, "Hint/Panel");
        // (It grows about its bottom middle: 3 % each side, 6 % up; either way up on screen.)
        pill = {pill.x - pill.width * 0.03f, pill.y - pill.height * 0.06f, pill.width * 1.06f, pill.height * 1.12f};
        const UiRect advice = RectOf(*control, "FirstLevelHelper/Advice");
        EXPECT_LE(advice.XMin(), pill.XMin());
        EXPECT_LE(advice.YMin(), pill.YMin());
        EXPECT_GE(advice.XMax(), pill.XMax());
        EXPECT_GE(advice.YMax(), pill.YMax());
        // Neither covers any of the bowl's rim.
        const Vec3 bowlAt = world->Find("Bowl")->GetTransform().Position();
        for (int k = 0; k < 16; ++k) {
            const float a = 6.2831853f * static_cast<float>(k) / 16;
            const auto rim = botview::Project(bowlAt + Vec3{0.25f * std::cos(a), 0.2f, 0.25f * std::sin(a)});
            ASSERT_TRUE(rim.has_value());
            EXPECT_FALSE(advice.Contains(*rim)) << k;
            EXPECT_FALSE(pill.Contains(*rim)) << k;
        }
        control->GetSceneObject().SetActive(false);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, StageHintsSceneTest,
                         ::testing::Values(ScreenShape{"Tall9x16", 1080, 1920}, ScreenShape{"Phone19x9", 1080, 2340},
                                           ScreenShape{"Phone20x9", 1080, 2400}, ScreenShape{"Tablet4x3", 1536, 2048}),
                         [](const ::testing::TestParamInfo<ScreenShape>& i) { return std::string(i.param.name); });

}  // namespace
