// The bot on the generated gameplay scene from the loader to the end of mixing: every strategy
// pours the flour and water, ends the colour phase and mixes the dough, each stage flag turns
// true once and never back, and the same seed plays the same run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/base/Random.h"
#include "engine/io/PrefStore.h"
#include "engine/scene/World.h"
#include "engine/ui/Screen.h"
#include "game/bot/Bot.h"
#include "game/bot/BotStage.h"
#include "game/level/LevelManager.h"

namespace knead {
namespace {

constexpr float kFrame = 1.0f / 60;

// The frame at which each flag turned true (0: never), and whether one ever went back.
struct Trace {
    int64_t flour = 0, water = 0, colours = 0, mixed = 0;
    int turnedTrue = 0;
    bool wentBack = false;
    std::string picks;
    bool operator==(const Trace& o) const {
        return flour == o.flour && water == o.water && colours == o.colours && mixed == o.mixed && picks == o.picks;
    }
};

class LevelStagesBotTest : public ::testing::TestWithParam<BotStrategy> {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("knead-stages-bot-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        previous = AssetStore::ContentRoot();
        AssetStore::Clear();
        AssetStore::SetContentRoot(KNEAD_TEST_CONTENT_DIR);
        Screen::SetSize(1080, 1920);
    }
    void TearDown() override {
        AssetStore::Clear();
        AssetStore::SetContentRoot(previous);
        std::filesystem::remove_all(dir);
    }

    // Plays from the loader until mixing is over (or 90 s of game time).
    Trace Play(BotStrategy strategy, uint64_t seed) {
        Prefs::Open((dir / ("prefs-" + std::to_string(runs++) + ".json")).string());
        Random::Seed(seed);
        Trace t;
        {
            World world;
            EXPECT_TRUE(world.LoadSceneNow("Loader"));
            Bot bot(Bot::Config{strategy, 1, seed});
            bot.SetOutput([](const std::string&) {});
            bool last[4] = {false, false, false, false};
            int64_t* at[4] = {&t.flour, &t.water, &t.colours, &t.mixed};
            // A little past the end of mixing, so a flag that went back would show.
            int64_t stopAt = 90 * 60;
            for (int64_t frame = 1; frame <= stopAt; ++frame) {
                world.RunFrame(kFrame);
                bot.AfterFrame(world, frame);
                LevelManager* level = LevelManager::Instance();
                if (!level) continue;
                const bool now[4] = {level->isRiseFlourReady, level->isRiseWaterReady, level->IsMixingColorsReady(),
                                     level->IsMixingReady()};
                for (int i = 0; i < 4; ++i) {
                    if (now[i] && !last[i]) {
                        *at[i] = frame;
                        ++t.turnedTrue;
                    }
                    if (!now[i] && last[i]) t.wentBack = true;
                    last[i] = now[i];
                }
                if (t.mixed && stopAt > t.mixed + 30) stopAt = t.mixed + 30;
            }
            t.picks = bot.Report().pickFlour + "/" + bot.Report().pickFilling;
        }
        Prefs::Close();
        return t;
    }

    std::filesystem::path dir;
    std::string previous;
    int runs = 0;
};

TEST_P(LevelStagesBotTest, PlaysToTheEndOfMixingWithEachFlagTurningOnce) {
    const Trace t = Play(GetParam(), 11);
    ASSERT_GT(t.flour, 0);
    ASSERT_GT(t.water, t.flour);
    ASSERT_GT(t.colours, t.water);
    ASSERT_GT(t.mixed, t.colours);
    EXPECT_EQ(t.turnedTrue, 4);
    EXPECT_FALSE(t.wentBack);
    // Both picks were made: "flour/filling".
    const size_t slash = t.picks.find('/');
    EXPECT_GT(slash, 0u);
    EXPECT_LT(slash + 1, t.picks.size());
}

TEST_P(LevelStagesBotTest, TheSameSeedPlaysTheSameRun) {
    const Trace a = Play(GetParam(), 5);
    const Trace b = Play(GetParam(), 5);
    EXPECT_GT(a.mixed, 0);
    EXPECT_TRUE(a == b) << a.flour << " " << a.water << " " << a.colours << " " << a.mixed << " " << a.picks << " vs "
                        << b.flour << " " << b.water << " " << b.colours << " " << b.mixed << " " << b.picks;
}

INSTANTIATE_TEST_SUITE_P(Strategies, LevelStagesBotTest,
                         ::testing::Values(BotStrategy::Perfect, BotStrategy::Wrong, BotStrategy::Random),
                         [](const ::testing::TestParamInfo<BotStrategy>& i) { return std::string(BotStrategyName(i.param)); });

}  // namespace
}  // namespace knead
