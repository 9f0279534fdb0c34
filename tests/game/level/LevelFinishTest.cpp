// The end of the level: the score and the pay, the slices' kinematic timers and the knife's
// move to its final place, which the result window does not wait for.
#include <gtest/gtest.h>

#include "engine/physics/RigidBody.h"
#include "tests/game/level/LevelFinishFixture.h"

namespace knead::test {
namespace {

struct ScoreCase {
    bool flour, filling, baked;
    int maxReward, reward, stars;
};

class LevelFinishScoreTest : public LevelFinishFixture,
                             public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(LevelFinishScoreTest, ScoredPaidBookedAndShown) {
    const ScoreCase& c = GetParam();
    loader->maxReward = c.maxReward;
    level->playerResultOrder.flour = c.flour ? flours[0] : flours[1];
    level->playerResultOrder.filling = c.filling ? fillings[0] : fillings[1];
    baking->resultRight = c.baked;
    level->OnSlicingDone();
    Steps(39);
    EXPECT_FALSE(window->GetSceneObject().ActiveSelf());  // not before 0.8 s
    Steps(2);
    ASSERT_TRUE(window->GetSceneObject().ActiveSelf());
    EXPECT_EQ(gm->playerData.money, c.reward);
    EXPECT_EQ(StoredMoney(), c.reward);
    EXPECT_EQ(gm->playerData.lastCompletedLevel, 1);
    EXPECT_EQ(StarsShown(), c.stars);
    EXPECT_EQ(window->rewardTMP->text, std::to_string(c.reward));
    EXPECT_EQ(window->currentReward, c.reward);
    EXPECT_EQ(window->flourCell->checkMark_Right->ActiveSelf(), c.flour);
    EXPECT_EQ(window->fillingCell->checkMark_Wrong->ActiveSelf(), !c.filling);
    // The cells show the customer's pictures, not the player's picks.
    EXPECT_EQ(window->flourCell->iconItem->sprite, flours[0]->mainData->Icon);
    EXPECT_EQ(window->fillingCell->iconItem->sprite, fillings[0]->mainData->Icon);
}

INSTANTIATE_TEST_SUITE_P(
    Rewards, LevelFinishScoreTest,
    ::testing::Values(ScoreCase{false, false, false, 100, 25, 1}, ScoreCase{true, false, false, 100, 50, 1},
                      ScoreCase{true, false, true, 100, 75, 2}, ScoreCase{true, true, true, 100, 100, 3},
                      ScoreCase{false, false, false, 30, 7, 1}, ScoreCase{false, true, false, 30, 15, 1},
                      ScoreCase{false, true, true, 30, 22, 2}, ScoreCase{true, true, true, 30, 30, 3}));

TEST_F(LevelFinishFixture, WithoutALoaderTheResultIsNeitherPaidNorShown) {
    loader->GetSceneObject().SetActive(false);
    world->Destroy(&loader->GetSceneObject());
    Steps(1);
    ASSERT_EQ(ScenesLoader::Instance(), nullptr);
    level->OnSlicingDone();
    Steps(60);
    EXPECT_FALSE(window->GetSceneObject().ActiveSelf());
    EXPECT_EQ(gm->playerData.money, 0);
}

// A slice cut 3 s before slicing ends lies still where it fell; one cut 1 s before is left to
// the loaf's own physics switches.
TEST_F(LevelFinishFixture, SlicesTurnKinematicTwoSecondsAfterTheirCutUnlessSlicingIsOver) {
    auto body = [&](const char* name) {
        RigidBody* b = world->CreateObject(name)->AddComponent<RigidBody>();
        b->SetUseGravity(false);
        return b;
    };
    RigidBody* early = body("Early");
    RigidBody* late = body("Late");
    level->StartRoutine(level->TurnPieceKinematic(early));
    Steps(99);
    EXPECT_FALSE(early->IsKinematic());
    Steps(2);
    EXPECT_TRUE(early->IsKinematic());
    level->StartRoutine(level->TurnPieceKinematic(late));
    Steps(49);
    level->OnSlicingDone();
    Steps(110);
    EXPECT_FALSE(late->IsKinematic());
}

TEST_F(LevelFinishFixture, TheResultOpensBeforeAFarKnifeArrives) {
    SceneObject* knife = world->CreateObject("Knife");
    knife->GetTransform().SetPosition({2.0f, 1.0f, 0});
    SceneObject* target = world->CreateObject("KnifeFinal");
    target->GetTransform().SetPosition({0, 1.0f, 0});
    target->GetTransform().SetRotation(Euler(0, 30, 0));
    level->knifeContainer = &knife->GetTransform();
    level->finalPointForKnife = &target->GetTransform();
    level->OnSlicingDone();
    ASSERT_TRUE(RunUntilShown());
    // 2 units a second: the knife still has about 0.4 of its 2 units to go.
    EXPECT_GT(Distance(knife->GetTransform().Position(), target->GetTransform().Position()), 0.3f);
    Steps(30);
    EXPECT_LE(Distance(knife->GetTransform().Position(), target->GetTransform().Position()), 0.001f);
    EXPECT_LE(Angle(knife->GetTransform().Rotation(), target->GetTransform().Rotation()), 2.0f);
    // The routine has ended: a target that moves now is not followed.
    target->GetTransform().SetPosition({0, 2.0f, 0});
    Steps(5);
    EXPECT_EQ(knife->GetTransform().Position(), Vec3(0, 1.0f, 0));
}

TEST_F(LevelFinishFixture, TheKnifeEndsWithinTwoDegreesWithoutTurningFurther) {
    SceneObject* knife = world->CreateObject("Knife");
    SceneObject* target = world->CreateObject("KnifeFinal");
    target->GetTransform().SetRotation(Euler(0, 1.5f, 0));
    target->GetTransform().SetPosition({0, 0, 0.0005f});
    level->knifeContainer = &knife->GetTransform();
    level->finalPointForKnife = &target->GetTransform();
    level->OnSlicingDone();
    Steps(3);
    // Close enough on both counts from the start: the first round already ends the routine.
    EXPECT_EQ(knife->GetTransform().Position(), Vec3::Zero());
    EXPECT_EQ(knife->GetTransform().Rotation(), Quat::Identity());
}

}  // namespace
}  // namespace knead::test
