// The stage controls' hints and first-level help.
#include "game/controls/StageControlSupport.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "game/controls/ControlLevel.h"
#include "game/core/ScenesLoader.h"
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
    ControlLevel* level = ControlLevel::Current();
    if (VibrationManager* v = level ? level->GetVibrationManager() : nullptr)
        v->PlayShortVibration();
}

void PressGate::Shown() {
    from_ = Time::FrameCount() + 2;
    taken_ = false;
}

bool PressGate::Press(int64_t frame) {
    taken_ = frame >= from_;
    return taken_;
}

bool PressGate::Release() {
    const bool was = taken_;
    taken_ = false;
    return was;
}

}  // namespace knead::stagecontrols
