// The level's creation, its first frame (the order is drawn) and the two ingredient picks.
#include "game/level/LevelManager.h"

#include "engine/anim/Animator.h"
#include "engine/base/Random.h"
#include "engine/scene/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/dough/DoughController.h"
#include "game/level/CameraController.h"
#include "game/props/FillingAdhesive.h"
#include "game/props/SlicedBreadController.h"
#include "game/props/WaterMeshController.h"
#include "game/recipes/OrderDataHandler.h"
#include "game/services/AudioManager.h"
#include "game/services/VibrationManager.h"
#include "game/ui/UI_FillingChoice.h"
#include "game/ui/UI_FlourChoice.h"
#include "game/ui/UI_MainManager.h"
#include "game/ui/UI_OrderCard.h"

namespace knead {

// Sets up a level and carries it to its first two stages. OnCreate claims the single instance and
// puts the stage props to rest; OnFirstFrame then draws the customer's order, once the windows and
// card it fills exist. The order is kept in originalOrder, while the player's choices go to
// playerResultOrder through SetupFlour and SetupFilling, each of which starts the next stage. A
// small timer runs delayed actions as routines of this object.
KNEAD_REGISTER_COMPONENT(LevelManager);

Ref<LevelManager> LevelManager::instance;

namespace {

// The entry drawn k-th, or null when the catalogue had fewer than three to offer.
template <class Lookup>
auto Offered(const std::vector<int>& drawn, size_t k, Lookup lookup) {
    // The lookup itself receives -1 for a missing entry, so it has to accept that index: with two
    // entries drawn, k = 2 asks for -1.
    return lookup(k < drawn.size() ? drawn[k] : -1);
}

// The rooms below the level find it through their own interfaces; each answers the level
// there is, or null.
template <class Face>
Face* TheLevel() {
    return LevelManager::Instance();
}

[[maybe_unused]] const bool kLevelProvided = [] {
    PropLevel::Provide(&TheLevel<PropLevel>);
    DoughLevel::Provide(&TheLevel<DoughLevel>);
    ControlLevel::Provide(&TheLevel<ControlLevel>);
    ScreenLevel::Provide(&TheLevel<ScreenLevel>);
    return true;
}();

}  // namespace

// The dough bodies and bread chosen from the order's shape set (doughModeling,
// doughModelingResult, doughBaking, sliceBread) are left out on purpose, as is the run-time state.
void LevelManager::Reflect(Fields& f) {
    f("orderDataHandler", orderDataHandler)("cameraController", cameraController)("vibrationManager", vibrationManager)(
        "audioManager", audioManager)("animator_dynamicFlourBoxes", animator_dynamicFlourBoxes)(
        "animator_dynamicJug", animator_dynamicJug)("animator_CreateDoughStage", animator_CreateDoughStage)(
        "FillingContainer", FillingContainer)("animator_MixerStage", animator_MixerStage)(
        "doughMixingStart", doughMixingStart)("waterController", waterController)("doughMixingReady", doughMixingReady)(
        "doughMixingTarget", doughMixingTarget);
    f("timeDoughFall", timeDoughFall)("conturGO", conturGO)("animator_BakingStage", animator_BakingStage)(
        "waitGettingDough", waitGettingDough)("waitMovementToStove", waitMovementToStove)(
        "doughParent_BakingStage", doughParent_BakingStage)("animator_SliceStage", animator_SliceStage)(
        "slicedBreadContainerGO", slicedBreadContainerGO)("finalSlicedBreadContainerGO",
                                                          finalSlicedBreadContainerGO);
    f("knifeContainer", knifeContainer)("finalPointForKnife", finalPointForKnife)(
        "waitMoveToSlicingTable", waitMoveToSlicingTable)("waitKnifeMovementToSlicing", waitKnifeMovementToSlicing)(
        "MixingDoughEffect", MixingDoughEffect)("MixingWaterEffect", MixingWaterEffect)(
        "SplashesWaterEffect", SplashesWaterEffect);
}

void LevelManager::OnCreate() {
    isInstance_ = ClaimInstance(instance);
    // An object that fails the claim leaves the scene props alone, and OnFirstFrame tests the same
    // flag so that only the claimed instance draws an order.
    if (!isInstance_) return;
    // Speed 0 holds this animator while leaving it enabled, unlike the later stages' animators,
    // which are switched off.
    if (Animator* a = animator_CreateDoughStage.Get()) a->speed = 0;
    if (Transform* t = FillingContainer.Get()) t->GetSceneObject().SetActive(false);
    // These play only once their stage comes.
    for (Animator* a : {animator_MixerStage.Get(), animator_BakingStage.Get(), animator_SliceStage.Get()})
        if (a) a->SetEnabled(false);
    if (SceneObject* o = conturGO.Get()) o->SetActive(false);
    if (SceneObject* o = slicedBreadContainerGO.Get()) o->SetActive(false);
    isRiseFlourReady = false;
    isRiseWaterReady = false;
    mixingReady = false;
    mixingColorsReady = false;
    isModelingDoughReady = false;
}

void LevelManager::OnFirstFrame() {
    // Every object of the scene has been created by now, the windows and the card included.
    if (isInstance_) GenerateOrder();
}

void LevelManager::GenerateOrder() {
    GameManager* gm = GameManager::Instance();
    // Becomes true only after gm was found and the shape differs from the last one, which is why
    // the copy at the end can use gm without a null check.
    bool keptAsLastOrder = false;
    // A shape other than the last level's, unless 11 draws in a row hit it.
    while (true) {
        int s = Random::Below(3);
        // The count is a member that this method does not reset, so the limit covers all draws of
        // this object.
        ++countGeneration;
        originalOrder.breadShape = static_cast<BreadShape>(s);
        // Without a game manager there is no last order to compare with, so the first draw stands.
        if (!gm) break;
        // The eleventh draw is accepted without a comparison and lastOrder stays as it was. Ten
        // repeats in a row have a chance of (1/3)^10, about 1 in 59,000.
        if (countGeneration > 10) break;
        if (originalOrder.breadShape != gm->lastOrder.breadShape) {
            keptAsLastOrder = true;
            break;
        }
    }

    OrderDataHandler* handler = orderDataHandler.Get();
    if (handler) {
        handler->SettingBreadShape(originalOrder.breadShape);

        auto flourAt = [handler](int i) { return handler->GetFlourgData(i); };
        // The order's flour is picked from the same drawn indexes that the window offers, so the
        // wanted one is among the player's choices. If 4, 1 and 6 are drawn and the pick is
        // position 1, the order wants entry 1 and the window shows all three. An empty draw leaves
        // the order's flour untouched.
        std::vector<int> flours = handler->GetRandomFlourIndexes3();
        if (!flours.empty())
            originalOrder.flour = handler->GetFlourgData(flours[static_cast<size_t>(
                Random::Below(static_cast<int>(flours.size())))]);

        auto fillingAt = [handler](int i) { return handler->GetFillingData(i); };
        // Fillings follow the same rule: draw the offer first, then choose the wanted one from it.
        std::vector<int> fillings = handler->GetRandomFillingIndexes3();
        if (!fillings.empty())
            originalOrder.filling = handler->GetFillingData(fillings[static_cast<size_t>(
                Random::Below(static_cast<int>(fillings.size())))]);

        if (UI_MainManager* ui = UI_MainManager::Instance()) {
            if (UI_FlourChoice* window = ui->flourChoiceWindow.Get())
                window->Init(Offered(flours, 0, flourAt), Offered(flours, 1, flourAt), Offered(flours, 2, flourAt));
            if (UI_FillingChoice* window = ui->fillingChoiceWindow.Get())
                window->Init(Offered(fillings, 0, fillingAt), Offered(fillings, 1, fillingAt),
                             Offered(fillings, 2, fillingAt));
            if (UI_OrderCard* card = ui->orderCard.Get()) {
                // Either the pick or its mainData may be null; the card then gets a null icon and
                // must cope with it.
                std::shared_ptr<Texture> flourIcon =
                    originalOrder.flour && originalOrder.flour->mainData ? originalOrder.flour->mainData->Icon : nullptr;
                std::shared_ptr<Texture> fillingIcon = originalOrder.filling && originalOrder.filling->mainData
                                                           ? originalOrder.filling->mainData->Icon
                                                           : nullptr;
                card->Init(flourIcon, fillingIcon);
            }
        }
    }

    // The game manager keeps this order for the next level. It is a value there, so it takes
    // the finished order (flour and filling included) rather than sharing this one.
    if (keptAsLastOrder) gm->lastOrder = originalOrder;
}

// The trigger is a suffix: "Rye" would fire "AddFlour_Rye", so the animator needs a trigger of
// that exact name. The stage starts last, when the pick is already recorded and passed to the
// handler.
void LevelManager::SetupFlour(const std::shared_ptr<FlourData>& flourData, const std::string& trigger) {
    if (Animator* a = animator_dynamicFlourBoxes.Get()) a->SetTrigger("AddFlour_" + trigger);
    playerResultOrder.flour = flourData;
    if (OrderDataHandler* handler = orderDataHandler.Get()) handler->SettingFlour(flourData);
    StartStage_1_Dough();
}

// Same order as for flour, with the pick stored before the stage starts, but no animator is
// triggered here.
void LevelManager::SetupFilling(const std::shared_ptr<FillingData>& _fillingData) {
    playerResultOrder.filling = _fillingData;
    if (OrderDataHandler* handler = orderDataHandler.Get()) handler->SettingFilling(_fillingData);
    StartStage_2_Filling();
}

// Null means either no handler or no point set on it, so callers have to check the result.
Transform* LevelManager::GetFlourEffectsPoint() const {
    OrderDataHandler* handler = orderDataHandler.Get();
    return handler ? handler->FlourEffectsPoint.Get() : nullptr;
}

void LevelManager::AddFillingPart(FillingAdhesive* part) {
    fillingParts.push_back(part);
}

Transform* LevelManager::GetFillingContainer() const {
    return FillingContainer.Get();
}
WaterMeshController* LevelManager::GetWaterController() const {
    return waterController.Get();
}
VibrationManager* LevelManager::GetVibrationManager() const {
    return vibrationManager.Get();
}
AudioManager* LevelManager::GetAudioManager() const {
    return audioManager.Get();
}
DoughController* LevelManager::GetDoughMixingStart() const {
    return doughMixingStart.Get();
}
DoughController* LevelManager::GetDoughModeling() const {
    return doughModeling.Get();
}
DoughController* LevelManager::GetDoughModelingResult() const {
    return doughModelingResult.Get();
}
DoughController* LevelManager::GetDoughBaking() const {
    return doughBaking.Get();
}

// The action is moved into the routine and runs after this call has returned, so whatever it
// captures by reference must outlive the wait.
void LevelManager::StartTimer(float time, std::function<void()> action) {
    StartRoutine(Timer_Coroutine(time, std::move(action)));
}

// The parameters are taken by value because a coroutine keeps them in its own frame; a reference
// could dangle once the caller returns.
Routine LevelManager::Timer_Coroutine(float time, std::function<void()> action) {
    co_await WaitSeconds(time);
    // Calling an empty std::function throws, so a timer without an action simply ends.
    if (action) action();
}

}  // namespace knead
