// The strategies' way of picking one of three cards.
#include "game/bot/BotChoice.h"

#include <optional>

#include "engine/scene/SceneObject.h"
#include "game/bot/BotInput.h"
#include "game/bot/BotView.h"

namespace knead {

void PickCard(BotContext& ctx, const std::string& windowPath, const std::string& cardPrefix,
              const std::function<bool(SceneObject&)>& isOrdered) {
    if (ctx.stageSeconds < ctx.settleSeconds) return;
    if (!botview::IsShown(botview::Find(ctx.world, windowPath))) return;
    SceneObject* cards[3] = {};
    int ordered = -1;
    for (int i = 0; i < 3; ++i) {
        cards[i] = botview::Find(ctx.world, cardPrefix + std::to_string(i + 1));
        if (cards[i] && isOrdered(*cards[i])) ordered = i;
    }
    int pick = 0;
    switch (ctx.strategy) {
        case BotStrategy::Perfect: pick = ordered >= 0 ? ordered : 0; break;
        case BotStrategy::Wrong: pick = ordered == 0 ? 1 : 0; break;
        default: pick = ctx.rng.Below(3); break;
    }
    if (std::optional<Vec2> at = botview::TapPoint(ctx.world, cards[pick])) ctx.input.Tap(*at);
    // Not pressed twice in a row: the next try comes after a pause.
    ctx.input.Pause(0.5f);
}

}  // namespace knead
