// The automated player: plays levels through pointer events only, reports each level as one
// JSON line and the run as a summary, and gives up when the game stops making progress.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Random.h"
#include "engine/scene/Object.h"
#include "game/bot/BotInput.h"
#include "game/bot/BotStage.h"
#include "game/bot/BotStrategy.h"

namespace knead {

class LevelManager;
class World;

class Bot {
public:
    struct Config {
        BotStrategy strategy = BotStrategy::Perfect;
        int levels = 0;  // stop after this many finished levels; 0 = no limit
        uint64_t seed = 1;
    };

    // Game seconds without progress after which the run counts as stuck (not for monkey).
    static constexpr double kWatchdogSeconds = 60.0;
    // Exit status of a run that got stuck.
    static constexpr int kStuckExitCode = 3;

    explicit Bot(const Config& config);

    // Called after every frame: looks at the game, queues and feeds the next touches.
    void AfterFrame(World& world, int64_t frame);
    // True once the run should end (the levels are done or it is stuck); the bot has asked
    // the app to quit by then.
    bool Done() const { return done_; }
    bool Stuck() const { return stuck_; }
    // 0, or kStuckExitCode.
    int ExitCode() const { return stuck_ ? kStuckExitCode : 0; }
    // Prints the level still under way (if it started) and the summary; call once at the end.
    // `end` says why the run ended when the bot did not end it ("seconds", "frames", "quit").
    void Finish(int64_t frames, const std::string& end);

    // Where printed lines go (stdout by default; tests collect them).
    void SetOutput(std::function<void(const std::string&)> out) { out_ = std::move(out); }
    // Saves a screenshot when a window exists; returns the file written, or empty.
    void SetScreenshotSaver(std::function<std::string()> saver) { screenshot_ = std::move(saver); }

    const std::string& Stage() const { return stage_; }
    int LevelsFinished() const { return levelsFinished_; }
    const BotLevelReport& Report() const { return report_; }

private:
    void StartLevel(LevelManager* level, int64_t frame);
    void EndLevel(int64_t frame);
    void ReadLevel(LevelManager* level);
    void Monkey(World& world);
    void Print(const std::string& line);
    // Counts the frames and seconds since the timed stage began into the level's report.
    void AddStageTime(int64_t frame, double now);

    Config config_;
    RandomStream rng_;
    BotInput input_;
    BotLevelReport report_;
    Ref<LevelManager> level_;
    bool levelStarted_ = false;
    int64_t levelStartFrame_ = 0;
    int completedAtStart_ = 0;
    int levelsFinished_ = 0;
    int levelCount_ = 0;
    std::string stage_;
    std::string lastStage_ = botstage::kLoading;
    double stageStart_ = 0;
    std::string timedStage_;  // the stage whose frames are being counted
    int64_t timedFrame_ = 0;
    double timedSince_ = 0;
    double lastNow_ = 0;  // game time at the last frame seen, for the summary
    float settle_ = 0.5f;
    double lastProgress_ = 0;
    bool done_ = false;
    bool stuck_ = false;
    bool finished_ = false;
    std::string endReason_;
    std::function<void(const std::string&)> out_;
    std::function<std::string()> screenshot_;
};

}  // namespace knead
