// Stages 4 to 6 of the real level in time and by touch: the lead-in's waits between the stages
// and what they show and swap; the kneading control's ray, start point and end; the bake's pulse every twentieth of a second with the fire's
// sound looping and both ending with it, and the sweep stopped when the control is hidden; the
// saw's pattern every 40 to 60 ms and each cut-off slice lying still two seconds after the knife
// is out of it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/PropertyBlock.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/testing/RecordingJavaBridge.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiEventSystem.h"
#include "game/bot/BotView.h"
#include "game/controls/UI_BakingJoystick.h"
#include "game/controls/UI_ModelingJoystick.h"
#include "game/controls/UI_SlicingJoystick.h"
#include "game/dough/DoughController.h"
#include "game/level/LevelManager.h"
#include "game/props/SlicedBreadController.h"
#include "game/services/AudioManager.h"
#include "game/ui/UI_FinalWindow.h"
#include "game/ui/UI_MainManager.h"
#include "game/ui/UI_OrderCard.h"
#include "tests/support/LevelAtStage.h"
#include "tests/support/VibratingPhone.h"

namespace knead {
namespace {

constexpr double kFrame = test::LevelAtStage::kFrame;

template <class T>
bool Shown(const Ref<T>& c) {
    return c && c->GetSceneObject().ActiveInHierarchy();
}
// The interface registry; a stand-in with no controls while no level is loaded.
UI_MainManager& Ui() {
    static UI_MainManager none;
    UI_MainManager* ui = UI_MainManager::Instance();
    return ui ? *ui : none;
}

// The level's waits, from the game time each stage's cause came to the time its control shows.
TEST(LevelFinishFeel, EachStageShowsItsControlAfterItsWaitsAndTheLoafTakesTheDoughsPlace) {
    test::LevelAtStage level;
    ASSERT_TRUE(level.PlayUntil([](World&) { return LevelManager::Instance() && LevelManager::Instance()->IsMixingReady(); }));
    LevelManager& manager = *LevelManager::Instance();
    const double mixed = level.Seconds();
    ASSERT_TRUE(level.PlayUntil([](World&) { return Shown(Ui().modelingJoystick); }));
    EXPECT_NEAR(level.Seconds() - mixed, 0.5 + manager.timeDoughFall + 0.7, 2 * kFrame);
    EXPECT_TRUE(manager.conturGO->ActiveInHierarchy()) << "the outline shows with the control";
    ASSERT_TRUE(level.PlayUntil([&](World&) { return manager.IsModelingDoughReady(); }));
    const double shaped = level.Seconds();
    EXPECT_FALSE(Shown(Ui().modelingJoystick));
    EXPECT_FALSE(manager.conturGO->ActiveInHierarchy());
    ASSERT_TRUE(level.PlayUntil([](World&) { return Shown(Ui().bakingJoystick); }));
    EXPECT_NEAR(level.Seconds() - shaped, manager.waitGettingDough + manager.waitMovementToStove, 2 * kFrame);
    UI_BakingJoystick& baking = *Ui().bakingJoystick;
    ASSERT_TRUE(level.PlayUntil([&](World&) { return baking.isReady; }));
    const double baked = level.Seconds();
    // The loaf takes the dough's place with the baked look.
    DoughController& dough = *manager.doughBaking;
    EXPECT_FALSE(dough.GetSceneObject().ActiveSelf());
    EXPECT_TRUE(manager.slicedBreadContainerGO->ActiveInHierarchy());
    PropertyBlock doughLook;
    dough.skinnedMeshRenderer->GetPropertyBlock(doughLook);
    for (const SlicedBreadPartData& part : manager.sliceBread->parts) {
        SkinnedMesh* skin = part.rigidbody->GetSceneObject().GetComponent<SkinnedMesh>();
        ASSERT_NE(skin, nullptr);
        PropertyBlock look;
        skin->GetPropertyBlock(look);
        EXPECT_FLOAT_EQ(look.GetFloat("_Blend"), doughLook.GetFloat("_Blend"));
    }
    ASSERT_TRUE(level.PlayUntil([](World&) { return Shown(Ui().slicingJoystick); }));
    EXPECT_NEAR(level.Seconds() - baked, manager.waitMoveToSlicingTable + manager.waitKnifeMovementToSlicing,
                2 * kFrame);
}

// The kneading control on the real board: a drag that starts off the dough keeps the start point
// it had ((0, 0, 0) on the level's first drag) and drags whose ray misses change nothing; one
// that starts on the dough starts there. The bar below 0.98 leaves kneading on; at 0.98 or more
// the control ends it.
TEST(LevelFinishFeel, TheKneadingControlsRayStartPointAndEnd) {
    test::LevelAtStage level;
    ASSERT_TRUE(level.PlayUntil([](World&) { return Shown(Ui().modelingJoystick); }));
    World& world = level.GetWorld();
    for (int i = 0; i < 40; ++i) world.RunFrame(static_cast<float>(kFrame));  // the camera settles
    UI_ModelingJoystick& control = *Ui().modelingJoystick;
    LevelManager& manager = *LevelManager::Instance();
    DoughController& dough = *manager.doughModeling;
    DoughController& form = *manager.doughModelingResult;
    auto bones = [&] {
        std::vector<Vec3> at;
        for (const Ref<RigidBody>& b : dough.rigidbodies) at.push_back(b->GetTransform().Position());
        return at;
    };
    auto event = [&](Vec2 position) {
        PointerEventData e;
        e.position = position;
        e.frame = Time::FrameCount();
        return e;
    };
    const Vec2 sky{5, Screen::Size().y - 5.0f};
    PointerEventData off = event(sky);
    control.OnBeginDrag(off);
    EXPECT_EQ(control.old_point, Vec3{}) << "a start off the dough keeps the start point";
    const std::vector<Vec3> before = bones();
    const float bar = control.ui_modelingProgress->Value();
    PointerEventData missing = event(sky + Vec2{60, -20});
    control.OnDrag(missing);
    EXPECT_EQ(bones(), before) << "a drag whose ray misses moved the dough";
    EXPECT_EQ(control.ui_modelingProgress->Value(), bar);
    control.OnEndDrag(missing);

    Vec3 middle{};
    for (const Vec3& p : before) middle += p;
    middle = middle * (1.0f / static_cast<float>(before.size()));
    std::optional<Vec2> onDough = botview::Project(middle);
    ASSERT_TRUE(onDough);
    // A still finger on the dough: the start is the hit, and a drag at it moves nothing.
    auto still = [&] {
        PointerEventData e = event(*onDough);
        control.OnBeginDrag(e);
        control.OnDrag(e);
        control.OnEndDrag(e);
    };
    still();
    EXPECT_LT(Distance(control.old_point, middle), 0.15f) << "the start is where the ray meets the dough";
    // Three quarters of the way to the form: the bar stays under 0.98.
    for (size_t i = 0; i < dough.rigidbodies.size(); ++i) {
        Transform& t = dough.rigidbodies[i]->GetTransform();
        const Vec3 goal = form.rigidbodies[i]->GetTransform().Position();
        t.SetPosition(goal + (before[i] - goal) * 0.25f);
    }
    still();
    EXPECT_LT(control.ui_modelingProgress->Value(), 0.98f);
    EXPECT_FALSE(manager.IsModelingDoughReady());
    // Every bone at its place: the bar reaches 0.98 and kneading ends.
    for (size_t i = 0; i < dough.rigidbodies.size(); ++i)
        dough.rigidbodies[i]->GetTransform().SetPosition(form.rigidbodies[i]->GetTransform().Position());
    still();
    EXPECT_GE(control.ui_modelingProgress->Value(), 0.98f);
    EXPECT_TRUE(manager.IsModelingDoughReady());
    EXPECT_FALSE(control.soundsCoroutine.IsRunning());
    EXPECT_FALSE(Shown(Ui().modelingJoystick)) << "the level hides the control";
}

// The result window opens with the interface's "Final" sound and puts the order card away.
TEST(LevelFinishFeel, TheResultOpensWithTheFinalSoundAndWithoutTheOrderCard) {
    test::LevelAtStage level;
    ASSERT_TRUE(level.PlayUntil([](World&) { return Shown(Ui().orderCard); })) << level.Stage();
    ASSERT_TRUE(level.PlayUntil([](World&) { return Shown(Ui().finalWindow); })) << level.Stage();
    AudioManager& audio = *LevelManager::Instance()->audioManager;
    ASSERT_TRUE(audio.UI_Sounds().Final && audio.UI_Sounds().Final->clip);
    EXPECT_EQ(audio.ui_audioSource->clip, audio.UI_Sounds().Final->clip);
    EXPECT_TRUE(audio.ui_audioSource->IsPlaying());
    EXPECT_FALSE(Shown(Ui().orderCard));
}

class LevelFinishTouch : public ::testing::Test {
protected:
    RecordingJavaBridge java;
    test::VibratingPhone phone{java};
};

// From the release to the end of the bake a short pulse every 0.05 s, the fire's loop plays,
// and both stop with the bake.
TEST_F(LevelFinishTouch, TheBakePulsesEveryTwentiethOfASecondWithTheFireLoopAndBothEnd) {
    test::LevelAtStage level;
    UI_BakingJoystick* baking = nullptr;
    ASSERT_TRUE(level.PlayUntil([&](World&) {
        baking = Ui().bakingJoystick.Get();
        return baking && baking->isClick;
    }));
    const int before = phone.OneShots(33);
    const double released = level.Seconds();
    ASSERT_TRUE(level.PlayUntil([&](World&) { return baking->percent > 0.5f; }));
    ASSERT_TRUE(baking->StoveFireEmitter && baking->StoveFireEmitter->AS);
    EXPECT_TRUE(baking->StoveFireEmitter->AS->IsPlaying()) << "the fire's loop while baking";
    ASSERT_TRUE(level.PlayUntil([&](World&) { return baking->isReady; }));
    const double seconds = level.Seconds() - released;
    const int pulses = phone.OneShots(33) - before;
    EXPECT_NEAR(pulses, seconds / 0.05, 3) << "over " << seconds << " s";
    EXPECT_FALSE(baking->StoveFireEmitter->AS->IsPlaying());
    const int after = phone.OneShots(33);
    for (int i = 0; i < 30; ++i) level.Step();
    EXPECT_EQ(phone.OneShots(33), after) << "pulses after the bake";
}

// Hiding the stove's control while the marker sweeps stops the sweep, which runs on the level.
TEST_F(LevelFinishTouch, HidingTheStovesControlStopsTheSweep) {
    test::LevelAtStage level;
    UI_BakingJoystick* baking = nullptr;
    ASSERT_TRUE(level.PlayUntil([&](World&) {
        baking = Ui().bakingJoystick.Get();
        return baking && baking->controlSliderCoroutine.IsRunning();
    }));
    baking->GetSceneObject().SetActive(false);
    level.GetWorld().RunFrame(static_cast<float>(kFrame));
    EXPECT_FALSE(baking->controlSliderCoroutine.IsRunning());
}

// While the knife saws the pattern comes every 40 to 60 ms; each slice cut off lies still (its
// body kinematic again) two seconds after the knife has risen out of it, unless slicing ended
// first. The test's finger holds for two cuts, lets go for 2.6 s, and holds to the end.
TEST_F(LevelFinishTouch, TheSawPulsesItsPatternAndEachCutSliceLiesStillTwoSecondsOn) {
    test::LevelAtStage level;
    ASSERT_TRUE(level.PlayUntil([](World&) { return Shown(Ui().slicingJoystick); }));
    World& world = level.GetWorld();
    LevelManager& manager = *LevelManager::Instance();
    SlicedBreadController& loaf = *manager.sliceBread;
    UI_SlicingJoystick& control = *Ui().slicingJoystick;
    const size_t n = loaf.parts.size();
    ASSERT_GE(n, 4u);
    std::vector<double> cutAt(n, -1), stillAt(n, -1);
    double now = 0, sawing = 0;
    const int before = phone.Waveforms();
    UiEventSystem& events = world.System<UiEventSystem>();
    const Vec2 at{Screen::Size().x * 0.5f, Screen::Size().y * 0.45f};
    auto frame = [&] {
        world.RunFrame(static_cast<float>(kFrame));
        now += kFrame;
        if (control.isSlicing) sawing += kFrame;
        for (size_t i = 0; i + 1 < n; ++i) {
            const bool kinematic = loaf.parts[i].rigidbody->IsKinematic();
            if (cutAt[i] < 0 && !kinematic) cutAt[i] = now;
            if (cutAt[i] >= 0 && stillAt[i] < 0 && kinematic && !manager.SlicingWasDone) stillAt[i] = now;
        }
    };
    for (int i = 0; i < 3; ++i) frame();
    events.Feed(PointerEvent{0, at, PointerPhase::Down});
    for (int k = 0; k < 600 && control.indexCurrentPart < 2; ++k) frame();
    events.Feed(PointerEvent{0, at, PointerPhase::Up});
    for (int k = 0; k < 156; ++k) frame();
    events.Feed(PointerEvent{0, at, PointerPhase::Down});
    for (int k = 0; k < 900 && !manager.SlicingWasDone; ++k) frame();
    ASSERT_TRUE(manager.SlicingWasDone);
    for (size_t i = 0; i + 1 < n; ++i) {
        SCOPED_TRACE("part " + std::to_string(i));
        ASSERT_GE(cutAt[i], 0) << "never cut off";
        if (i < 2) {
            ASSERT_GE(stillAt[i], 0) << "still loose at the end";
            // Its routine starts once the knife is up again, a moment after the cut.
            EXPECT_GE(stillAt[i] - cutAt[i], 2.0);
            EXPECT_LE(stillAt[i] - cutAt[i], 2.6);
        }
    }
    const int patterns = phone.Waveforms() - before;
    ASSERT_GT(sawing, 0.3);
    EXPECT_GE(patterns, sawing / 0.06 - static_cast<double>(n)) << "over " << sawing << " s of sawing";
    EXPECT_LE(patterns, sawing / 0.04 + static_cast<double>(n)) << "over " << sawing << " s of sawing";
}

}  // namespace
}  // namespace knead
