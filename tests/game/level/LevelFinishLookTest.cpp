// Stages 5 and 6 of the real level as the player sees them, drawn by the game's renderer on SDL's
// offscreen driver and measured with the visibility probe: the knife the player chose is the
// one that saws and no other knife lies on the board; at the stove the first level's help goes
// when the one attempt is spent, the marker stays where it stopped, the bake's bar shows only
// while there is a bake, and the loaf in the oven grows and browns over the fire; the slices
// stay in view with the filling in their faces.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Mesh.h"
#include "engine/backends/sdl/SdlFrontEnd.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/testing/VisibilityProbe.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/UiEventSystem.h"
#include "game/bot/BotStage.h"
#include "game/controls/UI_BakingJoystick.h"
#include "game/controls/UI_SlicingJoystick.h"
#include "game/dough/DoughController.h"
#include "game/level/LevelManager.h"
#include "game/props/SlicedBreadController.h"
#include "game/ui/UI_MainManager.h"
#include "tests/support/LevelAtStage.h"

namespace knead {
namespace {

constexpr int kWidth = 540, kHeight = 960;

class LevelFinishLookTest : public ::testing::Test {
protected:
    void SetUp() override { Open(kWidth, kHeight); }
    // Draws at this size from now on.
    void Open(int width, int height) {
        if (frontEnd) frontEnd->Close();
        frontEnd = std::make_unique<SdlFrontEnd>();
        std::string why;
        if (!VisibilityProbe::OpenOffscreen(*frontEnd, width, height, why)) {
            frontEnd.reset();
            GTEST_SKIP() << "no GL context can be made on this machine: " << why;
        }
    }
    void TearDown() override {
        if (frontEnd) frontEnd->Close();
        frontEnd.reset();
    }
    // A level laid out for a phone of this size, drawn at that size.
    test::LevelAtStage::Config OnPhone(std::pair<int, int> size) {
        test::LevelAtStage::Config config;
        config.screenWidth = size.first;
        config.screenHeight = size.second;
        Open(size.first, size.second);
        return config;
    }
    Visibility Measure(test::LevelAtStage& level, const std::string& path) {
        return VisibilityProbe(*frontEnd).Measure(level.GetWorld(), path);
    }
    std::unique_ptr<SdlFrontEnd> frontEnd;
};

bool ActiveMeshNamed(const SceneObject& root, const std::string& part) {
    for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>())
        if (r->GetSceneObject().ActiveInHierarchy() && r->IsEnabled() && r->mesh &&
            r->mesh->name.find(part) != std::string::npos)
            return true;
    return false;
}

// A knife bought in the shop and put in use is the knife that saws the loaf, and the player
// sees it doing so; the kitchen's own knife is not lying on the board beside it.
TEST_F(LevelFinishLookTest, TheBoughtKnifeSawsAndNoOtherKnifeLiesOnTheBoard) {
    test::LevelAtStage::Config config;
    config.screenWidth = kWidth;
    config.screenHeight = kHeight;
    config.playerData = test::LevelAtStage::PlayerDataWith(2);
    test::LevelAtStage level(config);
    ASSERT_TRUE(level.PlayUntil([](World&) {
        UI_MainManager* ui = UI_MainManager::Instance();
        UI_SlicingJoystick* s = ui ? ui->slicingJoystick.Get() : nullptr;
        return s && s->isSlicing && s->indexCurrentPart >= 1;
    })) << level.Stage();
    SceneObject* inUse = FindObjectByPath(level.GetWorld(), "SliceStage/KnifeRig/KnifeInUse");
    ASSERT_NE(inUse, nullptr);
    EXPECT_TRUE(ActiveMeshNamed(*inUse, "knife_2")) << "the sawing knife is not the one in use";
    EXPECT_FALSE(ActiveMeshNamed(*inUse, "knife_0"));
    // No knife drawn anywhere but the one in use.
    int knives = 0;
    for (SceneObject* root : level.GetWorld().RootObjects())
        if (root != &inUse->GetTransform().Root()->GetSceneObject() && ActiveMeshNamed(*root, "knife_")) ++knives;
    EXPECT_EQ(knives, 0) << "a second knife lies in the kitchen";
    Visibility knife = Measure(level, "SliceStage/KnifeRig/KnifeInUse");
    EXPECT_GT(knife.pixels, 400) << VisibilityProbe::Explain(knife, "sawing-knife");
}

// On the first level the stove's hand, while it waits for the press, stands clear of the timing
// bar; the help ("Let go in the green") shows while the finger is down and is gone as soon as it
// lifts, while the loaf bakes; the marker is left where it stopped; and the bake's bar is hidden
// until there is a bake.
TEST_F(LevelFinishLookTest, TheStovesHelpGoesWithTheOneAttemptAndTheMarkerStays) {
    test::LevelAtStage::Config config;
    config.screenWidth = kWidth;
    config.screenHeight = kHeight;
    test::LevelAtStage level(config);
    auto baking = [] {
        UI_MainManager* ui = UI_MainManager::Instance();
        return ui ? ui->bakingJoystick.Get() : nullptr;
    };
    const std::string hint = "Canvas/BakingJoystick/Hint";
    ASSERT_TRUE(level.PlayUntil([&](World&) {
        UI_BakingJoystick* b = baking();
        return b && b->GetSceneObject().ActiveInHierarchy() && b->ui_help && b->ui_help->ActiveInHierarchy();
    })) << level.Stage();
    // The hand stands clear of the timing bar, not behind it.
    Visibility hand = Measure(level, hint + "/Gesture");
    Visibility timing = Measure(level, "Canvas/BakingJoystick/TimingBar");
    EXPECT_GT(hand.pixels, 200);
    // (Where the bar covers the hand, the hand's own pixels do not change: the boxes tell.)
    const bool apart = hand.maxY < timing.minY || hand.minY > timing.maxY || hand.maxX < timing.minX ||
                       hand.minX > timing.maxX;
    EXPECT_TRUE(apart) << VisibilityProbe::Explain(hand, "stove-hand");
    ASSERT_TRUE(level.PlayUntil([&](World&) {
        UI_BakingJoystick* b = baking();
        return b && b->GetSceneObject().ActiveInHierarchy() && b->controlSliderCoroutine.IsRunning();
    })) << level.Stage();
    UI_BakingJoystick* control = baking();
    const std::string helper = "Canvas/BakingJoystick/FirstLevelHelper";
    const std::string marker = "Canvas/BakingJoystick/TimingBar/Track/Marker";
    const std::string bakeBar = "Canvas/BakingJoystick/Progress";
    EXPECT_GT(Measure(level, helper).pixels, 200) << "the first level's help at the stove";
    EXPECT_EQ(Measure(level, bakeBar).pixels, 0) << "an empty bake bar over the stove";
    ASSERT_TRUE(level.PlayUntil([&](World&) { return control->isClick; }));
    for (int i = 0; i < 20; ++i) level.Step();
    ASSERT_FALSE(control->isReady) << "still baking";
    Visibility help = Measure(level, helper);
    EXPECT_EQ(help.pixels, 0) << VisibilityProbe::Explain(help, "stove-help-after-release");
    Visibility stopped = Measure(level, marker);
    EXPECT_GT(stopped.pixels, 150) << VisibilityProbe::Explain(stopped, "stove-marker-after-release");
    EXPECT_GT(Measure(level, bakeBar).pixels, 200) << "the bake's bar while baking";
}


// A loaf baked too long is dark bread on the board, not a black brick: its slices are plainly
// darker than a loaf baked right, yet keep the colour of bread.
TEST_F(LevelFinishLookTest, ABurntLoafIsDarkBread) {
    auto loafColour = [this](bool burn) {
        test::LevelAtStage level(OnPhone({kWidth, kHeight}));
        EXPECT_TRUE(level.PlayUntil([](World&) {
            UI_MainManager* ui = UI_MainManager::Instance();
            return ui && ui->bakingJoystick && ui->bakingJoystick->GetSceneObject().ActiveInHierarchy();
        }));
        World& world = level.GetWorld();
        UI_BakingJoystick& baking = *UI_MainManager::Instance()->bakingJoystick;
        for (int i = 0; i < 30; ++i) world.RunFrame(static_cast<float>(test::LevelAtStage::kFrame));
        // The test's finger: let go just past the green zone, or in the middle of it.
        const float stopAt = burn ? baking.maxGreenZone + 0.08f : (baking.minGreenZone + baking.maxGreenZone) * 0.5f;
        UiEventSystem& events = world.System<UiEventSystem>();
        const Vec2 at{kWidth * 0.5f, kHeight * 0.45f};
        events.Feed(PointerEvent{0, at, PointerPhase::Down});
        for (int i = 0; i < 300 && !(baking.controlSlider->Value() >= stopAt); ++i)
            world.RunFrame(static_cast<float>(test::LevelAtStage::kFrame));
        events.Feed(PointerEvent{0, at, PointerPhase::Up});
        world.RunFrame(static_cast<float>(test::LevelAtStage::kFrame));
        EXPECT_EQ(baking.ResultRight(), !burn);
        EXPECT_TRUE(level.PlayUntil([](World&) {
            UI_MainManager* ui = UI_MainManager::Instance();
            return ui && ui->slicingJoystick && ui->slicingJoystick->GetSceneObject().ActiveInHierarchy();
        }));
        // The whole loaf before the first cut: its crust.
        Visibility loaf = VisibilityProbe(*frontEnd).Measure(level.GetWorld(), LevelManager::Instance()->sliceBread->GetSceneObject());
        EXPECT_GT(loaf.pixels, 2000);
        return loaf;
    };
    const Visibility right = loafColour(false);
    const Visibility burnt = loafColour(true);
    const Color r = right.MeanShownColor(), b = burnt.MeanShownColor();
    auto luma = [](Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
    EXPECT_GT(ColourDifference(r, b), 10.0f) << "burnt is not darker";
    EXPECT_LT(luma(b), luma(r));
    EXPECT_GT(luma(b), 0.5f * luma(r)) << "burnt is black: " << VisibilityProbe::Explain(burnt, "burnt-loaf");
    EXPECT_GT(b.r, b.b * 1.3f) << "burnt is not brown";
}

// At the stove the player watches the bake through the oven's window, on a 9:16 and on a
// 19.5:9 phone: the loaf is in view from the moment the finger lifts, the fire burns under it,
// and by the end of the bake it has grown and turned darker, browner bread.
class LevelFinishBakeLook : public LevelFinishLookTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(LevelFinishBakeLook, TheLoafInTheOvenGrowsAndBrownsOverTheFire) {
    const test::LevelAtStage::Config config = OnPhone(GetParam());
    if (!frontEnd) return;
    test::LevelAtStage level(config);
    UI_BakingJoystick* control = nullptr;
    ASSERT_TRUE(level.PlayUntil([&](World&) {
        UI_MainManager* ui = UI_MainManager::Instance();
        control = ui ? ui->bakingJoystick.Get() : nullptr;
        return control && control->isClick;
    })) << level.Stage();
    LevelManager* manager = LevelManager::Instance();
    ASSERT_NE(manager, nullptr);
    const SceneObject& dough = manager->doughBaking->GetSceneObject();
    level.Step();
    Visibility early = VisibilityProbe(*frontEnd).Measure(level.GetWorld(), dough);
    // The flames have caught by the middle of the bake.
    ASSERT_TRUE(level.PlayUntil([&](World&) { return control->percent > 0.5f; }));
    Visibility fire = Measure(level, "StoveFire");
    ASSERT_TRUE(level.PlayUntil([&](World&) { return control->percent > 0.97f; }));
    Visibility late = VisibilityProbe(*frontEnd).Measure(level.GetWorld(), dough);
    const int64_t screen = static_cast<int64_t>(config.screenWidth) * config.screenHeight;
    EXPECT_GT(early.pixels, screen / 200) << VisibilityProbe::Explain(early, "loaf-in-oven-early");
    EXPECT_GT(fire.pixels, screen / 400) << VisibilityProbe::Explain(fire, "stove-fire");
    EXPECT_GT(late.pixels * 25, early.pixels * 26) << "the loaf did not swell: " << early.pixels << " -> " << late.pixels;
    const Color a = early.MeanShownColor(), b = late.MeanShownColor();
    const float lumaA = 0.3f * a.r + 0.59f * a.g + 0.11f * a.b, lumaB = 0.3f * b.r + 0.59f * b.g + 0.11f * b.b;
    EXPECT_GT(ColourDifference(a, b), 4.0f) << VisibilityProbe::Explain(late, "loaf-in-oven-late");
    EXPECT_LT(lumaB, lumaA) << "the loaf did not brown";
}

INSTANTIATE_TEST_SUITE_P(Phones, LevelFinishBakeLook,
                         ::testing::Values(std::make_pair(540, 960), std::make_pair(390, 844)));

// While the last cut is made, on a 9:16, a 19.5:9 and a 20:9 phone, every part of the loaf is on the
// screen, none at its edge, and the filling shows in the cut faces.
class LevelFinishSliceLook : public LevelFinishLookTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(LevelFinishSliceLook, TheSlicesStayInViewWithTheFillingInTheirFaces) {
    const test::LevelAtStage::Config config = OnPhone(GetParam());
    if (!frontEnd) return;
    test::LevelAtStage level(config);
    // The knife in the last cut: the slices cut before it have fallen.
    ASSERT_TRUE(level.PlayUntil([](World&) {
        UI_MainManager* ui = UI_MainManager::Instance();
        UI_SlicingJoystick* s = ui ? ui->slicingJoystick.Get() : nullptr;
        SlicedBreadController* bread = s ? s->slicedBreadController.Get() : nullptr;
        return bread && s->isSlicing && s->indexCurrentPart + 2 == static_cast<int>(bread->parts.size());
    })) << level.Stage();
    for (int i = 0; i < 3; ++i) level.Step();
    SlicedBreadController* loaf = LevelManager::Instance()->sliceBread.Get();
    ASSERT_NE(loaf, nullptr);
    std::vector<const SceneObject*> filling;
    for (const Ref<Transform>& spot : loaf->fillingPoints)
        for (Transform* piece : spot->Children()) filling.push_back(&piece->GetSceneObject());
    ASSERT_FALSE(filling.empty());
    VisibilityProbe probe(*frontEnd);
    for (size_t i = 0; i < loaf->parts.size(); ++i) {
        Visibility part = probe.Measure(level.GetWorld(), loaf->parts[i].rigidbody->GetSceneObject());
        EXPECT_GT(part.pixels, 300) << "part " << i << ": " << VisibilityProbe::Explain(part, "slice-part");
        const bool inside = part.minX > 0 && part.maxX < config.screenWidth - 1;
        EXPECT_TRUE(inside) << "part " << i << " runs off the screen: " << VisibilityProbe::Explain(part, "slice-edge");
    }
    // Small berries in a far face cover few pixels: a twentieth of a percent of the screen is
    // already several clearly seen spots (none were before the faces had filling).
    Visibility pieces = probe.Measure(level.GetWorld(), filling, "filling");
    EXPECT_GT(pieces.pixels, config.screenWidth * config.screenHeight / 2000)
        << VisibilityProbe::Explain(pieces, "filling-in-faces");
}

INSTANTIATE_TEST_SUITE_P(Phones, LevelFinishSliceLook,
                         ::testing::Values(std::make_pair(540, 960), std::make_pair(390, 844),
                                           std::make_pair(432, 960)));

}  // namespace
}  // namespace knead
