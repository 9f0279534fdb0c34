// Stages "flour", "water", "filling choice" and "mixing": the bot holds the flour and water
// controls until each rise ends, picks a filling, and stirs circles round the bowl until the
// dough has formed.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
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

// A stirring path for the finger: from `start` it first brings the mixer over the bowl's
// centre (`centre` on the screen, as the steering sees it), then circles it `turns` times with
// the radius swinging between `inner` and `outer` pixels, so the beaters pass over the whole
// bowl.
std::vector<Vec2> Stir(Vec2 start, Vec2 centre, float inner, float outer, int turns, float phase) {
    std::vector<Vec2> path{start, centre};
    const int perTurn = 24;
    const int n = turns * perTurn;
    for (int i = 0; i <= n; ++i) {
        float a = phase + static_cast<float>(i) / perTurn * 6.2831853f;
        float swing = 0.5f - 0.5f * std::cos(static_cast<float>(i) / static_cast<float>(n) * 6.2831853f * 2);
        float r = inner + (outer - inner) * swing;
        path.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    return path;
}

// Where the finger must go for the mixer to stand over the bowl's centre: the control moves the
// mixer by its pointer motion, 0.0001 units a pixel times its sensitivity (screen y is depth).
Vec2 CentreFor(const UI_MixingJoystick& control, Vec2 start) {
    SceneObject* mixer = control.mixer.Get();
    Transform* centre = control.center.Get();
    const float perPixel = 0.0001f * control.sensetivity;
    if (!mixer || !centre || perPixel <= 0) return start;
    const Vec3 from = mixer->GetTransform().Position();
    const Vec3 to = centre->Position();
    return {start.x + (to.x - from.x) / perPixel, start.y + (to.z - from.z) / perPixel};
}

// Pixels of pointer motion for a mixer move of `units`.
float Pixels(const UI_MixingJoystick& control, float units) {
    const float perPixel = 0.0001f * control.sensetivity;
    return perPixel > 0 ? units / perPixel : units;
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
    const Vec2 at = PressPoint();
    const Vec2 centre = CentreFor(*control, at);
    const float reach = Pixels(*control, control->radius);
    switch (ctx.strategy) {
        case BotStrategy::Perfect: ctx.input.Drag(Stir(at, centre, 0.15f * reach, 0.95f * reach, 6, 0), 9.0f); break;
        // Wide circles: the bowl's edge holds the mixer back for much of them.
        case BotStrategy::Wrong: ctx.input.Drag(Stir(at, centre, 1.2f * reach, 1.6f * reach, 3, 0), 4.5f); break;
        default: {
            const int turns = 1 + ctx.rng.Below(4);
            ctx.input.Drag(Stir(at, centre, ctx.rng.Range(0.0f, 0.4f) * reach, ctx.rng.Range(0.6f, 1.3f) * reach,
                                turns, ctx.rng.Range(0, 6.28f)),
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
