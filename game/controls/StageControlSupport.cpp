// The stage controls' hints and first-level help.
#include "game/controls/StageControlSupport.h"

#include "engine/scene/SceneObject.h"
#include "game/core/ScenesLoader.h"
#include "game/level/LevelManager.h"
#include "game/services/VibrationManager.h"

namespace knead::stagecontrols {

// Helpers for the stage controls that look up their object, loader or level on each call and
// tolerate its absence. A missing loader counts as not being on the first level, so the helper is
// hidden.
void Show(const Ref<SceneObject>& object, bool shown) {
    if (SceneObject* o = object.Get()) o->SetActive(shown);
}

void ShowFirstLevelHelper(const Ref<SceneObject>& helper) {
    ScenesLoader* loader = ScenesLoader::Instance();
    Show(helper, loader != nullptr && loader->IsFirstLevel());
}

void TouchVibration() {
    LevelManager* level = LevelManager::Instance();
    // Without a level the pointer is null and the touch simply has no vibration.
    if (VibrationManager* v = level ? level->vibrationManager.Get() : nullptr) v->PlayShortVibration();
}

}  // namespace knead::stagecontrols
