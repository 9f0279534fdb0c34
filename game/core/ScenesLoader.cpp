// The launch (analytics start-up, version check, run counter) and the scene flow.
#include "game/core/ScenesLoader.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/scene/World.h"
#include "engine/io/PrefStore.h"
#include "engine/app/AppInfo.h"
#include "engine/services/analytics/GameAnalyticsClient.h"
#include "game/core/GameManager.h"
#include "game/services/AmplitudeHelper.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(ScenesLoader);

Ref<ScenesLoader> ScenesLoader::instance;

void ScenesLoader::OnCreate() {
    isInstance_ = ClaimInstance(instance);
    if (isInstance_) GetSceneObject().DontDestroyOnLoad();
}

void ScenesLoader::OnFirstFrame() {
    if (auto ga = GameAnalyticsClient::Instance()) ga->Initialize();
    std::string stored = Prefs::GetString("app_version", "");
    std::string running = AppVersion();
    if (stored != running) {
        // First run after an install or an update: start over from a default record.
        Prefs::DeleteAll();
        if (GameManager* gm = GameManager::Instance()) gm->ResetPlayerData();
        Prefs::SetString("app_version", running);
        Prefs::Save();
    } else {
        Prefs::SetInt("currentSession", Prefs::GetInt("currentSession", 1) + 1);
        Prefs::Save();
    }
    StartRoutine(Start_Game());
}

Routine ScenesLoader::Start_Game() {
    co_await WaitSeconds(0.1f);
    LoadScene(MainScene);
}

void ScenesLoader::LoadScene(const std::string& sceneName) {
    if (auto ga = GameAnalyticsClient::Instance()) ga->AddProgressionEvent(ProgressionStatus::Start, sceneName);
    GetSceneObject().GetWorld().LoadScene(sceneName);
}

int ScenesLoader::GetCurrentLevel() const {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->playerData.lastCompletedLevel + 1 : 1;
}

bool ScenesLoader::IsFirstLevel() const { return GetCurrentLevel() == 1; }

void ScenesLoader::RegisterLevelComplete(int reward) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    int level = GetCurrentLevel();
    if (auto ga = GameAnalyticsClient::Instance())
        ga->AddProgressionEvent(ProgressionStatus::Complete, std::to_string(level));
    if (AmplitudeHelper* amp = AmplitudeHelper::Inctance()) amp->LevelCompleted(level);
    gm->playerData.money += reward;
    gm->playerData.lastCompletedLevel += 1;
    gm->playerData.SaveData();
}

void ScenesLoader::Next() { LoadScene(GetSceneObject().GetWorld().ActiveSceneName()); }

}  // namespace knead
