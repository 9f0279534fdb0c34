// Showing the stage controls' hints and their first-level helper.
#pragma once

#include "engine/scene/Object.h"

namespace knead {

class SceneObject;

namespace stagecontrols {

// Activates or deactivates the object when there is one.
void Show(const Ref<SceneObject>& object, bool shown);
// Shows the helper only on the first level, and only when the scene loader is there to say so.
void ShowFirstLevelHelper(const Ref<SceneObject>& helper);
// The short vibration of a touch on a stage control, through the level's vibration manager.
void TouchVibration();

}  // namespace stagecontrols
}  // namespace knead
