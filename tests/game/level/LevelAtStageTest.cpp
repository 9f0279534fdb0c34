// The tests' helper that plays the real level to a stage (tests/support/LevelAtStage.h): each
// stage comes in the bot's order and is held where asked, the same seed gives the same frames,
// and a given save record is the one the game plays with.
#include "tests/support/LevelAtStage.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/core/GameManager.h"

namespace knead {
namespace {

TEST(LevelAtStage, ReachesEachStageInTurnAndTheSameSeedTheSameFrame) {
    const std::vector<const char*> stages = {botstage::kFlour,   botstage::kWater,  botstage::kMixing,
                                             botstage::kModeling, botstage::kBaking, botstage::kSlicing,
                                             botstage::kResult};
    std::vector<int64_t> first;
    for (int run = 0; run < 2; ++run) {
        test::LevelAtStage level;
        ASSERT_TRUE(level.Loaded());
        std::vector<int64_t> frames;
        for (const char* stage : stages) {
            ASSERT_TRUE(level.PlayTo(stage, 0.5)) << stage << ": stuck in " << level.Stage();
            EXPECT_EQ(level.Stage(), stage);
            EXPECT_GE(level.StageSeconds(), 0.5);
            EXPECT_LT(level.StageSeconds(), 0.5 + 1.5 * test::LevelAtStage::kFrame);
            if (!frames.empty()) {
                EXPECT_GT(level.Frame(), frames.back()) << stage;
            }
            frames.push_back(level.Frame());
        }
        if (run == 0) first = frames;
        else EXPECT_EQ(frames, first);
    }
}

TEST(LevelAtStage, PlaysWithTheSaveRecordItIsGiven) {
    test::LevelAtStage::Config config;
    config.playerData = test::LevelAtStage::PlayerDataWith(3, 2);
    test::LevelAtStage level(config);
    ASSERT_TRUE(level.PlayTo(botstage::kStart));
    GameManager* game = GameManager::Instance();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->playerData.pd_knifes.currentItem, 3);
    EXPECT_TRUE(game->playerData.pd_knifes.IsPurchased(3));
    EXPECT_EQ(game->playerData.pd_bowls.currentItem, 2);
    EXPECT_EQ(game->playerData.pd_rooms.currentItem, 0);
    EXPECT_EQ(game->playerData.lastCompletedLevel, 1);
}

}  // namespace
}  // namespace knead
