// Playing whole levels to look at stages 4 to 6: mixing is ended by hand once it has gone on
// for 12 s of game time without ending by itself, so that a run always reaches the board.
#pragma once

#include <string>

#include "engine/scene/World.h"
#include "game/bot/BotStage.h"
#include "game/level/LevelManager.h"

namespace knead {

class MixingFallback {
public:
    // Call after every frame with the game time.
    void AfterFrame(World& world, double now) {
        LevelManager* level = LevelManager::Instance();
        if (!level || std::string(CurrentBotStage(world)) != botstage::kMixing) {
            since_ = -1;
            return;
        }
        if (since_ < 0) since_ = now;
        if (now - since_ > 12.0) level->OnMixingReady();
    }

private:
    double since_ = -1;
};

}  // namespace knead
