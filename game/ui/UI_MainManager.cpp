// The interface registry's start-up, the coin counter and the shared interface sounds.
#include "game/ui/UI_MainManager.h"

#include <string>
#include <tuple>

#include "engine/base/Log.h"
#include "engine/scene/TypeRegistry.h"
#include "game/controls/UI_AddingFlourJoystick.h"
#include "game/controls/UI_AddingWaterJoystick.h"
#include "game/controls/UI_BakingJoystick.h"
#include "game/controls/UI_MixingJoystick.h"
#include "game/controls/UI_ModelingJoystick.h"
#include "game/controls/UI_SlicingJoystick.h"
#include "game/core/GameManager.h"
#include "game/services/AudioManager.h"
#include "game/services/VibrationManager.h"
#include "game/ui/ScreenLevel.h"
#include "game/ui/UI_BowlShop.h"
#include "game/ui/UI_FillingChoice.h"
#include "game/ui/UI_FinalWindow.h"
#include "game/ui/UI_FlourChoice.h"
#include "game/ui/UI_InfoWindow.h"
#include "game/ui/UI_KnifeShop.h"
#include "game/ui/UI_OrderCard.h"
#include "game/ui/UI_ResultCell.h"
#include "game/ui/UI_Shop.h"
#include "game/ui/UI_StartWindow.h"

namespace knead {

// Brings the interface into its starting state and offers the coin counter, sounds and vibration
// that the windows share. Creation first claims the static instance, then writes the coin count,
// switches the windows, and finally builds and closes the tabbed shop so that the kitchen gets its
// models. The sound and vibration methods keep no managers of their own: they go through the level
// manager on each call and stay silent when a link is absent.
KNEAD_REGISTER_COMPONENT(UI_MainManager);

Ref<UI_MainManager> UI_MainManager::instance;

namespace {
// Switches the scene object that carries the component, so everything on that object goes on or
// off with it.
template <class T>
void SetActive(const Ref<T>& component, bool active) {
    if (component) component->GetSceneObject().SetActive(active);
}

AudioManager* Audio() {
    ScreenLevel* level = ScreenLevel::Current();
    return level ? level->GetAudioManager() : nullptr;
}

// The stage controls find the registry through their own interface.
[[maybe_unused]] const bool kScreensProvided = [] {
    ControlScreens::Provide([]() -> ControlScreens* { return UI_MainManager::Instance(); });
    return true;
}();
}  // namespace

void UI_MainManager::Reflect(Fields& f) {
    f("addFlourJoystick", addFlourJoystick)("addWaterJoystick", addWaterJoystick)("mixingJoystick", mixingJoystick)(
        "modelingJoystick", modelingJoystick)("bakingJoystick", bakingJoystick)("slicingJoystick", slicingJoystick);
    f("moneyTMP", moneyTMP)("startWindow", startWindow)("flourChoiceWindow", flourChoiceWindow)(
        "fillingChoiceWindow", fillingChoiceWindow)("knifeShopWindow", knifeShopWindow)(
        "bowlShopWindow", bowlShopWindow)("finalWindow", finalWindow)("moneyCanvas", moneyCanvas)("orderCard", orderCard);
    f("shop", shop)("infoWindow", infoWindow)("knifePL", knifePL)("bowlPL", bowlPL)("roomsPL", roomsPL);
    // Designer-set events (the shops' unlock animation) may call these by name.
    f.Event("PlaySound_RandomizedBuyIteration", [this] { PlaySound_RandomizedBuyIteration(); });
    f.Event("PlaySound_RandomizedBuyFinal", [this] { PlaySound_RandomizedBuyFinal(); });
    f.Event("PlayClickSound", [this] { PlayClickSound(); });
}

void UI_MainManager::OnCreate() {
    if (!ClaimInstance(instance)) return;
    UpdateMoneyUI();
    SetActive(addFlourJoystick, false);
    SetActive(addWaterJoystick, false);
    SetActive(mixingJoystick, false);
    SetActive(modelingJoystick, false);
    SetActive(bakingJoystick, false);
    SetActive(slicingJoystick, false);
    SetActive(orderCard, true);
    SetActive(startWindow, true);
    SetActive(infoWindow, false);
    SetActive(flourChoiceWindow, false);
    SetActive(fillingChoiceWindow, false);
    SetActive(finalWindow, false);
    FitShopRecords();
    // The knife and bowl shop windows keep the state the scene gives them.
    // Building and closing the tabbed shop puts the bowl, knife and room in use into the kitchen.
    if (UI_Shop* s = shop.Get()) {
        s->ClearTestModels();
        s->Init();
        s->Close();
    }
}

void UI_MainManager::FitShopRecords() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // Before any shop reads them: a stored record may name items the catalogue does not have.
    // The stored text changes with the next save.
    PlayerData& pd = gm->playerData;
    for (auto [name, record, list] : {std::tuple{"pd_knifes", &pd.pd_knifes, knifePL.get()},
                                      std::tuple{"pd_bowls", &pd.pd_bowls, bowlPL.get()},
                                      std::tuple{"pd_rooms", &pd.pd_rooms, roomsPL.get()}}) {
        if (!list || list->list.empty()) continue;
        std::string changed = record->KeepWithin(static_cast<int>(list->list.size()));
        if (!changed.empty())
            Log::Warning(std::string("Save record: \"") + name + "\" does not fit the " +
                         std::to_string(list->list.size()) + " items of its shop: " + changed);
    }
}

// The text is a copy taken at the moment of the call: 250 coins show as "250" until the next call,
// whatever happens to the record in between. Code that changes the coins has to ask for a refresh.
void UI_MainManager::UpdateMoneyUI() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !moneyTMP) return;
    moneyTMP->text = std::to_string(gm->playerData.money);
}

// The vibration does not depend on the sound: without an audio manager the press can still be
// felt.
void UI_MainManager::PlayClickSound() {
    if (AudioManager* audio = Audio()) audio->PlaySoundUI(audio->UI_Sounds().ButtonClick);
    PlayTouchVibration();
}

void UI_MainManager::PlaySound_RandomizedBuyIteration() {
    if (AudioManager* audio = Audio()) audio->PlaySoundUI(audio->UI_Sounds().RandomizedBuyIteration);
}

void UI_MainManager::PlaySound_RandomizedBuyFinal() {
    if (AudioManager* audio = Audio()) audio->PlaySoundUI(audio->UI_Sounds().RandomizedBuyFinal);
}

void UI_MainManager::PlayTouchVibration() {
    ScreenLevel* level = ScreenLevel::Current();
    if (VibrationManager* v = level ? level->GetVibrationManager() : nullptr)
        v->PlayShortVibration();
}

UI_AddingWaterJoystick* UI_MainManager::GetAddingWaterJoystick() const {
    return addWaterJoystick.Get();
}

void UI_MainManager::ShowBakingResult(std::shared_ptr<Texture> icon, bool right) {
    UI_FinalWindow* window = finalWindow.Get();
    if (UI_ResultCell* cell = window ? window->bakingCell.Get() : nullptr)
        cell->Init(std::move(icon), right);
}

}  // namespace knead
