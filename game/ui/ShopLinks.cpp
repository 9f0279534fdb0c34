// The shops' calls into the interface manager, the level's audio and the kitchen decor. The
// shops sit below the screens and know them only through game/shop/ShopLinks.h; the screens'
// room answers for them here.
#include "game/shop/ShopLinks.h"

#include "engine/scene/SceneObject.h"
#include "game/recipes/DecorHandler.h"
#include "game/services/AudioManager.h"
#include "game/ui/ScreenLevel.h"
#include "game/ui/UI_MainManager.h"
#include "game/ui/UI_OrderCard.h"
#include "game/ui/UI_Shop.h"
#include "game/ui/UI_StartWindow.h"

namespace knead::shop_links {

void PlayClick() {
    if (UI_MainManager* ui = UI_MainManager::Instance()) ui->PlayClickSound();
}

namespace {
// The wheel's tick and chime play on a spare source of the audio pool rather than the one
// interface source: a tick in the same frame as a press would otherwise cut the press's click
// off (the interface source plays one sound at a time).
void PlayOnOwnSource(Ref<AudioSource> UI_Sounds::*sound) {
    ScreenLevel* level = ScreenLevel::Current();
    AudioManager* audio = level ? level->GetAudioManager() : nullptr;
    if (audio) audio->PlayAudioClone(audio->UI_Sounds().*sound);
}
}  // namespace

void PlayUnlockIteration() {
    PlayOnOwnSource(&UI_Sounds::RandomizedBuyIteration);
}

void PlayUnlockFinal() {
    PlayOnOwnSource(&UI_Sounds::RandomizedBuyFinal);
}

void UpdateMoney() {
    if (UI_MainManager* ui = UI_MainManager::Instance()) ui->UpdateMoneyUI();
}

void ShowOrderCard() {
    UI_MainManager* ui = UI_MainManager::Instance();
    if (ui && ui->orderCard) ui->orderCard->GetSceneObject().SetActive(true);
}

void ShowStartWindow() {
    UI_MainManager* ui = UI_MainManager::Instance();
    if (ui && ui->startWindow) ui->startWindow->GetSceneObject().SetActive(true);
}

UI_Shop* MainShop() {
    UI_MainManager* ui = UI_MainManager::Instance();
    return ui ? ui->shop.Get() : nullptr;
}

ShopLists Lists() {
    ShopLists lists;
    if (UI_MainManager* ui = UI_MainManager::Instance()) {
        lists.bowls = ui->bowlPL.get();
        lists.knives = ui->knifePL.get();
        lists.rooms = ui->roomsPL.get();
    }
    return lists;
}

void SetupDecor(SceneObject& model) {
    if (DecorHandler* decor = model.GetComponent<DecorHandler>()) decor->SetupMaterials();
}

}  // namespace knead::shop_links
