// Stage "flour choice": the three flour cards are up; the bot presses the ordered one (perfect),
// another one (wrong) or any (random).
#include "engine/scene/SceneObject.h"
#include "game/bot/BotChoice.h"
#include "game/bot/BotPaths.h"
#include "game/bot/BotStage.h"
#include "game/level/LevelManager.h"
#include "game/ui/UI_FlourButton.h"

namespace knead {

namespace {

void PickFlour(BotContext& ctx) {
    LevelManager* level = LevelManager::Instance();
    if (!level) return;
    PickCard(ctx, botpath::kFlourChoice, botpath::kFlourCardPrefix, [level](SceneObject& card) {
        UI_FlourButton* button = card.GetComponent<UI_FlourButton>();
        return button && button->data && button->data == level->originalOrder.flour;
    });
}

}  // namespace

KNEAD_BOT_STEP(botstage::kFlourChoice, PickFlour);

}  // namespace knead
