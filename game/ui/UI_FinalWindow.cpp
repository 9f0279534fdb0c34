// Scoring display and payout of the result window.
#include "game/ui/UI_FinalWindow.h"

#include <string>

#include "engine/scene/Time.h"
#include "engine/scene/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/core/ScenesLoader.h"
#include "game/level/LevelManager.h"
#include "game/services/AudioManager.h"
#include "game/recipes/FillingData.h"
#include "game/recipes/FlourData.h"
#include "game/ui/UI_MainManager.h"
#include "game/ui/UI_OrderCard.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(UI_FinalWindow);

namespace {
// The customer's pictures, not the player's picks.
std::shared_ptr<Texture> FlourIcon(const Order& order) {
    return order.flour && order.flour->mainData ? order.flour->mainData->Icon : nullptr;
}
std::shared_ptr<Texture> FillingIcon(const Order& order) {
    return order.filling && order.filling->mainData ? order.filling->mainData->Icon : nullptr;
}
}  // namespace

void UI_FinalWindow::Reflect(Fields& f) {
    f("flourCell", flourCell)("fillingCell", fillingCell)("bakingCell", bakingCell)(
        "rewardTMP", rewardTMP)("claimButton", claimButton)("noThanksButton", noThanksButton)(
        "star_1", star_1)("star_2", star_2)("star_3", star_3)("backCanvas", backCanvas)(
        "background", background)("maxAlpha", maxAlpha);
    f.Event("Reward_x5", [this] { Reward_x5(); });
    f.Event("NoThanks", [this] { NoThanks(); });
}

void UI_FinalWindow::OnCreate() {
    if (Button* b = claimButton.Get()) {
        b->RemoveAllListeners();
        b->AddListener([this] { Reward_x5(); });
    }
    if (Button* b = noThanksButton.Get()) {
        b->RemoveAllListeners();
        b->AddListener([this] { NoThanks(); });
    }
}

void UI_FinalWindow::Open(bool flourRight, bool fillingRight, int reward, int stars) {
    LevelManager* level = LevelManager::Instance();
    if (level) {
        if (AudioManager* audio = level->audioManager.Get())
            audio->PlaySoundUI(audio->UI_Sounds().Final);
        level->StartRoutine(CrossFadeBackground_Coroutine());
    }
    const Ref<SceneObject>* stars3[] = {&star_1, &star_2, &star_3};
    for (int i = 0; i < 3; ++i)
        if (SceneObject* s = stars3[i]->Get()) s->SetActive(false);
    for (int i = 0; i < 3; ++i)
        if (stars > i)
            if (SceneObject* s = stars3[i]->Get()) s->SetActive(true);
    if (UI_MainManager* ui = UI_MainManager::Instance())
        if (UI_OrderCard* card = ui->orderCard.Get()) card->GetSceneObject().SetActive(false);
    if (Text* t = rewardTMP.Get()) t->text = std::to_string(reward);
    if (level) {
        if (UI_ResultCell* cell = flourCell.Get())
            cell->Init(FlourIcon(level->originalOrder),
                       flourRight);
        if (UI_ResultCell* cell = fillingCell.Get())
            cell->Init(FillingIcon(level->originalOrder),
                       fillingRight);
    }
    currentReward = reward;
    GetSceneObject().SetActive(true);
}

Routine UI_FinalWindow::CrossFadeBackground_Coroutine() {
    Ref<Image> image = background;
    if (Image* bg = image.Get()) bg->color.a = 0.0f;
    if (SceneObject* back = backCanvas.Get()) back->SetActive(true);
    const float target = maxAlpha;
    for (;;) {
        Image* bg = image.Get();
        if (!bg || bg->color.a >= target) co_return;
        bg->color.a += Time::FixedDeltaTime();
        co_await WaitPhysicsStep();
    }
}

void UI_FinalWindow::Reward_x5() {
    if (UI_MainManager* ui = UI_MainManager::Instance()) ui->PlayClickSound();
    if (Button* b = claimButton.Get()) b->GetSceneObject().SetActive(false);
    StopAllRoutines();
    if (GameManager* gm = GameManager::Instance()) {
        gm->playerData.AddMoney(int64_t{4} * currentReward);
        gm->playerData.SaveData();
    }
    if (ScenesLoader* loader = ScenesLoader::Instance()) loader->Next();
}

void UI_FinalWindow::NoThanks() {
    if (UI_MainManager* ui = UI_MainManager::Instance()) ui->PlayClickSound();
    if (Button* b = noThanksButton.Get()) b->interactable = false;
    StopAllRoutines();
    if (ScenesLoader* loader = ScenesLoader::Instance()) loader->Next();
}

}  // namespace knead
