// GameManager: loads the save record at creation and writes it on pause, resume and quit.
#include "game/core/GameManager.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/app/AppInfo.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(GameManager);

Ref<GameManager> GameManager::instance;

void GameManager::OnCreate() {
    isInstance_ = ClaimInstance(instance);
    if (!isInstance_) return;
    GetSceneObject().DontDestroyOnLoad();
    SetTargetFrameRate(60);
    playerData = PlayerData();
    playerData.LoadData(playerPrefsKey);
}

void GameManager::OnFirstFrame() {
    Log::Warning("App tracking authorization was requested, but that dialog exists on iOS only");
}

void GameManager::OnAppPause(bool paused) {
    (void)paused;  // both directions save alike
    if (isInstance_) playerData.SaveData();
}

void GameManager::OnQuit() {
    if (isInstance_) playerData.SaveData();
}

void GameManager::ResetPlayerData() { playerData.Reset(playerPrefsKey); }

}  // namespace knead
