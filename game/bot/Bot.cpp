// The bot's frame: follow the level, run the current stage's step, feed touches, watch for
// progress, and report.
#include "game/bot/Bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/app/Signals.h"
#include "engine/base/Json.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "game/bot/BotShopper.h"
#include "game/bot/BotView.h"
#include "game/core/GameManager.h"
#include "game/core/ScenesLoader.h"
#include "game/level/LevelManager.h"
#include "game/recipes/FillingData.h"
#include "game/recipes/FlourData.h"

namespace knead {

namespace {

// A catalogue entry by its data asset's file name without the kind ("data/recipes/flour_rye.json"
// reads "rye").
template <class Entry>
std::string EntryName(const std::shared_ptr<Entry>& entry) {
    // An empty result means nothing was chosen and prints as null; "?" means an entry exists but
    // its asset has no path.
    if (!entry || !entry->mainData) return {};
    const std::string& path = entry->mainData->assetPath;
    if (path.empty()) return "?";
    std::string name = std::filesystem::path(path).stem().string();
    for (const char* kind : {"flour_", "filling_"})
        if (name.rfind(kind, 0) == 0 && name.size() > std::string(kind).size()) return name.substr(std::string(kind).size());
    return name;
}

const char* ShapeName(BreadShape shape) {
    switch (shape) {
        case BreadShape::Round: return "round";
        case BreadShape::Square: return "square";
        case BreadShape::Oval: return "oval";
    }
    return "?";
}

Json TextOrNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }
// Negative means not known; zero is a real count and stays a number.
Json NumberOrNull(int value) { return value < 0 ? Json(nullptr) : Json(value); }

int CompletedLevels() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->playerData.lastCompletedLevel : 0;
}

}  // namespace

Bot::Bot(const Config& config) : config_(config), rng_(config.seed ^ 0x6b6e656164626f74ull) {
    out_ = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        // Flushed per line so that a reader on a pipe gets each report as it happens.
        std::fflush(stdout);
    };
}

void Bot::Print(const std::string& line) {
    if (out_) out_(line);
}

void Bot::StartLevel(LevelManager* level, int64_t frame) {
    level_ = level;
    levelStarted_ = true;
    levelStartFrame_ = frame;
    // The baseline for completion: ReadLevel marks the level complete once the player's count
    // rises above it.
    completedAtStart_ = CompletedLevels();
    ++levelCount_;
    report_ = BotLevelReport{};
    ScenesLoader* loader = ScenesLoader::Instance();
    report_.level = loader ? loader->GetCurrentLevel() : levelCount_;
}

void Bot::ReadLevel(LevelManager* level) {
    const Order& order = level->originalOrder;
    if (order.flour || order.filling) {
        report_.shape = ShapeName(order.breadShape);
        report_.orderFlour = EntryName(order.flour);
        report_.orderFilling = EntryName(order.filling);
    }
    report_.pickFlour = EntryName(level->playerResultOrder.flour);
    report_.pickFilling = EntryName(level->playerResultOrder.filling);
    // The coins as the level is booked (its reward paid); the claim's extra coins, counted up
    // on the result window before the next level loads, are not the level's.
    if (!report_.complete)
        if (GameManager* gm = GameManager::Instance()) report_.coins = gm->playerData.money;
    if (CompletedLevels() > completedAtStart_) report_.complete = true;
}

// Adds the span since timedFrame_ to the stage's entry. A stage seen twice shares one entry:
// frames 100 to 160 and then 200 to 230 give 90. Loading is left out, and a span of no frames adds
// nothing.
void Bot::AddStageTime(int64_t frame, double now) {
    if (timedStage_.empty() || timedStage_ == botstage::kLoading || frame <= timedFrame_) return;
    auto& times = report_.stageTimes;
    auto it = std::find_if(times.begin(), times.end(), [&](const auto& t) { return t.stage == timedStage_; });
    if (it == times.end()) it = times.insert(times.end(), BotLevelReport::StageTime{timedStage_, 0, 0});
    it->frames += frame - timedFrame_;
    it->seconds += now - timedSince_;
}

void Bot::EndLevel(int64_t frame) {
    if (!levelStarted_) return;
    AddStageTime(frame, lastNow_);
    timedFrame_ = frame;
    timedSince_ = lastNow_;
    levelStarted_ = false;
    report_.frames = frame - levelStartFrame_;
    if (report_.complete) ++levelsFinished_;
    // The balance now: the claim's coins were added in the frame that loaded the next level.
    if (GameManager* gm = GameManager::Instance()) report_.coins = gm->playerData.money;
    Json line = Json::object();
    line["level"] = report_.level;
    line["order"] = Json{{"shape", TextOrNull(report_.shape)},
                         {"flour", TextOrNull(report_.orderFlour)},
                         {"filling", TextOrNull(report_.orderFilling)}};
    line["picks"] = Json{{"flour", TextOrNull(report_.pickFlour)}, {"filling", TextOrNull(report_.pickFilling)}};
    line["bake"] = TextOrNull(report_.bake);
    line["stars"] = NumberOrNull(report_.stars);
    line["reward"] = NumberOrNull(report_.reward);
    line["coins"] = NumberOrNull(report_.coins);
    line["frames"] = report_.frames;
    line["stage"] = TextOrNull(report_.stage);
    line["complete"] = report_.complete;
    Json stages = Json::array();
    for (const auto& t : report_.stageTimes)
        stages.push_back(Json{{"stage", t.stage}, {"frames", t.frames},
                              {"seconds", std::round(t.seconds * 1000.0) / 1000.0}});
    line["stages"] = stages;
    Print(line.dump());
}

void Bot::AfterFrame(World& world, int64_t frame) {
    if (finished_) return;
    double now = Time::TimeSinceStart();
    lastNow_ = now;

    // A new LevelManager is a new level: every level is a fresh load of the gameplay scene.
    LevelManager* level = LevelManager::Instance();
    // A manager about to be destroyed counts as gone, so its level ends now.
    if (level && level->IsDestroyPending()) level = nullptr;
    // Once the old manager is destroyed level_ also reads null and the two compare equal;
    // levelStarted_ still shows that a level has to be closed.
    if (level != level_.Get() || (!level && levelStarted_)) {
        if (levelStarted_) {
            EndLevel(frame);
            lastProgress_ = now;
        }
        // Tested after EndLevel has updated the count and before StartLevel, so no further level
        // is opened or reported.
        if (config_.levels > 0 && levelsFinished_ >= config_.levels) {
            done_ = true;
            endReason_ = "levels";
            input_.Cancel(world);
            RequestQuit();
            return;
        }
        if (level) StartLevel(level, frame);
        else level_ = nullptr;
    }
    if (level) ReadLevel(level);

    std::string stage = CurrentBotStage(world);
    if (stage != timedStage_) {
        if (levelStarted_) AddStageTime(frame, now);
        timedStage_ = stage;
        timedFrame_ = frame;
        timedSince_ = now;
    }
    if (stage != stage_) {
        stage_ = stage;
        stageStart_ = now;
        lastProgress_ = now;
        // The random strategy draws a new delay for each stage, the others use half a second; the
        // steps receive it with the time spent in the stage.
        settle_ = config_.strategy == BotStrategy::Random ? rng_.Range(0.3f, 1.8f) : 0.5f;
        // Loading doesn't replace the last stage, so the reports name where play actually was.
        if (stage != botstage::kLoading) {
            lastStage_ = stage;
            report_.stage = stage;
        }
    }

    if (config_.strategy == BotStrategy::Monkey) {
        if (!input_.Busy()) Monkey(world);
    } else if (!input_.Busy()) {
        // A stage without a step queues nothing, and the watchdog keeps counting.
        if (BotStep step = FindBotStep(stage_)) {
            // The shopper plays its levels perfectly and shops on the start window.
            BotStrategy play = config_.strategy;
            if (play == BotStrategy::Shopper && stage_ != botstage::kStart) play = BotStrategy::Perfect;
            BotContext ctx{world, input_, rng_, play, report_, now, now - stageStart_, settle_};
            step(ctx);
            // A step that sets progressed restarts the watchdog; otherwise only a stage change or
            // the end of a level does.
            if (ctx.progressed) lastProgress_ = now;
        }
    }
    // Runs after the choice above, so gestures queued in this frame are already there for this
    // update.
    input_.Update(world, now);

    // With the last progress at 100 s, the run is stuck at 160 s.
    if (config_.strategy != BotStrategy::Monkey && now - lastProgress_ >= kWatchdogSeconds) {
        stuck_ = true;
        done_ = true;
        endReason_ = "stuck";
        std::string shot = screenshot_ ? screenshot_() : std::string();
        std::fprintf(stderr, "knead bot: no progress for %.0f s of game time, stuck in stage \"%s\"%s%s\n",
                     kWatchdogSeconds, stage_.c_str(), shot.empty() ? "" : "; screenshot ", shot.c_str());
        input_.Cancel(world);
        RequestQuit();
    }
}

void Bot::Monkey(World& world) {
    (void)world;
    Vec2 size = botview::ScreenSize();
    // One less than the size keeps points on the screen: a width of 1080 gives x up to 1079.
    auto anywhere = [&] { return Vec2{rng_.Range(0.0f, size.x - 1), rng_.Range(0.0f, size.y - 1)}; };
    float kind = rng_.Value();
    // One draw picks the gesture: below 0.6 a tap, below 0.8 a hold, otherwise a drag through
    // three random points. So 0.7 holds.
    if (kind < 0.6f) {
        input_.Tap(anywhere());
    } else if (kind < 0.8f) {
        input_.Hold(anywhere(), rng_.Range(0.1f, 1.5f));
    } else {
        std::vector<Vec2> path = {anywhere(), anywhere(), anywhere()};
        input_.Drag(path, rng_.Range(0.2f, 1.2f));
    }
    // Queued behind the gesture, so the next one is chosen only after both are over.
    input_.Pause(rng_.Range(0.05f, 0.6f));
}

void Bot::Finish(int64_t frames, const std::string& end) {
    if (finished_) return;
    finished_ = true;
    // Comes before the summary is built, since closing a completed level raises levelsFinished_.
    if (levelStarted_) EndLevel(frames);
    // A reason the bot set itself, "levels" or "stuck", wins over the caller's.
    if (endReason_.empty()) endReason_ = end;
    Json summary = Json::object();
    summary["summary"] = true;
    summary["strategy"] = BotStrategyName(config_.strategy);
    summary["levels"] = levelsFinished_;
    summary["stage"] = lastStage_;
    summary["frames"] = frames;
    summary["seconds"] = lastNow_;
    summary["end"] = endReason_;
    if (config_.strategy == BotStrategy::Shopper) {
        summary["purchases"] = Json::parse(ShopperPurchases());
        summary["spent"] = ShopperSpent();
    }
    Print(summary.dump());
}

}  // namespace knead
