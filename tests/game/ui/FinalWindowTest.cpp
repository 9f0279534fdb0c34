// The result window: stars, reward and cells, the dimming, and the claim and no-thanks ways on.
#include <gtest/gtest.h>

#include "tests/game/level/LevelFinishFixture.h"

namespace knead::test {
namespace {

using FinalWindowTest = LevelFinishFixture;

TEST_F(FinalWindowTest, OpenShowsTheScore) {
    window->Open(true, false, 50, 1);
    EXPECT_TRUE(window->GetSceneObject().ActiveSelf());
    EXPECT_EQ(StarsShown(), 1);
    EXPECT_TRUE(stars[0]->ActiveSelf());
    EXPECT_EQ(window->rewardTMP->text, "50");
    EXPECT_TRUE(window->flourCell->checkMark_Right->ActiveSelf());
    EXPECT_FALSE(window->flourCell->checkMark_Wrong->ActiveSelf());
    EXPECT_FALSE(window->fillingCell->checkMark_Right->ActiveSelf());
    EXPECT_TRUE(window->fillingCell->checkMark_Wrong->ActiveSelf());
    for (int count : {0, 2, 3}) {
        window->Open(true, true, 10, count);
        EXPECT_EQ(StarsShown(), count);
    }
}

TEST_F(FinalWindowTest, TheBackdropDimsToItsCeilingInAboutEightTenthsOfASecond) {
    window->Open(true, true, 100, 3);
    EXPECT_TRUE(backCanvas->ActiveSelf());
    // Reset to clear, then the first physics step's worth added at once.
    EXPECT_FLOAT_EQ(background->color.a, kStep);
    EXPECT_FLOAT_EQ(background->color.r, 0.1f);
    Steps(38);
    EXPECT_LT(background->color.a, 0.8f);
    Steps(3);
    EXPECT_GE(background->color.a, 0.8f - 1e-5f);
    EXPECT_LT(background->color.a, 0.8f + kStep);
    const float reached = background->color.a;
    Steps(10);
    EXPECT_FLOAT_EQ(background->color.a, reached);
}

TEST_F(FinalWindowTest, ClaimPaysFourTimesMoreAndSavesBeforeTheNextLevelLoads) {
    gm->playerData.money = 75;  // Final has paid the base reward already
    window->Open(true, true, 75, 3);
    ASSERT_TRUE(window->claimButton->Click());
    EXPECT_EQ(gm->playerData.money, 375);
    // On disk at the press, while the reload waits for the end of the frame.
    EXPECT_EQ(StoredMoney(), 375);
    EXPECT_TRUE(world->IsSceneLoadPending());
    EXPECT_FALSE(window->claimButton->GetSceneObject().ActiveSelf());
}

// Four times a reward on a balance near the limit stops at the limit: the claim never wraps
// the player's coins round to a negative balance.
TEST_F(FinalWindowTest, ClaimNearTheLimitStopsThere) {
    for (int reward : {100, 2147483647}) {
        gm->playerData.money = 2147483647 - 10;
        window->Open(true, true, reward, 3);
        ASSERT_TRUE(window->claimButton->Click());
        EXPECT_EQ(gm->playerData.money, 2147483647) << reward;
        EXPECT_EQ(StoredMoney(), 2147483647) << reward;
        window->claimButton->GetSceneObject().SetActive(true);
    }
}

TEST_F(FinalWindowTest, NoThanksLeavesWithoutCoinsAndGoesInert) {
    gm->playerData.money = 25;
    window->Open(false, false, 25, 1);
    ASSERT_TRUE(window->noThanksButton->Click());
    EXPECT_EQ(gm->playerData.money, 25);
    EXPECT_TRUE(world->IsSceneLoadPending());
    EXPECT_FALSE(window->noThanksButton->interactable);
    EXPECT_FALSE(window->noThanksButton->Click());
}

TEST_F(FinalWindowTest, WithoutALoaderTheClaimStillPaysButStays) {
    world->Destroy(&loader->GetSceneObject());
    Steps(1);
    window->Open(true, true, 20, 3);
    ASSERT_TRUE(window->claimButton->Click());
    EXPECT_EQ(gm->playerData.money, 80);
    EXPECT_FALSE(world->IsSceneLoadPending());
}

}  // namespace
}  // namespace knead::test
