// A level of the real generated game played by the bot up to a stage, for tests that look at
// (or listen to) that moment: the Loader scene loads MAIN, the bot plays with a fixed seed and
// time step, and the test gets the world to measure, then steps on frame by frame.
//
//   SdlFrontEnd frontEnd;  // optional: open it first when the test draws (VisibilityProbe)
//   std::string why;
//   if (!VisibilityProbe::OpenOffscreen(frontEnd, 1080, 1920, why)) GTEST_SKIP() << why;
//   test::LevelAtStage level;
//   ASSERT_TRUE(level.PlayTo(botstage::kBaking, 1.0)) << level.Stage();
//   Visibility dough = VisibilityProbe(frontEnd).Measure(level.GetWorld(), "...");
//
// Header only: tests/support is compiled into every test executable, and only the game's tests
// link the game. The save record is a fresh one in a temporary folder unless Config gives one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/app/AppInfo.h"
#include "engine/assets/Asset.h"
#include "engine/base/Random.h"
#include "engine/io/PrefStore.h"
#include "engine/scene/World.h"
#include "engine/ui/Screen.h"
#include "game/bot/Bot.h"
#include "game/bot/BotStage.h"
#include "tests/support/TempDir.h"

namespace knead::test {

class LevelAtStage {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    struct Config {
        BotStrategy strategy = BotStrategy::Perfect;
        uint64_t seed = 5;
        // The screen the UI is laid out for; 0 keeps the size an open front end has set.
        int screenWidth = 1080, screenHeight = 1920;
        // The save record's JSON text ("PlayerData" of prefs.json, docs/prefs.md), e.g. with a
        // bought knife in use; empty: a first launch.
        std::string playerData;
        // Game seconds PlayTo and PlayUntil give up after.
        double maxSeconds = 240;
    };

    // A save record with these items bought and in use (item 0 of each shop is always owned),
    // past the first level so its helpers stay away, and no coins.
    static std::string PlayerDataWith(int knife, int bowl = 0, int room = 0, int lastCompletedLevel = 1) {
        auto record = [](int item) {
            std::string owned = item > 0 ? "0," + std::to_string(item) : "0";
            return "{\"currentItem\":" + std::to_string(item) + ",\"purchasedIndexes\":[" + owned + "]}";
        };
        return "{\"key\":\"PlayerData\",\"lastCompletedLevel\":" + std::to_string(lastCompletedLevel) +
               ",\"money\":0,\"soundON\":true,\"vibrationON\":true,\"pd_knifes\":" + record(knife) +
               ",\"pd_bowls\":" + record(bowl) + ",\"pd_rooms\":" + record(room) + "}";
    }

    LevelAtStage() : LevelAtStage(Config{}) {}
    explicit LevelAtStage(const Config& config) : config_(config), dir_("knead-level-at-stage") {
        previousRoot_ = AssetStore::ContentRoot();
        AssetStore::Clear();
        AssetStore::SetContentRoot(KNEAD_TEST_CONTENT_DIR);
        if (config.screenWidth > 0 && config.screenHeight > 0) Screen::SetSize(config.screenWidth, config.screenHeight);
        Prefs::Open(dir_.File("prefs.json"));
        if (!config.playerData.empty()) {
            Prefs::SetString("PlayerData", config.playerData);
            // A store from this version: the first launch after an update starts a new record.
            Prefs::SetString("app_version", AppVersion());
        }
        Random::Seed(config.seed);
        world_ = std::make_unique<World>();
        loaded_ = world_->LoadSceneNow("Loader");
        bot_ = std::make_unique<Bot>(Bot::Config{config.strategy, 1, config.seed});
        bot_->SetOutput([](const std::string&) {});
    }
    ~LevelAtStage() {
        bot_.reset();
        world_.reset();
        Prefs::Close();
        AssetStore::Clear();
        AssetStore::SetContentRoot(previousRoot_);
    }
    LevelAtStage(const LevelAtStage&) = delete;
    LevelAtStage& operator=(const LevelAtStage&) = delete;

    // One frame as the headless game runs it: the world's frame, then the bot.
    void Step() {
        world_->RunFrame(kFrame);
        ++frame_;
        const std::string stage = Stage();
        if (stage != stage_) {
            stage_ = stage;
            stageSince_ = Seconds();
        }
        bot_->AfterFrame(*world_, frame_);
    }

    // Plays until `done` holds after a frame; false when the bot's run ended (or got stuck) or
    // Config::maxSeconds of game time passed first.
    bool PlayUntil(const std::function<bool(World&)>& done) {
        if (!loaded_) return false;
        while (Seconds() < config_.maxSeconds && !bot_->Done()) {
            Step();
            if (done(*world_)) return true;
        }
        return false;
    }
    // Plays until the bot's stage (botstage::k…) has been on for `seconds` of game time.
    bool PlayTo(const std::string& stage, double seconds = 0) {
        return PlayUntil([&](World&) { return stage_ == stage && StageSeconds() >= seconds; });
    }

    World& GetWorld() { return *world_; }
    Bot& GetBot() { return *bot_; }
    bool Loaded() const { return loaded_; }
    // The stage as the bot names it, read from the game now.
    std::string Stage() { return CurrentBotStage(*world_); }
    int64_t Frame() const { return frame_; }
    double Seconds() const { return static_cast<double>(frame_) * kFrame; }
    // Game seconds since the current stage began.
    double StageSeconds() const { return Seconds() - stageSince_; }

private:
    Config config_;
    TempDir dir_;
    std::string previousRoot_;
    std::unique_ptr<World> world_;
    std::unique_ptr<Bot> bot_;
    bool loaded_ = false;
    int64_t frame_ = 0;
    std::string stage_;
    double stageSince_ = 0;
};

}  // namespace knead::test
