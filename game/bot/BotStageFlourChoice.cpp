// Stage "flour choice": the three flour cards are up; the bot presses the ordered one (perfect),
// another one (wrong) or any (random).
#include <string>

#include "engine/scene/SceneObject.h"
#include "game/bot/BotInput.h"
#include "game/bot/BotPaths.h"
#include "game/bot/BotStage.h"
#include "game/bot/BotView.h"
#include "game/level/LevelManager.h"
#include "game/ui/UI_FlourButton.h"

namespace knead {

namespace {

void PickFlour(BotContext& ctx) {
    if (ctx.stageSeconds < ctx.settleSeconds) return;
    LevelManager* level = LevelManager::Instance();
    if (!level || !botview::IsShown(botview::Find(ctx.world, botpath::kFlourChoice))) return;
    SceneObject* cards[3] = {};
    int ordered = -1;
    for (int i = 0; i < 3; ++i) {
        cards[i] = botview::Find(ctx.world, botpath::kFlourCardPrefix + std::to_string(i + 1));
        UI_FlourButton* button = cards[i] ? cards[i]->GetComponent<UI_FlourButton>() : nullptr;
        if (button && button->data && button->data == level->originalOrder.flour) ordered = i;
    }
    int pick = 0;
    switch (ctx.strategy) {
        case BotStrategy::Perfect: pick = ordered >= 0 ? ordered : 0; break;
        case BotStrategy::Wrong: pick = ordered == 0 ? 1 : 0; break;
        default: pick = ctx.rng.Below(3); break;
    }
    if (std::optional<Vec2> at = botview::TapPoint(ctx.world, cards[pick])) ctx.input.Tap(*at);
    ctx.input.Pause(0.5f);
}

}  // namespace

KNEAD_BOT_STEP(botstage::kFlourChoice, PickFlour);

}  // namespace knead
