// Stage "start": the start window is up; every strategy but monkey presses Start.
#include "game/bot/BotInput.h"
#include "game/bot/BotPaths.h"
#include "game/bot/BotShopper.h"
#include "game/bot/BotStage.h"
#include "game/bot/BotView.h"

namespace knead {

namespace {

void PressStart(BotContext& ctx) {
    if (ctx.stageSeconds < ctx.settleSeconds) return;
    if (ctx.strategy == BotStrategy::Shopper && ShopperStep(ctx)) return;
    if (std::optional<Vec2> at = botview::TapPoint(ctx.world, botpath::kStartButton)) ctx.input.Tap(*at);
    // Not pressed twice in a row: the next try comes after a pause.
    ctx.input.Pause(0.5f);
}

}  // namespace

KNEAD_BOT_STEP(botstage::kStart, PressStart);

}  // namespace knead
