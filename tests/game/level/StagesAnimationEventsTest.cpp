// The receiver of the stage clips' events: the mixer's flight in shows the mixing control and
// spins the beaters, its flight back after mixing (the same event) leaves the control hidden,
// and the flour box's flight back changes nothing.
#include <gtest/gtest.h>

#include "engine/scene/World.h"
#include "game/level/LevelStagesFixture.h"
#include "game/level/StagesAnimationEventsManager.h"
#include "game/props/Mixer.h"

namespace knead::test {
namespace {

class StagesAnimationEventsTest : public LevelStagesFixture {
protected:
    void SetUp() override {
        LevelStagesFixture::SetUp();
        events = world.CreateObject("Events")->AddComponent<StagesAnimationEventsManager>();
        SceneObject* head = world.CreateObject("MixerHead");
        mixer = head->AddComponent<Mixer>();
        SceneObject* beater = world.CreateObject("Beater", &head->GetTransform());
        rotator = beater->AddComponent<MixerRotator>();
        mixer->rotators.push_back(rotator);
        mixingControl->mixerController = mixer;
        mixingControl->GetSceneObject().SetActive(false);
        Frames(1);  // the mixer's first frame stills its beaters
    }
    StagesAnimationEventsManager* events = nullptr;
    Mixer* mixer = nullptr;
    MixerRotator* rotator = nullptr;
};

TEST_F(StagesAnimationEventsTest, TheMixerArrivingShowsTheControlAndSpinsTheBeaters) {
    ASSERT_FALSE(rotator->IsEnabled());
    events->OnMixerEndFlyToBowl();
    EXPECT_TRUE(Shown(mixingControl));
    EXPECT_TRUE(rotator->IsEnabled());
}

TEST_F(StagesAnimationEventsTest, TheMixerFlyingBackAfterMixingLeavesTheControlHidden) {
    level->OnMixingReady();
    ASSERT_TRUE(level->IsMixingReady());
    EXPECT_FALSE(Shown(mixingControl));
    events->OnMixerEndFlyToBowl();
    EXPECT_FALSE(Shown(mixingControl));
    EXPECT_FALSE(rotator->IsEnabled());
}

TEST_F(StagesAnimationEventsTest, TheFlourBoxFlyingBackChangesNothing) {
    createDough->speed = 1;
    events->OnEndFlyFlourBoxToBack();
    EXPECT_FALSE(Shown(flourControl));
    EXPECT_EQ(createDough->speed, 1);
    EXPECT_FALSE(createDough->IsTriggerSet("RiseFlour"));
    EXPECT_FALSE(level->isRiseFlourReady);
}

TEST_F(StagesAnimationEventsTest, ArrivalEventsReachTheLevel) {
    events->OnEndFlyFlourBoxToBowl();
    EXPECT_TRUE(Shown(flourControl));
    events->OnRiseFlourReady();
    EXPECT_TRUE(level->isRiseFlourReady);
    EXPECT_FALSE(Shown(flourControl));
    events->OnEndFlyJugToBowl();
    EXPECT_TRUE(Shown(waterControl));
    events->OnRiseWaterReady();
    EXPECT_TRUE(level->IsRiseWaterReady());
    EXPECT_FALSE(Shown(waterControl));
}

}  // namespace
}  // namespace knead::test
