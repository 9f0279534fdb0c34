// The level's stages 1 to 3: arrival events answered once, the colour phase, mixing the dough
// bones, the mixing effects and the end of mixing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleEffect.h"
#include "engine/scene/World.h"
#include "game/dough/DoughController.h"
#include "game/props/FillingAdhesive.h"
#include "game/props/FillingController.h"
#include "game/level/LevelStagesFixture.h"

namespace knead::test {
namespace {

using LevelStagesTest = LevelStagesFixture;

// Plays the part of the animation events and controls: each test calls the level's stage methods
// itself and then checks which controls show, which triggers are set and which bones rise or
// shrink. The cases follow the order of play, from the flour and jug arrivals through the filling
// and the colour phase to mixing and its end. Many repeat a call after undoing its effect by hand,
// because the same event can arrive twice and must then change nothing. Timed steps are checked
// with a frame count just before and just after the moment they are due.
TEST_F(LevelStagesTest, FlourArrivalShowsTheFlourControlAndStartsTheRise) {
    // Creation leaves this animator at speed 0, so it is set running first; otherwise the check
    // for 0 would pass even if the arrival did nothing.
    createDough->speed = 1;
    level->OnEndFlyFlourBox();
    EXPECT_TRUE(Shown(flourControl));
    EXPECT_EQ(createDough->speed, 0);
    EXPECT_TRUE(createDough->IsTriggerSet("RiseFlour"));

    level->OnRiseFlourReady();
    EXPECT_FALSE(Shown(flourControl));
    EXPECT_TRUE(boxes->IsTriggerSet("Back"));
    EXPECT_TRUE(createDough->IsTriggerSet("RiseWater"));
    EXPECT_TRUE(jug->IsTriggerSet("AddWater"));
}

TEST_F(LevelStagesTest, ArrivalAfterTheRiseIsIgnored) {
    struct Case {
        const char* name;
        void (LevelManager::*arrive)();
        void (LevelManager::*risen)();
        Component* control;
    };
    // The table is built inside the test because the controls exist only once SetUp has run.
    const Case cases[] = {
        {"flour box", &LevelManager::OnEndFlyFlourBox, &LevelManager::OnRiseFlourReady, flourControl},
        {"jug", &LevelManager::OnEndFlyJugToBowl, &LevelManager::OnAddingWaterReady, waterControl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (level->*c.arrive)();
        EXPECT_TRUE(Shown(c.control));
        (level->*c.risen)();
        // The control must be hidden here, or the last check could not tell an ignored arrival
        // from one that showed it again.
        EXPECT_FALSE(Shown(c.control));
        // The flight back ends with the same event.
        (level->*c.arrive)();
        EXPECT_FALSE(Shown(c.control));
    }
}

TEST_F(LevelStagesTest, JugArrivalOffersThePourAndWaterReadyResumesTheStage) {
    level->OnEndFlyJugToBowl();
    EXPECT_TRUE(Shown(waterControl));
    EXPECT_TRUE(jug->IsTriggerSet("Pour"));
    // The parameter defaults to 1 in the controller, so both this 0 and the later -1 must have
    // been written by the level.
    EXPECT_EQ(jug->GetFloat("SpeedMultiplier"), 0);

    level->OnAddingWaterReady();
    EXPECT_TRUE(level->IsRiseWaterReady());
    EXPECT_TRUE(jug->IsTriggerSet("Back"));
    EXPECT_FALSE(Shown(waterControl));
    EXPECT_EQ(jug->GetFloat("SpeedMultiplier"), -1);
    // The stage stood at speed 0 since creation, so 1 means that it was resumed.
    EXPECT_EQ(createDough->speed, 1);
}

TEST_F(LevelStagesTest, FillingStageShowsTheFillingAndEnablesTheMixerAQuarterSecondLater) {
    level->StartStage_2_Filling();
    // Creation hid the container, so it is this stage that shows it.
    EXPECT_TRUE(container->ActiveSelf());
    EXPECT_EQ(water->rigidbodies[0]->Constraints(), RigidBodyConstraints::FreezeAll);
    EXPECT_FALSE(mixerStage->IsEnabled());
    Frames(10);  // 0.2 s
    EXPECT_FALSE(mixerStage->IsEnabled());
    // 15 frames in all make 0.3 s, just past the quarter second.
    Frames(5);
    EXPECT_TRUE(mixerStage->IsEnabled());
}

class ColourPhaseTest : public LevelStagesFixture {
protected:
    void SetUp() override {
        LevelStagesFixture::SetUp();
        // Creation hid the container; the loose fragments below become its children and need it
        // active to get their first frame.
        container->SetActive(true);
        // A whole piece with one fragment, and two loose fragments by the water's bones 0 and 3.
        SceneObject* piece = world.CreateObject("Piece");
        fragment = world.CreateObject("Fragment", &piece->GetTransform())->AddComponent<RigidBody>();
        fragment->SetKinematic(true);
        filling = piece->AddComponent<FillingController>();
        filling->partsRigidbodies.push_back(fragment);
        level->fillingControllers.push_back(filling);
        for (int bone : {0, 3}) {
            SceneObject* o = world.CreateObject("Loose", &container->GetTransform());
            // Each fragment is 0.01 from its own bone and about 0.051 from the next, so the
            // nearest one is never in doubt. The flour's bones 0 and 3 were built at the same
            // points, so the test also shows that the water's bones are the ones chosen.
            o->GetTransform().SetPosition(water->rigidbodies[bone]->GetTransform().Position() + Vec3{0, 0.01f, 0});
            loose.push_back(o->AddComponent<FillingAdhesive>());
        }
        Frames(1);  // the fragments enrol in the level's list on their first frame
    }

    FillingController* filling = nullptr;
    RigidBody* fragment = nullptr;
    std::vector<FillingAdhesive*> loose;
};

TEST_F(ColourPhaseTest, EndOfTheColourPhaseBreaksTheFillingAndGluesItOneSecondLater) {
    level->SetIsMixingColorsReady(true);
    EXPECT_TRUE(level->IsMixingColorsReady());
    EXPECT_FALSE(filling->GetSceneObject().ActiveSelf());
    // The whole piece is switched off, so a fragment left under it would vanish too; moving it to
    // the container keeps it in the scene.
    EXPECT_EQ(fragment->GetTransform().Parent(), &container->GetTransform());
    EXPECT_EQ(flour->rigidbodies[0]->Constraints(), RigidBodyConstraints::FreezeAll);

    Frames(45);  // 0.9 s
    EXPECT_FALSE(loose[0]->glue);
    // 51 frames make 1.02 s, just past the one second delay.
    Frames(6);
    ASSERT_TRUE(loose[0]->glue);
    EXPECT_EQ(loose[0]->parentRigidbody.Get(), water->rigidbodies[0].Get());
    EXPECT_EQ(loose[1]->parentRigidbody.Get(), water->rigidbodies[3].Get());
}

TEST_F(ColourPhaseTest, MixedWithinTheGlueSecondTheFillingStaysOnTheDough) {
    level->SetIsMixingColorsReady(true);
    Frames(10);
    level->OnMixingReady();
    auto onTheDough = [&](const FillingAdhesive* piece) {
        const Transform* parent = piece->GetTransform().Parent();
        for (const Ref<RigidBody>& bone : ready->rigidbodies)
            if (parent == &bone->GetTransform()) return true;
        return false;
    };
    for (const FillingAdhesive* piece : loose) EXPECT_TRUE(onTheDough(piece));
    Frames(60);  // past the glue second
    for (const FillingAdhesive* piece : loose) {
        EXPECT_TRUE(onTheDough(piece));
        EXPECT_FALSE(piece->glue);
    }
}

TEST_F(ColourPhaseTest, TheSetterActsOnlyOnTheFirstTrue) {
    level->SetIsMixingColorsReady(true);
    // Undo what the first call did; a second call must not do it again.
    filling->GetSceneObject().SetActive(true);
    flour->rigidbodies[0]->SetConstraints(RigidBodyConstraints::None);
    level->SetIsMixingColorsReady(true);
    EXPECT_TRUE(filling->GetSceneObject().ActiveSelf());
    EXPECT_EQ(flour->rigidbodies[0]->Constraints(), RigidBodyConstraints::None);

    // Setting false clears the flag and nothing else: the piece and the bones stay as the test
    // left them.
    level->SetIsMixingColorsReady(false);
    EXPECT_FALSE(level->IsMixingColorsReady());
    EXPECT_TRUE(filling->GetSceneObject().ActiveSelf());
    EXPECT_EQ(flour->rigidbodies[0]->Constraints(), RigidBodyConstraints::None);
}

class MixDoughTest : public LevelStagesFixture {
protected:
    // Starts the first `n` bones of the ready dough rising.
    void Risen(int n) {
        // Each call adds one entry to dataRiseBones. The level's decisions follow the share of the
        // ready dough's 5 bones that are rising, so 3 gives 0.6.
        for (int i = 0; i < n; ++i) ready->StartRiseAndMoveToPosition(i, target);
        ASSERT_EQ(ready->dataRiseBones.size(), static_cast<size_t>(n));
    }
    static bool Reducing(const std::vector<int>& list, int index) {
        return std::find(list.begin(), list.end(), index) != list.end();
    }
};

// Bone 2 exists in both bodies, so its twin rises and it shrinks itself. One rising bone of 5 is a
// share of only 0.2, which is why the water and the other flour bones are left alone.
TEST_F(MixDoughTest, AFlourBoneRisesItsDoughTwinAndShrinks) {
    level->MixDough(flour->rigidbodies[2].Get());
    ASSERT_EQ(ready->dataRiseBones.size(), 1u);
    EXPECT_EQ(ready->dataRiseBones[0].indexBone, 2);
    EXPECT_TRUE(Reducing(flour->indexesReduceBones, 2));
    EXPECT_EQ(flour->indexesReduceBones.size(), 1u);
    EXPECT_TRUE(water->indexesReduceBones.empty());
}

TEST_F(MixDoughTest, AForeignBodyChangesNothing) {
    // A share of 0.6 is enough to shrink all the water and flour, so the empty lists below show
    // that an unknown body or null is turned away before the shares are looked at.
    Risen(3);
    SceneObject* stranger = world.CreateObject("Stranger");
    level->MixDough(stranger->AddComponent<RigidBody>());
    level->MixDough(nullptr);
    EXPECT_EQ(ready->dataRiseBones.size(), 3u);
    EXPECT_TRUE(flour->indexesReduceBones.empty());
    EXPECT_TRUE(water->indexesReduceBones.empty());
}

// The ready dough has 5 bones; the flour's bone 7 has no twin there, yet the shares count.
struct ShareCase {
    // How many of the ready dough's 5 bones rise before the call.
    int risen;
    // Whether the call also starts the bones that are not rising yet.
    bool allRise;
};

class MixDoughShareTest : public MixDoughTest, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(MixDoughShareTest, ABoneMissingFromTheReadyDoughStillChecksTheShares) {
    const ShareCase c = GetParam();
    Risen(c.risen);
    // With no twin to start, the call leaves the share as it was. At 3 of 5 all the water and
    // flour shrink but the ready dough stays at 3; at 4 of 5 its last bone is started as well.
    level->MixDough(flour->rigidbodies[7].Get());
    EXPECT_EQ(water->indexesReduceBones.size(), water->rigidbodies.size());
    EXPECT_EQ(flour->indexesReduceBones.size(), flour->rigidbodies.size());
    EXPECT_EQ(ready->dataRiseBones.size(), c.allRise ? 5u : static_cast<size_t>(c.risen));
}

// Shares 0.6 and 0.8.
INSTANTIATE_TEST_SUITE_P(Shares, MixDoughShareTest, ::testing::Values(ShareCase{3, false}, ShareCase{4, true}));

TEST_F(MixDoughTest, BelowHalfRisenTheWaterAndFlourKeepTheirBones) {
    Risen(2);
    // Bone 8 has no twin either, so the share stays at 2 of 5, or 0.4. A bone with an idle twin,
    // such as 3, would lift it to 0.6 and spoil the case. Without a twin the struck bone does not
    // shrink by itself either.
    level->MixDough(flour->rigidbodies[8].Get());
    EXPECT_TRUE(water->indexesReduceBones.empty());
    EXPECT_TRUE(flour->indexesReduceBones.empty());
}

class MixingEffectsTest : public LevelStagesFixture {
protected:
    void SetUp() override {
        LevelStagesFixture::SetUp();
        auto effect = std::make_shared<Template>();
        // The effect loops, so it would not end by itself: when it stops playing after a second,
        // the level has stopped it.
        effect->document = Json::parse(R"({"objects": [{"id": 1, "name": "Splash", "components": [
            {"type": "ParticleEffect", "id": 2, "fields": {"looping": true}}]}]})");
        level->MixingWaterEffect = effect;
        level->MixingDoughEffect = effect;
    }
};

TEST_F(MixingEffectsTest, StirringWaterMakesOneEffectASecondThatLivesTwoSeconds) {
    std::vector<Ref<SceneObject>> seen;
    std::vector<double> bornAt;
    // Stirring every frame for 3.5 s.
    for (int frame = 0; frame < 210; ++frame) {
        level->CreateMixingWaterEffect({0, 0, 0});
        for (const Ref<SceneObject>& clone : level->effectsClones) {
            // The level's list changes as effects come and go, so each clone is noted the first
            // time it appears, together with its birth time.
            if (std::find(seen.begin(), seen.end(), clone) == seen.end()) {
                seen.push_back(clone);
                bornAt.push_back(Time::TimeSinceStart());
            }
        }
        world.RunFrame(1.0f / 60);
        // A Ref turns false once its object is destroyed, so the age checks run only while the
        // first effect exists.
        if (!seen.empty() && seen[0]) {
            const double age = Time::TimeSinceStart() - bornAt[0];
            ParticleEffect* p = seen[0]->GetComponent<ParticleEffect>();
            // Ages from 0.95 to 1.05 are left unchecked, because the stop falls on a frame near
            // one second and not exactly on it.
            if (age < 0.95) {
                EXPECT_TRUE(p->IsPlaying()) << age;
            } else if (age > 1.05) {
                EXPECT_FALSE(p->IsPlaying()) << age;
            }
            // Reached only while the effect is alive, so it fails if the effect outlasts its two
            // seconds.
            EXPECT_LT(age, 2.05);
        }
    }
    ASSERT_EQ(seen.size(), 4u);  // at 0, 1, 2 and 3 s
    for (size_t i = 1; i < bornAt.size(); ++i) EXPECT_NEAR(bornAt[i] - bornAt[i - 1], 1.0, 0.05);
    // By 3.5 s the first effect, born at 0, must be gone.
    EXPECT_FALSE(seen[0]);
}

TEST_F(MixingEffectsTest, WaterAndDoughEffectsShareTheOnePerSecondLimit) {
    level->CreateMixingWaterEffect({0, 0, 0});
    // No frame runs between the two calls, so no time has passed and the second is refused.
    level->CreateMixingDoughEffect({0, 0, 0});
    EXPECT_EQ(level->effectsClones.size(), 1u);
}

TEST_F(MixingEffectsTest, WithoutATemplateNothingIsSpawned) {
    level->MixingWaterEffect.reset();
    level->CreateMixingWaterEffect({0, 0, 0});
    // The frames give anything the first call might have started a chance to run before the second
    // call.
    Frames(2);
    level->CreateMixingWaterEffect({0, 0, 0});
    EXPECT_TRUE(level->effectsClones.empty());
}

TEST_F(MixingEffectsTest, MixingReadyActsOnceAndClearsTheEffects) {
    mixingControl->startMixerPosition = {0, 0, 0};
    level->CreateMixingDoughEffect({0, 0, 0});
    // The level drops its list when mixing ends, so the test keeps its own reference to see the
    // object go.
    Ref<SceneObject> effect = level->effectsClones[0];
    level->OnMixingReady();
    EXPECT_TRUE(level->IsMixingReady());
    EXPECT_FALSE(flour->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(water->GetSceneObject().ActiveSelf());
    // The flour and water are hidden now, so the filling is hung under the ready dough, the body
    // that remains.
    EXPECT_EQ(container->GetTransform().Parent(), &ready->GetTransform());
    EXPECT_FALSE(Shown(mixingControl));
    // The effect is checked after a frame, which gives its destruction time to take effect.
    Frames(1);
    EXPECT_FALSE(effect);
    // The mixer is already home: the control's return ends at once and the mixer flies away.
    EXPECT_TRUE(mixerStage->IsTriggerSet("Return"));

    // Show both again, so that a second run of the ending would be seen to hide them.
    flour->GetSceneObject().SetActive(true);
    mixingControl->GetSceneObject().SetActive(true);
    level->OnMixingReady();
    EXPECT_TRUE(flour->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(Shown(mixingControl));
}

}  // namespace
}  // namespace knead::test
