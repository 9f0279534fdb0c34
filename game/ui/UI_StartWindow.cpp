// The start window's buttons, the settings panel and the two switches.
#include "game/ui/UI_StartWindow.h"

#include "engine/render/Camera.h"
#include "engine/scene/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/core/ScenesLoader.h"
#include "game/services/AmplitudeHelper.h"
#include "game/services/AudioManager.h"
#include "game/ui/ScreenLevel.h"
#include "game/ui/UI_BowlShop.h"
#include "game/ui/UI_FlourChoice.h"
#include "game/ui/UI_InfoWindow.h"
#include "game/ui/UI_KnifeShop.h"
#include "game/ui/UI_MainManager.h"
#include "game/ui/UI_OrderCard.h"
#include "game/ui/UI_Shop.h"

namespace knead {

// Connects the start screen's buttons to the game's windows, level start and saved settings.
// OnCreate binds the handlers, and each press looks up the managers afresh and skips those that
// are absent. The sound and vibration switches keep no state here: a press flips the value in
// GameManager's playerData, saves it, and UpdateSettingsView copies it to the volume and icons.
// Starting a level or opening the main shop turns this window off, and OnEnable brings the coin
// counter back when it returns.
KNEAD_REGISTER_COMPONENT(UI_StartWindow);

namespace {
void Bind(const Ref<Button>& button, UiEvent::Listener handler) {
    if (!button) return;
    // Replaces whatever was bound before, so each button has one handler and a press acts once.
    button->RemoveAllListeners();
    button->AddListener(std::move(handler));
}

void PlayClick() {
    if (UI_MainManager* ui = UI_MainManager::Instance()) ui->PlayClickSound();
}
}  // namespace

void UI_StartWindow::Reflect(Fields& f) {
    f("audioListener", audioListener)("startButton", startButton)("knifeShopButton", knifeShopButton)(
        "bowlShopButton", bowlShopButton)("mainShopButton", mainShopButton)("settingsButton", settingsButton)(
        "settingsWindowGO", settingsWindowGO)("closeSettingsButton", closeSettingsButton)(
        "soundButton", soundButton)("vibrationButton", vibrationButton)("infoButton", infoButton);
}

void UI_StartWindow::OnCreate() {
    Bind(startButton, [this] { OnClickStart(); });
    Bind(knifeShopButton, [this] { OnClickKnifeShop(); });
    Bind(bowlShopButton, [this] { OnClickBowlShop(); });
    Bind(mainShopButton, [this] { OnClickMainShop(); });
    Bind(settingsButton, [this] { OnClickSettings(); });
    if (soundButton) Bind(soundButton->button, [this] { OnClickSound(); });
    if (vibrationButton) Bind(vibrationButton->button, [this] { OnClickVibration(); });
    Bind(closeSettingsButton, [this] { OnClickCloseSettings(); });
    Bind(infoButton, [this] { OnClickInfo(); });
    HideSettings();
    // The listener is looked for before the settings are applied, because UpdateSettingsView
    // leaves the volume alone without one.
    FindAudioListener();
    UpdateSettingsView();
}

// Repeats the last two steps of OnCreate, for a main camera or GameManager that was not there yet
// at creation.
void UI_StartWindow::OnFirstFrame() {
    FindAudioListener();
    UpdateSettingsView();
}

void UI_StartWindow::OnEnable() {
    UI_MainManager* ui = UI_MainManager::Instance();
    if (ui && ui->moneyCanvas) ui->moneyCanvas->SetActive(true);
}

void UI_StartWindow::FindAudioListener() {
    // A listener set in the scene, or found by an earlier call, is kept; the main camera is only
    // the fallback.
    if (audioListener) return;
    if (Camera* camera = Camera::Main()) audioListener = camera->GetComponent<AudioListener>();
}

void UI_StartWindow::HideSettings() {
    if (settingsWindowGO) settingsWindowGO->SetActive(false);
}

void UI_StartWindow::HideOrderCard() {
    UI_MainManager* ui = UI_MainManager::Instance();
    if (ui && ui->orderCard) ui->orderCard->GetSceneObject().SetActive(false);
}

void UI_StartWindow::UpdateSettingsView() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const PlayerData& data = gm->playerData;
    // The volume is all or nothing, 1 or 0, and it is set for AudioListener as a whole, not for
    // this one object.
    if (audioListener) AudioListener::SetVolume(data.soundON ? 1.0f : 0.0f);
    if (soundButton) soundButton->Init(data.soundON);
    if (vibrationButton) vibrationButton->Init(data.vibrationON);
}

void UI_StartWindow::OnClickStart() {
    AmplitudeHelper* analytics = AmplitudeHelper::Inctance();
    ScenesLoader* loader = ScenesLoader::Instance();
    // Sent only when both the analytics helper and the loader exist, since the event needs the
    // current level from the loader.
    if (analytics && loader) analytics->LevelStarted(loader->GetCurrentLevel());
    UI_MainManager* ui = UI_MainManager::Instance();
    if (ui && ui->infoWindow) ui->infoWindow->GetSceneObject().SetActive(false);
    HideSettings();
    // Deactivating its own object leaves this handler running to its end.
    GetSceneObject().SetActive(false);
    if (ui && ui->moneyCanvas) ui->moneyCanvas->SetActive(false);
    // The glide is started on the order card itself, not on this window, which has just been
    // deactivated.
    if (ui && ui->orderCard) ui->orderCard->StartRoutine(ui->orderCard->Alignment_Coroutine());
    if (ui && ui->flourChoiceWindow) ui->flourChoiceWindow->Open();
    PlayClick();
}

void UI_StartWindow::OnClickSettings() {
    // Refreshed before the panel appears, so the switches show the saved values from the first
    // moment.
    UpdateSettingsView();
    if (settingsWindowGO) settingsWindowGO->SetActive(true);
    PlayClick();
}

void UI_StartWindow::OnClickSound() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    gm->playerData.soundON = !gm->playerData.soundON;
    gm->playerData.SaveData();
    UpdateSettingsView();
    ScreenLevel* level = ScreenLevel::Current();
    if (AudioManager* audio = level ? level->GetAudioManager() : nullptr)
        audio->UpdateSoundSettings();
    // Silent when sound has just gone off: the audio manager plays nothing then.
    PlayClick();
}

void UI_StartWindow::OnClickVibration() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // The same flip, save and refresh as for sound, but no audio manager needs telling.
    gm->playerData.vibrationON = !gm->playerData.vibrationON;
    gm->playerData.SaveData();
    UpdateSettingsView();
    PlayClick();
}

void UI_StartWindow::OnClickKnifeShop() {
    HideSettings();
    // The order card is switched off here and nothing in this window switches it back on.
    HideOrderCard();
    UI_MainManager* ui = UI_MainManager::Instance();
    // The start window stays active behind the knife shop, and likewise behind the bowl shop; only
    // the settings panel and order card are cleared.
    if (ui && ui->knifeShopWindow) ui->knifeShopWindow->GetSceneObject().SetActive(true);
    PlayClick();
}

void UI_StartWindow::OnClickBowlShop() {
    HideSettings();
    HideOrderCard();
    UI_MainManager* ui = UI_MainManager::Instance();
    if (ui && ui->bowlShopWindow) ui->bowlShopWindow->GetSceneObject().SetActive(true);
    PlayClick();
}

void UI_StartWindow::OnClickMainShop() {
    HideSettings();
    HideOrderCard();
    // Unlike the knife and bowl shops, the main shop replaces the start window, which is turned
    // off before the shop opens.
    GetSceneObject().SetActive(false);
    UI_MainManager* ui = UI_MainManager::Instance();
    if (ui && ui->shop) ui->shop->Open();
    PlayClick();
}

void UI_StartWindow::OnClickCloseSettings() {
    HideSettings();
    PlayClick();
}

void UI_StartWindow::OnClickInfo() {
    UI_MainManager* ui = UI_MainManager::Instance();
    if (ui && ui->infoWindow) ui->infoWindow->GetSceneObject().SetActive(true);
    // A touch vibration stands in for the click here. The settings panel is left as it was.
    if (ui) ui->PlayTouchVibration();
}

}  // namespace knead
