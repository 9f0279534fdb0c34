// The flour, water and mixing controls driven by pointer events on the small stage scene: the
// box's tilt and pour, the water blend and its start delay, steering and filling the mixing bar.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/ui/ProgressBar.h"
#include "game/dough/BodyFixture.h"
#include "game/core/GameManager.h"
#include "game/level/LevelStagesFixture.h"
#include "game/props/DynamicFlourBoxController.h"
#include "game/services/VibrationManager.h"
#include "tests/support/AndroidVibrator.h"

namespace knead::test {
namespace {

PointerEventData At(float x, float y) {
    PointerEventData e;
    e.position = {x, y};
    return e;
}

// The angle from a to b on the circle, in degrees (0 to 180).
float PitchGap(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180 ? 360 - d : d;
}

class FlourControlTest : public LevelStagesFixture {
protected:
    void SetUp() override {
        LevelStagesFixture::SetUp();
        SceneObject* o = world.CreateObject("FlourBox");
        SceneObject* model = world.CreateObject("Model", &o->GetTransform());
        model->GetTransform().SetLocalEulerAngles({5, 30, 0});
        SkinnedMesh* mesh = model->AddComponent<SkinnedMesh>();
        mesh->sharedMesh = BodyMesh(1, {{"FlourFall 2", 0}});
        box = o->AddComponent<DynamicFlourBoxController>();
        box->skinnedMeshRenderer = mesh;
        box->flourBoxGO = model;
        for (Ref<ParticleEffect>* slot : {&box->flourFallPS, &box->flourPoofPS, &box->flourLoopDustPS}) {
            ParticleEffect* p = world.CreateObject("Effect", &o->GetTransform())->AddComponent<ParticleEffect>();
            p->playOnEnable = false;
            p->Stop();
            *slot = p;
        }
        bar = world.CreateObject("Bar")->AddComponent<ProgressBar>();
        flourControl->ui_flourProgress = bar;
        flourControl->stageAnimator = createDough;
        flourControl->speedRotation = 150;  // 3 degrees a step
        flourControl->SetFlourBoxController(box);
        flourControl->GetSceneObject().SetActive(false);
        level->OnEndFlyFlourBox();  // shown: its first frame reads the rest pitch
        Frames(1);
    }
    float Pitch() const { return box->flourBoxGO->GetTransform().LocalEulerAngles().x; }
    void Press() {
        PointerEventData e = At(500, 500);
        flourControl->OnPointerDown(e);
    }
    void Release() {
        PointerEventData e = At(500, 500);
        flourControl->OnPointerUp(e);
    }

    DynamicFlourBoxController* box = nullptr;
    ProgressBar* bar = nullptr;
};

TEST_F(FlourControlTest, AReleaseBeforeThePouringTiltLeavesTheStageAndBarAlone) {
    EXPECT_FLOAT_EQ(flourControl->startAngleX, 5);
    Press();
    Frames(20);  // 60 degrees past rest: the flour falls but does not pour yet
    EXPECT_TRUE(box->flourFallPS->IsPlaying());
    EXPECT_EQ(createDough->speed, 0);
    Release();
    Frames(40);
    EXPECT_EQ(createDough->speed, 0);
    EXPECT_FLOAT_EQ(bar->Value(), 0);
    EXPECT_FALSE(box->flourFallPS->IsPlaying());
    EXPECT_NEAR(PitchGap(Pitch(), 5), 0, 1e-3f);
    EXPECT_NEAR(box->flourBoxGO->GetTransform().LocalEulerAngles().y, 30, 1e-3f);
}

TEST_F(FlourControlTest, HoldingTheFullTiltKeepsPouring) {
    Press();
    Frames(40);
    // From a rest pitch of 5 the box stops where the pitch folds over, just short of 90.
    const float tilted = Pitch();
    EXPECT_GT(tilted, 5 + 0.85f * 90);
    EXPECT_EQ(createDough->speed, 1);
    const float before = flourControl->time;
    EXPECT_GT(before, 0);
    Frames(25);
    EXPECT_NEAR(flourControl->time - before, 25 * kStep, 1e-4f);
    EXPECT_NEAR(PitchGap(Pitch(), tilted), 0, 1e-3f);
    Frames(40);
    EXPECT_FLOAT_EQ(bar->Value(), 1);  // a second of pouring fills it
    // The stream follows the tilt: nearly full, as the box stops short of the full quarter turn.
    EXPECT_GT(box->GetWeightBS(box->FlourFall), 80);
}

TEST_F(FlourControlTest, EveryPressThatPoursPuffsAgain) {
    Press();
    Frames(40);
    EXPECT_TRUE(box->flourPoofPS->IsPlaying());
    Release();
    Frames(5);
    box->flourPoofPS->Stop();
    Press();
    Frames(10);
    EXPECT_TRUE(box->flourPoofPS->IsPlaying());
}

TEST_F(FlourControlTest, AfterForceStopTheBoxStillTiltsBackWhileHidden) {
    Press();
    Frames(40);
    level->OnRiseFlourReady();  // ForceStop, then hidden
    EXPECT_FALSE(flourControl->GetSceneObject().ActiveSelf());
    Frames(5);
    EXPECT_TRUE(box->flourFallPS->IsPlaying());  // still above the falling angle
    Frames(40);
    EXPECT_FALSE(box->flourFallPS->IsPlaying());
    EXPECT_FALSE(box->flourLoopDustPS->IsPlaying());
    EXPECT_NEAR(PitchGap(Pitch(), 5), 0, 1e-3f);
}

class WaterControlTest : public LevelStagesFixture {
protected:
    void SetUp() override {
        LevelStagesFixture::SetUp();
        blend = AddAnimator("WaterMass");
        waterControl->waterBSAnimator = blend;
        waterControl->stageAnimator = createDough;
        bar = world.CreateObject("Bar")->AddComponent<ProgressBar>();
        waterControl->ui_waterProgress = bar;
        level->OnEndFlyJugToBowl();
        Frames(1);
    }
    void Press() {
        PointerEventData e = At(500, 500);
        waterControl->OnPointerDown(e);
    }
    void Release() {
        PointerEventData e = At(500, 500);
        waterControl->OnPointerUp(e);
    }
    float Blend() const { return blend->GetFloat("Blend_DynamicWater"); }

    Animator* blend = nullptr;
    ProgressBar* bar = nullptr;
};

TEST_F(WaterControlTest, AShortPressNeverRaisesTheWater) {
    Press();
    EXPECT_EQ(jug->GetFloat("SpeedMultiplier"), 1);
    Frames(20);  // 0.4 s
    Release();
    EXPECT_EQ(jug->GetFloat("SpeedMultiplier"), -1);
    Frames(20);
    EXPECT_FLOAT_EQ(Blend(), 0);
    EXPECT_EQ(createDough->speed, 0);
    EXPECT_FLOAT_EQ(bar->Value(), 0);
}

TEST_F(WaterControlTest, TheLevelsForceStopHoldsTheStageAgainAndDrainsTheWater) {
    SceneObject* stream = world.CreateObject("WaterStream");
    waterControl->waterStream = stream;
    Press();
    Frames(30);  // past the half-second delay: pouring
    ASSERT_EQ(createDough->speed, 1);
    EXPECT_TRUE(stream->ActiveSelf());
    // The rise's end: the level hides the control, stops it and sets the stage going.
    level->OnAddingWaterReady();
    EXPECT_EQ(createDough->speed, 1);
    EXPECT_EQ(jug->GetFloat("SpeedMultiplier"), -1);
    EXPECT_FALSE(stream->ActiveSelf());
    // The pour's routine, still running on the level, holds the stage at its next step.
    Frames(1);
    EXPECT_EQ(createDough->speed, 0);
    Frames(30);
    EXPECT_FLOAT_EQ(Blend(), 0);
    EXPECT_FALSE(stream->ActiveSelf());
}

TEST_F(WaterControlTest, APressWhileDrainingContinuesFromTheBlend) {
    Press();
    Frames(25 + 25);  // past the half-second delay, then half a second of rising: full
    EXPECT_FLOAT_EQ(Blend(), 1);
    EXPECT_EQ(createDough->speed, 1);
    EXPECT_NEAR(bar->Value(), 25 * kStep, 0.05f);  // about half a second of rising
    Release();
    Frames(2);
    EXPECT_EQ(createDough->speed, 0);
    const float draining = Blend();
    EXPECT_LT(draining, 1);
    EXPECT_GT(draining, 0.5f);
    Press();
    // With the blend above a half the start delay is that much shorter: 0.5 - (0.84 - 0.5) s.
    Frames(6);
    EXPECT_FLOAT_EQ(Blend(), draining);
    Frames(3);
    EXPECT_GT(Blend(), draining);
    Frames(100);
    EXPECT_FLOAT_EQ(Blend(), 1);
    Release();
    Frames(100);
    EXPECT_FLOAT_EQ(Blend(), 0);
}

class MixingControlTest : public LevelStagesFixture {
protected:
    void SetUp() override {
        LevelStagesFixture::SetUp();
        bowlCentre = world.CreateObject("Centre");
        bowlCentre->GetTransform().SetPosition({0, 1, 0});
        mixerObject = world.CreateObject("Mixer");
        mixerObject->GetTransform().SetPosition({0.05f, 1.5f, 0});
        mixingControl->center = &bowlCentre->GetTransform();
        mixingControl->mixer = mixerObject;
        mixingControl->radius = 0.1f;
        mixingControl->sensetivity = 10;  // 1 mm per pixel
        bar = world.CreateObject("Bar")->AddComponent<ProgressBar>();
        mixingControl->ui_mixingProgress = bar;
        mixingControl->GetSceneObject().SetActive(true);
        Frames(1);
    }
    Vec3 MixerAt() const { return mixerObject->GetTransform().Position(); }
    void Drag(float dx, float dy) {
        PointerEventData e = At(pointer.x + dx, pointer.y + dy);
        pointer = e.position;
        mixingControl->OnDrag(e);
    }
    void Press() {
        PointerEventData e = At(pointer.x, pointer.y);
        mixingControl->OnPointerDown(e);
        mixingControl->OnBeginDrag(e);
    }
    void Release() {
        PointerEventData e = At(pointer.x, pointer.y);
        mixingControl->OnPointerUp(e);
        mixingControl->OnEndDrag(e);
    }

    SceneObject* bowlCentre = nullptr;
    SceneObject* mixerObject = nullptr;
    ProgressBar* bar = nullptr;
    Vec2 pointer{500, 500};
};

TEST_F(MixingControlTest, PressLowersTheMixerAndReleaseRaisesItToTheStartHeightOnly) {
    Press();
    Frames(30);  // 2 units a second: 0.5 down in 0.25 s
    EXPECT_NEAR(MixerAt().y, 1, 1e-4f);
    EXPECT_TRUE(mixingControl->isTouch);
    Drag(30, 0);
    EXPECT_NEAR(MixerAt().x, 0.08f, 1e-4f);
    Release();
    Frames(30);
    EXPECT_NEAR(MixerAt().y, 1.5f, 1e-4f);
    EXPECT_NEAR(MixerAt().x, 0.08f, 1e-4f);
}

TEST_F(MixingControlTest, ADragPastTheRadiusLeavesTheMixerButStillCounts) {
    Press();
    Frames(30);
    Drag(20, 0);  // to x = 0.07
    const Vec3 inside = MixerAt();
    const float progress = mixingControl->mixingColorsProgress;
    Drag(50, 0);  // x = 0.12 would leave the bowl
    EXPECT_NEAR(MixerAt().x, inside.x, 1e-5f);
    EXPECT_GT(mixingControl->mixingColorsProgress, progress);
    Drag(-20, 0);  // measured from the last pointer position: back to 0.05
    EXPECT_NEAR(MixerAt().x, 0.05f, 1e-4f);
}

TEST_F(MixingControlTest, StirringSpinsTheWaterWithItsCopyUntilTheColoursAreMixed) {
    Animator* waterBlend = AddAnimator("WaterMass");
    waterControl->waterBSAnimator = waterBlend;
    auto turn = [&] { return water->GetTransform().LocalEulerAngles().y; };
    Press();
    Frames(25);  // down at the centre: the stirring starts
    ASSERT_TRUE(mixingControl->isTouch);
    WaterMeshController* copy = mixingControl->waterClone.Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, water);
    EXPECT_TRUE(copy->GetSceneObject().ActiveSelf());
    Frames(1);
    // 300 degrees a second: 6 a step; the blend rises 4 a second.
    const float before = turn();
    Frames(1);
    EXPECT_NEAR(std::fabs(turn() - before), 6.0f, 0.05f);
    Frames(15);
    EXPECT_FLOAT_EQ(waterBlend->GetFloat("Blend_DynamicWater"), 1);

    // The colours mixed: the copy goes and the spin slows by 3 degrees a second each step.
    level->SetIsMixingColorsReady(true);
    Frames(1);
    EXPECT_FALSE(copy->GetSceneObject().ActiveSelf());
    float last = turn();
    Frames(1);
    const float slower = std::fabs(turn() - last);
    EXPECT_LT(slower, 6.0f);
    EXPECT_GT(slower, 5.0f);
    Frames(120);  // 300 / 3 steps and more: still
    last = turn();
    Frames(5);
    EXPECT_FLOAT_EQ(turn(), last);

    // Letting go drains the blend, 4 a second.
    Release();
    Frames(10);
    EXPECT_NEAR(waterBlend->GetFloat("Blend_DynamicWater"), 0.2f, 1e-4f);
    Frames(10);
    EXPECT_FLOAT_EQ(waterBlend->GetFloat("Blend_DynamicWater"), 0);
}

TEST_F(MixingControlTest, StirringPulsesEveryFortyToSixtyMillisecondsUntilTheFingerLifts) {
    testing::AndroidVibrator vibrator;
    world.CreateObject("GameManager")->AddComponent<GameManager>()->playerData.vibrationON = true;
    level->vibrationManager = world.CreateObject("Vibration")->AddComponent<VibrationManager>();
    Press();
    EXPECT_EQ(vibrator.Pulses(), 1);  // the press itself
    Frames(25);
    // Held still, nothing more; stirring for a second, one pulse every 40 to 60 ms.
    EXPECT_EQ(vibrator.Pulses(), 1);
    for (int i = 0; i < 50; ++i) {
        Drag(i % 2 ? 1.0f : -1.0f, 0);
        Frames(1);
    }
    const int stirred = vibrator.Pulses() - 1;
    EXPECT_GE(stirred, 16);
    EXPECT_LE(stirred, 26);
    Release();
    Frames(50);
    EXPECT_EQ(vibrator.Pulses(), stirred + 1);
}

TEST_F(MixingControlTest, TheFullColourHalfEndsTheColourPhaseAndTheBarEndsTheStageOnce) {
    // As in a level: the mixed dough waits shrunk to nothing, and the mixer's stage registers
    // the bases of the dough half before the mixer arrives and the player stirs.
    for (const Ref<RigidBody>& bone : ready->rigidbodies) bone->GetTransform().SetLocalScale(Vec3::One() * 0.001f);
    level->StartStage_3_Mixer();
    Press();
    Frames(30);
    // 0.4 × 0.02 a drag: 125 drags fill the colour half.
    for (int i = 0; i < 124; ++i) Drag(i % 2 ? 1.0f : -1.0f, 0);
    EXPECT_FALSE(level->IsMixingColorsReady());
    Drag(1, 0);
    EXPECT_TRUE(level->IsMixingColorsReady());
    // Nothing of the dough half yet: the bar stands at half.
    EXPECT_NEAR(bar->Value(), 0.5f, 1e-5f);
    EXPECT_FALSE(level->IsMixingReady());
    // The water half shrunk (from 1 to 0.55 of the 0.9 it can lose), no dough risen: a quarter
    // of the dough half.
    for (const Ref<RigidBody>& bone : water->rigidbodies) bone->GetTransform().SetLocalScale(Vec3::One() * 0.55f);
    Drag(1, 0);
    EXPECT_NEAR(bar->Value(), 0.625f, 1e-4f);
    EXPECT_FALSE(level->IsMixingReady());
    // The water shrunk away and the mixed dough grown to its full size.
    for (const Ref<RigidBody>& bone : water->rigidbodies) bone->GetTransform().SetLocalScale(Vec3::Zero());
    for (const Ref<RigidBody>& bone : ready->rigidbodies) bone->GetTransform().SetLocalScale(Vec3::One() * 1.5f);
    Drag(1, 0);
    EXPECT_TRUE(level->IsMixingReady());
    EXPECT_TRUE(mixingControl->stopMixingStage);
    EXPECT_FALSE(mixingControl->GetSceneObject().ActiveSelf());
    // Input is ignored from now on.
    const Vec3 at = MixerAt();
    Drag(5, 0);
    EXPECT_EQ(MixerAt().x, at.x);
}

}  // namespace
}  // namespace knead::test
