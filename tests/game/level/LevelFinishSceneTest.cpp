// Stages 4 to 6 and the result in the generated "MAIN": the bot kneads, bakes, slices and claims
// or declines; the level is booked with its stars and coins and the next level loads. Mixing is
// ended by hand here when it has not ended by itself, so that this test looks at the later
// stages only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/base/Json.h"
#include "engine/base/Random.h"
#include "engine/io/PrefStore.h"
#include "engine/scene/World.h"
#include "engine/ui/Screen.h"
#include "game/bot/Bot.h"
#include "game/bot/BotStage.h"
#include "game/core/GameManager.h"
#include "game/level/LevelManager.h"
#include "tests/game/level/LevelFinishPlay.h"

namespace knead {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class LevelFinishSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("knead-finish-scene-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Prefs::Open((dir / "prefs.json").string());
        previous = AssetStore::ContentRoot();
        AssetStore::Clear();
        AssetStore::SetContentRoot(KNEAD_TEST_CONTENT_DIR);
        Screen::SetSize(1080, 1920);
        Random::Seed(1);
    }
    void TearDown() override {
        AssetStore::Clear();
        AssetStore::SetContentRoot(previous);
        Prefs::Close();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::string previous;
};

struct PlayCase {
    BotStrategy strategy;
    const char* bake;
    int stars, reward, coins;
};

class LevelFinishScenePlay : public LevelFinishSceneTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(LevelFinishScenePlay, FromTheModelingBoardToTheNextLevel) {
    const PlayCase& c = GetParam();
    World world;
    ASSERT_TRUE(world.LoadSceneNow("Loader"));
    std::vector<std::string> lines;
    // Two levels in a row: the second is a fresh load of MAIN after the first one's button.
    Bot bot(Bot::Config{c.strategy, 2, 3});
    bot.SetOutput([&lines](const std::string& line) { lines.push_back(line); });
    int64_t frame = 0;
    MixingFallback mixing;
    while (!bot.Done() && frame < 60 * 480) {
        world.RunFrame(kFrame);
        bot.AfterFrame(world, ++frame);
        mixing.AfterFrame(world, frame * kFrame);
    }
    bot.Finish(frame, "frames");
    ASSERT_TRUE(bot.Done()) << (lines.empty() ? "" : lines.front());
    ASSERT_FALSE(bot.Stuck()) << (lines.empty() ? "" : lines.front());
    ASSERT_GE(lines.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        Json report = Json::parse(lines[i]);
        EXPECT_EQ(report["level"], i + 1);
        EXPECT_EQ(report["complete"], true);
        EXPECT_EQ(report["bake"], c.bake);
        EXPECT_EQ(report["stars"], c.stars);
        EXPECT_EQ(report["reward"], c.reward);
        // The line is written when the level is booked, before the claim's extra coins.
        EXPECT_EQ(report["coins"], c.coins * i + c.reward);
        // Each frame of the level is counted in the stage it was in, the stages in the order
        // they were played, each once; headless frames step a fixed time.
        std::vector<std::string> order;
        int64_t counted = 0;
        for (const Json& s : report["stages"]) {
            order.push_back(s["stage"].get<std::string>());
            EXPECT_GT(s["frames"].get<int64_t>(), 0) << order.back();
            EXPECT_NEAR(s["seconds"].get<double>(), s["frames"].get<double>() * kFrame, 0.002) << order.back();
            counted += s["frames"].get<int64_t>();
        }
        const std::vector<std::string> played = {"start", "flour choice", "flour", "water", "filling choice",
                                                 "mixing", "modeling", "baking", "slicing", "result"};
        EXPECT_EQ(order, played);
        EXPECT_EQ(counted, report["frames"].get<int64_t>());
    }
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_EQ(GameManager::Instance()->playerData.money, 2 * c.coins);
    EXPECT_EQ(GameManager::Instance()->playerData.lastCompletedLevel, 2);
}

// The random player's seeded kneading, bake, cuts and choice still finish the level; what it
// earns follows its own score and choice.
TEST_F(LevelFinishSceneTest, TheRandomPlayerFinishesTooWithWhatItsScoreGives) {
    for (uint64_t seed : {4u, 9u}) {
        SCOPED_TRACE(seed);
        TearDown();
        SetUp();
        World world;
        ASSERT_TRUE(world.LoadSceneNow("Loader"));
        std::vector<std::string> lines;
        Bot bot(Bot::Config{BotStrategy::Random, 1, seed});
        bot.SetOutput([&lines](const std::string& line) { lines.push_back(line); });
        int64_t frame = 0;
        MixingFallback mixing;
        while (!bot.Done() && frame < 60 * 300) {
            world.RunFrame(kFrame);
            bot.AfterFrame(world, ++frame);
            mixing.AfterFrame(world, frame * kFrame);
        }
        bot.Finish(frame, "frames");
        ASSERT_FALSE(bot.Stuck()) << (lines.empty() ? "" : lines.front());
        Json report = Json::parse(lines.front());
        ASSERT_EQ(report["complete"], true) << lines.front();
        const int reward = report["reward"].get<int>();
        const int stars = report["stars"].get<int>();
        EXPECT_GE(stars, 1);
        EXPECT_LE(stars, 3);
        EXPECT_EQ(reward % 25, 0);
        const int coins = GameManager::Instance()->playerData.money;
        EXPECT_TRUE(coins == reward || coins == 5 * reward) << coins << " for " << reward;
    }
}

// The perfect player claims five times the full reward; the wrong one bakes raw, scores nothing
// right and leaves with the base reward; level after level.
INSTANTIATE_TEST_SUITE_P(Bots, LevelFinishScenePlay,
                         ::testing::Values(PlayCase{BotStrategy::Perfect, "right", 3, 100, 500},
                                           PlayCase{BotStrategy::Wrong, "raw", 1, 25, 25}));

}  // namespace
}  // namespace knead
