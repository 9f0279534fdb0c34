// The launch (analytics start-up, version check, run counter) and the scene flow.
#include "game/core/ScenesLoader.h"

#include <filesystem>

#include "engine/base/Log.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/scene/World.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/PrefStore.h"
#include "engine/app/AppInfo.h"
#include "engine/services/analytics/GameAnalyticsClient.h"
#include "game/core/GameManager.h"

namespace knead {

// Compares the stored app version with the running one on the first frame, rebuilds the
// preferences on a difference or counts the session otherwise, then loads the main scene after a
// short delay. The current level is derived from the save record's last completed level, so
// booking a completion is what moves the player on. Next only reloads the active scene, which
// therefore has to be called after the booking to present the new level.
KNEAD_REGISTER_COMPONENT(ScenesLoader);

Ref<ScenesLoader> ScenesLoader::instance;

void ScenesLoader::OnCreate() {
    isInstance_ = ClaimInstance(instance);
    if (isInstance_) GetSceneObject().DontDestroyOnLoad();
}

void ScenesLoader::OnFirstFrame() {
    // A second loader stepped aside at creation: the launch (and its scene load) is the
    // instance's alone, once per run.
    if (!isInstance_) return;
    if (auto ga = GameAnalyticsClient::Instance()) ga->Initialize();
    std::string stored = Prefs::GetString("app_version", "");
    std::string running = AppVersion();
    if (stored != running) {
        // First run after an install or an update: start over from a default record, but keep
        // the old store beside the new one first, so an update never loses progress for good.
        KeepStoreOfVersion(stored);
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

std::string ScenesLoader::StoreCopyName(const std::string& version) {
    std::string safe;
    // The cut at 64 characters bounds the file name, and a path separator cannot survive the
    // replacement: "1.2/b" gives "prefs-1.2_b.json".
    for (char c : version.substr(0, 64)) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '-' || c == '_';
        safe.push_back(plain ? c : '_');
    }
    return "prefs-" + (safe.empty() ? std::string("unversioned") : safe) + ".json";
}

void ScenesLoader::KeepStoreOfVersion(const std::string& version) {
    PrefStore& store = Prefs::Store();
    // No version yet is a first install (the record it holds was made a moment ago).
    if (version.empty() || store.Keys().empty() || store.FilePath().empty()) return;
    std::string path = (std::filesystem::path(store.FilePath()).parent_path() / StoreCopyName(version)).string();
    std::string error;
    if (WriteFileAtomic(path, store.ToJsonText(), &error))
        Log::Info("Prefs: the app changed from version \"" + version + "\" to \"" + AppVersion() +
                  "\"; the old preferences are kept as " + path);
    else
        Log::Warning("Prefs: cannot keep the old preferences as " + path + " (" + error + ")");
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
    // The level after the last one a counter can hold is that one again, not a negative level.
    return gm ? PlayerData::SaturatingAdd(gm->playerData.lastCompletedLevel, 1) : 1;
}

bool ScenesLoader::IsFirstLevel() const { return GetCurrentLevel() == 1; }

void ScenesLoader::RegisterLevelComplete(int reward) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    int level = GetCurrentLevel();
    if (auto ga = GameAnalyticsClient::Instance())
        ga->AddProgressionEvent(ProgressionStatus::Complete, std::to_string(level));
    if (levelCompletedHook_) levelCompletedHook_(level);
    gm->playerData.AddMoney(reward);
    gm->playerData.CountCompletedLevel();
    gm->playerData.SaveData();
}

void ScenesLoader::Next() { LoadScene(GetSceneObject().GetWorld().ActiveSceneName()); }

}  // namespace knead
