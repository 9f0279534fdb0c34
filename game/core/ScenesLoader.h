// The persistent singleton that runs the launch, loads the gameplay scene, numbers the levels
// and books completed ones.
#pragma once

#include <string>

#include "engine/scene/Object.h"
#include "engine/routine/Routine.h"
#include "game/core/SingletonParent.h"

namespace knead {

class ScenesLoader : public SingletonParent {
public:
    std::string MainScene = "MAIN";
    int32_t maxReward = 100;

    static ScenesLoader* Instance() { return instance.Get(); }
    int MaxReward() const { return maxReward; }

    int GetCurrentLevel() const;
    bool IsFirstLevel() const;
    // Books the current level as completed: analytics, the reward, the save record.
    void RegisterLevelComplete(int reward);
    void Next();

    void Reflect(Fields& f) override { f("MainScene", MainScene)("maxReward", maxReward); }
    void OnCreate() override;
    void OnFirstFrame() override;

    // The file, beside the store, that keeps the store of an older version before the wipe:
    // "prefs-<version>.json", with anything but letters, digits, '.', '-' and '_' as '_'.
    static std::string StoreCopyName(const std::string& version);

    // Told the number of every level booked as completed, after the progression event and
    // before the reward: the product analytics sit above the core and set it from their own
    // room. One listener; null for none.
    using LevelCompletedHook = void (*)(int level);
    static void SetLevelCompletedHook(LevelCompletedHook hook) { levelCompletedHook_ = hook; }

private:
    void KeepStoreOfVersion(const std::string& version);
    Routine Start_Game();
    void LoadScene(const std::string& sceneName);
    static Ref<ScenesLoader> instance;
    static inline LevelCompletedHook levelCompletedHook_ = nullptr;
    bool isInstance_ = false;
};

}  // namespace knead
