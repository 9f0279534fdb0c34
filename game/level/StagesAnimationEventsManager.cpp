// The stage animation events: arrivals forwarded to the level, landings heard on the camera.
#include "game/level/StagesAnimationEventsManager.h"

#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "game/controls/UI_MixingJoystick.h"
#include "game/level/LevelManager.h"
#include "game/props/Mixer.h"
#include "game/services/SoundsManager.h"
#include "game/ui/UI_MainManager.h"

namespace knead {

// Turns named events in animation clips into steps of the level or sounds at the camera. Reflect
// ties each event name to a handler, and the handlers look up the level or camera at the moment of
// the event, doing nothing if it is absent. Most of the stage logic stays in LevelManager; the
// mixer's arrival is different, as it shows the mixing joystick and starts the mixer right here.
KNEAD_REGISTER_COMPONENT(StagesAnimationEventsManager);

namespace {
// Picks a random clip from the bank and attaches the sound to the main camera's object; without a
// main camera nothing is played.
void PlayOnCamera(const char* bank) {
    Camera* camera = Camera::Main();
    if (!camera) return;
    SoundsManager::CreateSpatialSoundOnObject(SoundsManager::RandomClipFromBank(bank), -1, true,
                                              &camera->GetSceneObject());
}
}  // namespace

void StagesAnimationEventsManager::Reflect(Fields& f) {
    // The string is the name the event is bound under, so it has to match the clips exactly,
    // whereas the method behind it can be renamed freely.
    f.Event("OnDoughFall", [this] { OnDoughFall(); });
    f.Event("OnBreadFall", [this] { OnBreadFall(); });
    f.Event("OnEndFlyFlourBoxToBowl", [this] { OnEndFlyFlourBoxToBowl(); });
    f.Event("OnEndFlyFlourBoxToBack", [this] { OnEndFlyFlourBoxToBack(); });
    f.Event("OnRiseFlourReady", [this] { OnRiseFlourReady(); });
    f.Event("OnEndFlyJugToBowl", [this] { OnEndFlyJugToBowl(); });
    f.Event("OnRiseWaterReady", [this] { OnRiseWaterReady(); });
    f.Event("OnMixerEndFlyToBowl", [this] { OnMixerEndFlyToBowl(); });
}

void StagesAnimationEventsManager::OnDoughFall() { PlayOnCamera("doughfall"); }

void StagesAnimationEventsManager::OnBreadFall() { PlayOnCamera("breadfall"); }

void StagesAnimationEventsManager::OnEndFlyFlourBoxToBowl() {
    if (LevelManager* level = LevelManager::Instance()) level->OnEndFlyFlourBox();
}

// The box's flight back ends here; nothing waits for it.
void StagesAnimationEventsManager::OnEndFlyFlourBoxToBack() {}

void StagesAnimationEventsManager::OnRiseFlourReady() {
    if (LevelManager* level = LevelManager::Instance()) level->OnRiseFlourReady();
}

void StagesAnimationEventsManager::OnEndFlyJugToBowl() {
    if (LevelManager* level = LevelManager::Instance()) level->OnEndFlyJugToBowl();
}

void StagesAnimationEventsManager::OnRiseWaterReady() {
    if (LevelManager* level = LevelManager::Instance()) level->OnAddingWaterReady();
}

void StagesAnimationEventsManager::OnMixerEndFlyToBowl() {
    LevelManager* level = LevelManager::Instance();
    // The mixer's flight back after mixing ends with the same event.
    if (!level || level->IsMixingReady()) return;
    UI_MainManager* ui = UI_MainManager::Instance();
    UI_MixingJoystick* control = ui ? ui->mixingJoystick.Get() : nullptr;
    // The mixer is reached through the joystick, so without the joystick it does not start turning
    // either.
    if (!control) return;
    control->GetSceneObject().SetActive(true);
    if (Mixer* m = control->mixerController.Get()) m->StartRotation();
}

}  // namespace knead
