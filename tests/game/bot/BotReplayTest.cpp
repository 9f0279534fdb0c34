// A bot run recorded with --record replays without the bot to the same level: the bot only
// touches, so its touches alone carry the game the same way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/app/AppRunner.h"
#include "engine/app/CommandLine.h"
#include "engine/ui/Screen.h"
#include "game/bot/Bot.h"
#include "game/level/LevelManager.h"
#include "game/recipes/FillingData.h"
#include "game/recipes/FlourData.h"

using namespace knead;

namespace {

// What the level looks like at the end of a run.
struct LevelState {
    // Recipes are kept as asset paths, so states can be compared after the worlds they came from
    // are gone. An empty path means there was no entry or no main data.
    std::string orderFlour, orderFilling, pickFlour, pickFilling;
    bool flourRisen = false, waterRisen = false, coloursMixed = false;
    int shape = -1;

    bool operator==(const LevelState& o) const {
        return orderFlour == o.orderFlour && orderFilling == o.orderFilling && pickFlour == o.pickFlour &&
               pickFilling == o.pickFilling && flourRisen == o.flourRisen && waterRisen == o.waterRisen &&
               coloursMixed == o.coloursMixed && shape == o.shape;
    }
};

template <class Entry>
std::string PathOf(const std::shared_ptr<Entry>& e) {
    return e && e->mainData ? e->mainData->assetPath : std::string();
}

// Copies the state out of the current level manager. With no level it returns the defaults, so two
// runs that never reached a level would compare equal.
LevelState Look() {
    LevelState s;
    LevelManager* level = LevelManager::Instance();
    if (!level) return s;
    s.orderFlour = PathOf(level->originalOrder.flour);
    s.orderFilling = PathOf(level->originalOrder.filling);
    s.pickFlour = PathOf(level->playerResultOrder.flour);
    s.pickFilling = PathOf(level->playerResultOrder.filling);
    s.flourRisen = level->isRiseFlourReady;
    s.waterRisen = level->isRiseWaterReady;
    s.coloursMixed = level->mixingColorsReady;
    s.shape = static_cast<int>(level->originalOrder.breadShape);
    return s;
}

}  // namespace

TEST(BotReplayTest, ARecordedBotRunReplaysWithoutTheBotToTheSameLevel) {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("knead-botreplay-" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id would bring old saves into the run.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Screen::SetSize(1080, 1920);

    Options options;
    options.headless = true;
    options.seconds = 20;
    options.seed = 4;
    options.contentDir = KNEAD_TEST_CONTENT_DIR;
    options.dataDir = (dir / "bot").string();
    options.recordFile = (dir / "bot.jsonl").string();
    Bot bot(Bot::Config{BotStrategy::Random, 0, 4});
    bot.SetOutput([](const std::string&) {});
    LevelState played;
    ASSERT_EQ(RunApp(options, nullptr,
                     [&](World& world, int64_t frame) {
                         bot.AfterFrame(world, frame);
                         // Overwritten after each frame, so what remains is the state after the
                         // last one, read while the world still exists.
                         played = Look();
                     }),
              0);
    // Without this check, two runs in which nothing was picked would match and prove nothing.
    ASSERT_FALSE(played.pickFlour.empty()) << "the bot picked a flour";

    // Seed, length and content stay the same. The data folder is a new one, so nothing saved by
    // the first run carries over, and recording is switched off so that the replay does not write
    // to the file it reads.
    Options again = options;
    again.dataDir = (dir / "replay").string();
    again.recordFile.clear();
    again.replayFile = (dir / "bot.jsonl").string();
    LevelState replayed;
    ASSERT_EQ(RunApp(again, nullptr, [&](World&, int64_t) { replayed = Look(); }), 0);
    // The message shows only the picks, while the comparison covers eight fields: if the printed
    // picks agree, look at the order, the flags or the shape.
    EXPECT_TRUE(replayed == played) << "picks " << played.pickFlour << " / " << replayed.pickFlour << ", "
                                    << played.pickFilling << " / " << replayed.pickFilling;
    std::filesystem::remove_all(dir);
}
