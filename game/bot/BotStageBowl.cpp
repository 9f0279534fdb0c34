// Stages "flour", "water", "filling choice" and "mixing": the bot holds the flour and water
// controls until each rise ends, picks a filling, and stirs circles round the bowl until the
// dough has formed.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/ui/ProgressBar.h"
#include "game/bot/BotInput.h"
#include "game/bot/BotPaths.h"
#include "game/bot/BotStage.h"
#include "game/bot/BotView.h"
#include "game/controls/UI_AddingFlourJoystick.h"
#include "game/controls/UI_AddingWaterJoystick.h"
#include "game/controls/UI_MixingJoystick.h"
#include "game/level/LevelManager.h"
#include "game/ui/UI_FillingButton.h"
#include "game/ui/UI_MainManager.h"

namespace knead {

namespace {

template <class T>
T* ShownControl(const Ref<T>& control) {
    T* c = control.Get();
    return c && c->GetSceneObject().ActiveInHierarchy() ? c : nullptr;
}

// The stage controls catch the pointer anywhere; the bot presses a little below the middle,
// clear of the bar and the hint.
Vec2 PressPoint() {
    Vec2 size = botview::ScreenSize();
    return {size.x * 0.5f, size.y * 0.45f};
}

// How long one press holds a pouring control: the perfect player holds until the stage is over,
// the wrong one lets go early and presses again, the random one varies.
float HoldSeconds(BotContext& ctx) {
    switch (ctx.strategy) {
        case BotStrategy::Perfect: return 6.0f;
        case BotStrategy::Wrong: return 0.9f;
        default: return ctx.rng.Range(0.3f, 2.5f);
    }
}

void Pour(BotContext& ctx, const ProgressBar* bar, float& lastValue) {
    if (bar && bar->Value() > lastValue) {
        lastValue = bar->Value();
        ctx.Progress();
    }
    if (ctx.stageSeconds < ctx.settleSeconds) return;
    ctx.input.Hold(PressPoint(), HoldSeconds(ctx));
    ctx.input.Pause(ctx.strategy == BotStrategy::Random ? ctx.rng.Range(0.1f, 0.8f) : 0.3f);
}

void PourFlour(BotContext& ctx) {
    static float lastValue = 0;
    UI_MainManager* ui = UI_MainManager::Instance();
    UI_AddingFlourJoystick* control = ui ? ShownControl(ui->addFlourJoystick) : nullptr;
    if (!control) {
        lastValue = 0;
        return;
    }
    Pour(ctx, control->ui_flourProgress.Get(), lastValue);
}

void PourWater(BotContext& ctx) {
    static float lastValue = 0;
    UI_MainManager* ui = UI_MainManager::Instance();
    UI_AddingWaterJoystick* control = ui ? ShownControl(ui->addWaterJoystick) : nullptr;
    if (!control) {
        lastValue = 0;
        return;
    }
    Pour(ctx, control->ui_waterProgress.Get(), lastValue);
}

void PickFilling(BotContext& ctx) {
    if (ctx.stageSeconds < ctx.settleSeconds) return;
    LevelManager* level = LevelManager::Instance();
    if (!level || !botview::IsShown(botview::Find(ctx.world, botpath::kFillingChoice))) return;
    SceneObject* cards[3] = {};
    int ordered = -1;
    for (int i = 0; i < 3; ++i) {
        cards[i] = botview::Find(ctx.world, botpath::kFillingCardPrefix + std::to_string(i + 1));
        UI_FillingButton* button = cards[i] ? cards[i]->GetComponent<UI_FillingButton>() : nullptr;
        if (button && button->data && button->data == level->originalOrder.filling) ordered = i;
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

// Circles on the screen steer the mixer round the bowl: `turns` turns of `radius` pixels.
std::vector<Vec2> Circles(Vec2 centre, float radius, int turns, float phase) {
    std::vector<Vec2> path;
    const int perTurn = 24;
    for (int i = 0; i <= turns * perTurn; ++i) {
        float a = phase + static_cast<float>(i) / perTurn * 6.2831853f;
        path.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return path;
}

void Mix(BotContext& ctx) {
    static float lastValue = 0;
    UI_MainManager* ui = UI_MainManager::Instance();
    UI_MixingJoystick* control = ui ? ShownControl(ui->mixingJoystick) : nullptr;
    if (!control) {
        lastValue = 0;
        return;
    }
    if (const ProgressBar* bar = control->ui_mixingProgress.Get(); bar && bar->Value() > lastValue) {
        lastValue = bar->Value();
        ctx.Progress();
    }
    if (ctx.stageSeconds < ctx.settleSeconds) return;
    // The steering starts from where the finger lands, so the circle is drawn round the press.
    const Vec2 at = PressPoint();
    switch (ctx.strategy) {
        case BotStrategy::Perfect: ctx.input.Drag(Circles(at, 80, 6, 0), 9.0f); break;
        case BotStrategy::Wrong: ctx.input.Drag(Circles(at, 140, 2, 0), 2.5f); break;
        default: {
            const int turns = 1 + ctx.rng.Below(4);
            ctx.input.Drag(Circles(at, ctx.rng.Range(40, 120), turns, ctx.rng.Range(0, 6.28f)),
                           ctx.rng.Range(1.2f, 1.8f) * static_cast<float>(turns));
            break;
        }
    }
    ctx.input.Pause(ctx.strategy == BotStrategy::Random ? ctx.rng.Range(0.1f, 0.6f) : 0.2f);
}

}  // namespace

KNEAD_BOT_STEP(botstage::kFlour, PourFlour);
KNEAD_BOT_STEP(botstage::kWater, PourWater);
KNEAD_BOT_STEP(botstage::kFillingChoice, PickFilling);
KNEAD_BOT_STEP(botstage::kMixing, Mix);

}  // namespace knead
