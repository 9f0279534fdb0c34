// The level's stage as the bot sees it, and the step registry.
#include "game/bot/BotStage.h"

#include <map>

#include "engine/app/AppRunner.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/level/LevelManager.h"
#include "game/ui/UI_BowlShop.h"
#include "game/ui/UI_FlourChoice.h"
#include "game/ui/UI_KnifeShop.h"
#include "game/ui/UI_MainManager.h"
#include "game/ui/UI_Shop.h"

namespace knead {

namespace {
// Steps are stored by stage name and looked up again by the name that CurrentBotStage derives from
// the level's flags and visible objects. The map is built on first use because KNEAD_BOT_STEP
// registers from static initialisers in other files, whose order is not fixed.
std::map<std::string, BotStep>& Steps() {
    static std::map<std::string, BotStep> steps;
    return steps;
}

template <class T>
bool Shown(const Ref<T>& component) {
    T* c = component.Get();
    return c && c->GetSceneObject().ActiveInHierarchy();
}

// The moment of play for the frame statistics: the bot's stage, with the shops opened from the
// start window told apart from the window itself, and the loader scene by its name.
const char* FrameMoment(World& world) {
    const char* stage = CurrentBotStage(world);
    if (stage == botstage::kLoading) return nullptr;
    if (stage != botstage::kStart) return stage;
    UI_MainManager* ui = UI_MainManager::Instance();
    if (ui && (Shown(ui->shop) || Shown(ui->knifeShopWindow) || Shown(ui->bowlShopWindow))) return "shops";
    return stage;
}

const bool g_momentInstalled = [] {
    SetMomentLabeller(&FrameMoment);
    return true;
}();
}  // namespace

void RegisterBotStep(const char* stage, BotStep step) { Steps()[stage] = step; }

BotStep FindBotStep(const std::string& stage) {
    auto it = Steps().find(stage);
    return it == Steps().end() ? nullptr : it->second;
}

// Tests run from the latest stage back to the earliest and the first match wins, so an earlier
// flag that is still set cannot hide a later stage: with both flour and isRiseFlourReady set, the
// answer is water.
const char* CurrentBotStage(World& world) {
    (void)world;
    LevelManager* level = LevelManager::Instance();
    // A level about to be destroyed counts as loading, so its old flags are not read.
    if (!level || level->IsDestroyPending()) return botstage::kLoading;
    if (level->SlicingWasDone) return botstage::kResult;
    if (SceneObject* loaves = level->slicedBreadContainerGO.Get(); loaves && loaves->ActiveInHierarchy())
        return botstage::kSlicing;
    if (level->isModelingDoughReady) return botstage::kBaking;
    if (level->mixingReady) return botstage::kModeling;
    if (level->playerResultOrder.filling) return botstage::kMixing;
    if (level->isRiseWaterReady) return botstage::kFillingChoice;
    if (level->isRiseFlourReady) return botstage::kWater;
    if (level->playerResultOrder.flour) return botstage::kFlour;
    UI_MainManager* ui = UI_MainManager::Instance();
    if (ui && Shown(ui->flourChoiceWindow)) return botstage::kFlourChoice;
    // The start window, or a shop or the info window opened from it.
    return botstage::kStart;
}

}  // namespace knead
