// Stages "modeling", "baking", "slicing" and "result": the bot kneads the dough toward its form
// with drags aimed from a bone toward where it belongs, stops the baking indicator (inside the
// green zone, at once, or at a seeded moment), holds the knife down until the loaf is cut, and
// claims or declines the reward.
#include <cmath>
#include <optional>
#include <vector>

#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/ProgressBar.h"
#include "game/bot/BotInput.h"
#include "game/bot/BotStage.h"
#include "game/bot/BotView.h"
#include "game/controls/UI_BakingJoystick.h"
#include "game/controls/UI_ModelingJoystick.h"
#include "game/controls/UI_SlicingJoystick.h"
#include "game/dough/DoughController.h"
#include "game/level/LevelManager.h"
#include "game/ui/UI_FinalWindow.h"
#include "game/ui/UI_MainManager.h"

namespace knead {

namespace {

// Each step looks up its control through UI_MainManager, notes any advance as progress, waits for
// the stage to settle and then queues a gesture in ctx.input, chosen by strategy. The steps run
// again whenever no gesture is in flight, so each call aims from the current state instead of
// following a script. Baking and result also write their outcome into the level report. Static
// variables remember the last progress seen between calls.
template <class T>
T* ShownControl(const Ref<T>& control) {
    T* c = control.Get();
    return c && c->GetSceneObject().ActiveInHierarchy() ? c : nullptr;
}

UI_MainManager* Ui() { return UI_MainManager::Instance(); }

// ---- modeling ----

// The bone farthest (across the board) from its finished place, or -1 when all are close.
int FarthestBone(const DoughController& dough, const DoughController& result) {
    int best = -1;
    // Bones within this distance count as in place. The bar then rises to each larger distance
    // found, so the farthest bone wins.
    float bestDistance = 0.004f;
    // Bones are paired by index, so only indexes present in both lists are compared.
    const size_t n = std::min(dough.rigidbodies.size(), result.rigidbodies.size());
    for (size_t i = 0; i < n; ++i) {
        RigidBody* a = dough.rigidbodies[i].Get();
        RigidBody* b = result.rigidbodies[i].Get();
        if (!a || !b) continue;
        Vec3 d = b->GetTransform().Position() - a->GetTransform().Position();
        // Height is ignored; a bone that is only too high or too low is not a candidate.
        d.y = 0;
        if (d.Length() > bestDistance) {
            bestDistance = d.Length();
            best = static_cast<int>(i);
        }
    }
    return best;
}

void Knead(BotContext& ctx) {
    static float lastValue = 0;
    UI_MainManager* ui = Ui();
    LevelManager* level = LevelManager::Instance();
    UI_ModelingJoystick* control = ui ? ShownControl(ui->modelingJoystick) : nullptr;
    if (!control || !level) {
        lastValue = 0;
        return;
    }
    if (ProgressBar* bar = control->ui_modelingProgress.Get(); bar && bar->Value() > lastValue) {
        lastValue = bar->Value();
        ctx.Progress();
    }
    if (ctx.stageSeconds < ctx.settleSeconds) return;
    DoughController* dough = level->doughModeling.Get();
    DoughController* result = level->doughModelingResult.Get();
    if (!dough || !result) return;
    int bone = FarthestBone(*dough, *result);
    if (ctx.strategy == BotStrategy::Random && ctx.rng.Range(0.0f, 1.0f) < 0.3f)
        bone = static_cast<int>(ctx.rng.Range(0.0f, static_cast<float>(dough->rigidbodies.size()) - 0.01f));
    if (bone < 0) bone = 0;
    RigidBody* from = dough->rigidbodies[bone].Get();
    RigidBody* to = result->rigidbodies[bone].Get();
    if (!from || !to) return;
    const Vec3 start = from->GetTransform().Position();
    Vec3 way = to->GetTransform().Position() - start;
    way.y = 0;
    // A stroke a little past the bone's goal: the dough stops each bone where it belongs.
    float reach = std::max(0.08f, way.Length() * 2.5f);
    std::optional<Vec2> a = botview::Project(start);
    std::optional<Vec2> b = botview::Project(start + way.Normalized() * reach);
    // On a narrow screen the stroke's end may lie past the edge: a shorter stroke stays on it.
    for (int k = 0; a && !b && k < 8; ++k) {
        reach *= 0.7f;
        b = botview::Project(start + way.Normalized() * reach);
    }
    if (!a || !b) return;
    std::vector<Vec2> path;
    for (int k = 0; k <= 8; ++k) {
        const float t = k / 8.0f;
        path.push_back(*a + (*b - *a) * t);
    }
    ctx.input.Drag(path, ctx.strategy == BotStrategy::Random ? ctx.rng.Range(0.2f, 0.6f) : 0.35f);
}

// ---- baking ----

Vec2 PressPoint() {
    Vec2 size = botview::ScreenSize();
    return {size.x * 0.5f, size.y * 0.45f};
}

// When the perfect player's finger went down on the baking control.
double pressedAt = 0;

void Bake(BotContext& ctx) {
    UI_MainManager* ui = Ui();
    UI_BakingJoystick* control = ui ? ui->bakingJoystick.Get() : nullptr;
    if (control && control->isClick && ctx.report.bake.empty()) {
        const float v = control->controlSlider ? control->controlSlider->Value() : 0.0f;
        ctx.report.bake = control->ResultRight() ? "right" : (v < control->minGreenZone ? "raw" : "burnt");
        ctx.Progress();
    }
    if (!control || !ShownControl(ui->bakingJoystick) || control->isClick) {
        if (ctx.input.FingerDown()) ctx.input.Release();
        return;
    }
    if (ctx.strategy == BotStrategy::Perfect) {
        // Holds and watches the marker, and lets go once it is well inside the green zone, at
        // any frame rate; a release goes in before the next frame's sweep, so the value seen now
        // is the value the control reads. A marker that keeps jumping over the zone (a very slow
        // screen) is let go after a few sweeps wherever it is.
        if (ctx.input.FingerDown()) {
            const float v = control->controlSlider ? control->controlSlider->Value() : 0.0f;
            const float margin = 0.1f * (control->maxGreenZone - control->minGreenZone);
            const bool inside = v >= control->minGreenZone + margin && v <= control->maxGreenZone - margin;
            if (inside || ctx.now - pressedAt > 8.0) ctx.input.Release();
            return;
        }
        if (ctx.stageSeconds < ctx.settleSeconds) return;
        ctx.input.Press(PressPoint());
        pressedAt = ctx.now;
        return;
    }
    if (ctx.stageSeconds < ctx.settleSeconds) return;
    float seconds = ctx.strategy == BotStrategy::Wrong ? BotInput::kTapSeconds : ctx.rng.Range(0.05f, 2.4f);
    ctx.input.Hold(PressPoint(), seconds);
}

// ---- slicing ----

void Slice(BotContext& ctx) {
    // Kept across levels without a reset: any change of part, even back to an earlier one, counts
    // as progress.
    static int lastPart = -1;
    UI_MainManager* ui = Ui();
    UI_SlicingJoystick* control = ui ? ShownControl(ui->slicingJoystick) : nullptr;
    if (!control) return;
    if (control->indexCurrentPart != lastPart) {
        lastPart = control->indexCurrentPart;
        ctx.Progress();
    }
    if (ctx.stageSeconds < ctx.settleSeconds) return;
    // Perfect and wrong players cut alike, in long holds with no pause; the others let go at
    // random.
    const bool steady = ctx.strategy == BotStrategy::Perfect || ctx.strategy == BotStrategy::Wrong;
    ctx.input.Hold(PressPoint(), steady ? 4.0f : ctx.rng.Range(0.3f, 2.0f));
    if (!steady) ctx.input.Pause(ctx.rng.Range(0.05f, 0.5f));
}

// ---- result ----

void Result(BotContext& ctx) {
    UI_MainManager* ui = Ui();
    UI_FinalWindow* window = ui ? ShownControl(ui->finalWindow) : nullptr;
    if (!window) return;
    // Stars are counted from the star objects switched on. This repeats on every call before the
    // wait below, so the report keeps the latest count and reward.
    int stars = 0;
    for (const Ref<SceneObject>* s : {&window->star_1, &window->star_2, &window->star_3})
        if (SceneObject* o = s->Get(); o && o->ActiveSelf()) ++stars;
    ctx.report.stars = stars;
    ctx.report.reward = window->currentReward;
    // Half a second more than other stages wait before pressing a button.
    if (ctx.stageSeconds < ctx.settleSeconds + 0.5f) return;
    bool claim = ctx.strategy == BotStrategy::Perfect;
    if (ctx.strategy != BotStrategy::Perfect && ctx.strategy != BotStrategy::Wrong)
        claim = ctx.rng.Range(0.0f, 1.0f) < 0.5f;
    Button* button = claim ? window->claimButton.Get() : window->noThanksButton.Get();
    if (!button) return;
    // Without a point to tap nothing is queued, and the next call tries again.
    if (std::optional<Vec2> at = botview::TapPoint(ctx.world, &button->GetSceneObject())) {
        ctx.input.Tap(*at);
        ctx.input.Pause(0.5f);
    }
}

}  // namespace

KNEAD_BOT_STEP(botstage::kModeling, Knead);
KNEAD_BOT_STEP(botstage::kBaking, Bake);
KNEAD_BOT_STEP(botstage::kSlicing, Slice);
KNEAD_BOT_STEP(botstage::kResult, Result);

}  // namespace knead
