// The stages of a level as the bot names them, read from the game's state, and the registry of
// per-stage steps: each stage's file registers what the bot does while that stage is on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "game/bot/BotStrategy.h"

namespace knead {

class BotInput;
class World;

// Stage names, in the order a level passes them.
namespace botstage {
inline constexpr const char* kLoading = "loading";
inline constexpr const char* kStart = "start";
inline constexpr const char* kFlourChoice = "flour choice";
inline constexpr const char* kFlour = "flour";
inline constexpr const char* kWater = "water";
inline constexpr const char* kFillingChoice = "filling choice";
inline constexpr const char* kMixing = "mixing";
inline constexpr const char* kModeling = "modeling";
inline constexpr const char* kBaking = "baking";
inline constexpr const char* kSlicing = "slicing";
inline constexpr const char* kResult = "result";
}  // namespace botstage

// The stage the current level is in, from the level's flags and the windows shown.
const char* CurrentBotStage(World& world);

// What the bot learned about one level; printed as one JSON line when the level ends.
struct BotLevelReport {
    int level = 0;
    std::string shape, orderFlour, orderFilling;
    std::string pickFlour, pickFilling;
    std::string bake;  // "raw", "right", "burnt"; empty until the baking step reports it
    int stars = -1, reward = -1;
    int coins = -1;
    int64_t frames = 0;
    std::string stage;  // the last stage reached
    bool complete = false;
    // Frames and game seconds spent in each stage, in the order the stages came: in a window or
    // a browser, where a frame's time is the time it took, seconds / frames is the stage's mean
    // frame time; headless runs step a fixed time.
    struct StageTime {
        std::string stage;
        int64_t frames = 0;
        double seconds = 0;
    };
    std::vector<StageTime> stageTimes;
};

// Handed to a stage's step every frame while its stage is on and no gesture is in flight.
struct BotContext {
    World& world;
    BotInput& input;
    RandomStream& rng;
    BotStrategy strategy;
    BotLevelReport& report;
    double now;           // game seconds since the start of the run
    double stageSeconds;  // game seconds since this stage began
    // How long to let a new stage settle before acting (drawn once per stage: varied for the
    // random player, half a second for the others).
    float settleSeconds;
    bool progressed = false;

    // The step saw the game move on inside its stage (a bar filling): the watchdog restarts.
    void Progress() { progressed = true; }
};

using BotStep = void (*)(BotContext&);

// One step per stage name; a second registration for the same stage replaces the first.
void RegisterBotStep(const char* stage, BotStep step);
// Null when no file registered a step for the stage (the bot then only waits).
BotStep FindBotStep(const std::string& stage);

}  // namespace knead

#define KNEAD_BOT_CONCAT_(a, b) a##b
#define KNEAD_BOT_CONCAT(a, b) KNEAD_BOT_CONCAT_(a, b)
// In a stage's .cpp: KNEAD_BOT_STEP(botstage::kFlourChoice, PickFlour);
#define KNEAD_BOT_STEP(stage, fn) \
    static const bool KNEAD_BOT_CONCAT(knead_bot_step_, __LINE__) = (::knead::RegisterBotStep(stage, fn), true)
