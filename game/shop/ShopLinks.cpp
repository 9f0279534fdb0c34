// The shops' calls into the interface manager and the kitchen decor.
#include "game/shop/ShopLinks.h"

#include "engine/scene/SceneObject.h"
#include "game/recipes/DecorHandler.h"
#include "game/ui/UI_MainManager.h"
#include "game/ui/UI_OrderCard.h"
#include "game/ui/UI_Shop.h"
#include "game/ui/UI_StartWindow.h"

namespace knead::shop_links {

// Forwards the shops' requests to the interface manager, which is looked up again on every call,
// so no pointer to it is kept here. Without a manager the sound, money and window calls do
// nothing, and the lookups return null or a set of null lists. The decor call works on the model
// it is given and does not involve the manager.
void PlayClick() {
    if (UI_MainManager* ui = UI_MainManager::Instance()) ui->PlayClickSound();
}

void PlayUnlockIteration() {
    if (UI_MainManager* ui = UI_MainManager::Instance()) ui->PlaySound_RandomizedBuyIteration();
}

void PlayUnlockFinal() {
    if (UI_MainManager* ui = UI_MainManager::Instance()) ui->PlaySound_RandomizedBuyFinal();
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

// The returned pointers are raw and own nothing, so a caller must not keep them beyond the life of
// the list assets.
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
