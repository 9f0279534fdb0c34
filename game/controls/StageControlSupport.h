// Showing the stage controls' hints and their first-level helper.
#pragma once

#include <cstdint>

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

// A stage control answers only a press that went down after the player saw it. Events are
// dispatched in the input step after the frame they happened in, so one dispatched in the frame
// after the control was shown may have gone down before that frame was drawn (a finger still
// rubbing the dough when the stove's control appears); presses dispatched from the second frame
// on are the control's. The release and the drag of a refused press are refused with it.
class PressGate {
public:
    // Call when the control is shown.
    void Shown();
    // Call on each press (or drag start): whether the control takes it.
    bool Press(int64_t frame);
    // Whether the press under way was taken; a release ends it.
    bool Taken() const { return taken_; }
    bool Release();

private:
    int64_t from_ = 0;
    bool taken_ = false;
};

}  // namespace stagecontrols
}  // namespace knead
