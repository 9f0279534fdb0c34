// Pressing a card of a choice window the way each strategy picks: the ordered entry (perfect),
// another one (wrong) or any (random and the rest).
#pragma once

#include <functional>
#include <string>

#include "game/bot/BotStage.h"

namespace knead {

class SceneObject;

// Presses one of the three cards `cardPrefix` + "1" … "3" once the window at `windowPath` is
// shown and its stage has settled; `isOrdered` tells whether a card offers the ordered entry.
void PickCard(BotContext& ctx, const std::string& windowPath, const std::string& cardPrefix,
              const std::function<bool(SceneObject&)>& isOrdered);

}  // namespace knead
