// A bot run recorded with --record replays without the bot to the same level: the bot only
// touches, so its touches alone carry the game the same way. A run recorded in a window replays
// headless at the same --screen, frame for frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// The perfect bot plays in a window (SDL's offscreen driver) at a phone size other than the
// default, recording; the recording replayed headless with the same --screen must press the
// same buttons in the same frames. At another screen shape the buttons sit elsewhere, which is
// what a headless run laid out at the default size would miss.
class WindowedRecording : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(WindowedRecording, ReplaysHeadlessFrameForFrameAtTheSameSize) {
    const auto [width, height] = GetParam();
    const std::string tag = std::to_string(width) + "x" + std::to_string(height);
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("knead-winreplay-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    ::setenv("KNEAD_SHADOWS", "0", 0);  // the picture is not looked at; llvmpipe is slow enough

    Options options;
    options.headless = false;
    options.seconds = 16;  // start, flour choice, flour, water and the filling choice
    options.seed = 6;
    options.screenWidth = width;
    options.screenHeight = height;
    options.contentDir = KNEAD_TEST_CONTENT_DIR;
    options.dataDir = (dir / "window").string();
    options.recordFile = (dir / "window.jsonl").string();
    Bot bot(Bot::Config{BotStrategy::Perfect, 0, 6});
    bot.SetOutput([](const std::string&) {});
    std::vector<LevelState> played;
    RunSummary summary;
    ASSERT_EQ(RunApp(options, &summary,
                     [&](World& world, int64_t frame) {
                         bot.AfterFrame(world, frame);
                         played.push_back(Look());
                     }),
              0);
    if (!summary.windowed) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "no window could be opened here";
    }
    ASSERT_FALSE(played.empty());
    ASSERT_FALSE(played.back().pickFilling.empty()) << "the bot picked a filling in the window";

    // A new process starts at the default screen size; only --screen may change it.
    Screen::Reset();
    Options again = options;
    again.headless = true;
    again.dataDir = (dir / "headless").string();
    again.recordFile.clear();
    again.replayFile = (dir / "window.jsonl").string();
    std::vector<LevelState> replayed;
    ASSERT_EQ(RunApp(again, nullptr, [&](World&, int64_t) { replayed.push_back(Look()); }), 0);
    EXPECT_EQ(Screen::Width(), width);
    EXPECT_EQ(Screen::Height(), height);
    ASSERT_EQ(replayed.size(), played.size());
    size_t firstDifference = played.size();
    for (size_t i = 0; i < played.size() && firstDifference == played.size(); ++i)
        if (!(played[i] == replayed[i])) firstDifference = i;
    EXPECT_EQ(firstDifference, played.size())
        << "frame " << firstDifference + 1 << ": picks " << played.back().pickFlour << " / "
        << replayed.back().pickFlour << ", " << played.back().pickFilling << " / " << replayed.back().pickFilling;
    Screen::Reset();
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowedRecording,
                         ::testing::Values(std::make_pair(720, 1280), std::make_pair(540, 1200)),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });
