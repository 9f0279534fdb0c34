// Moves the kitchen camera between the level's views by setting triggers on the rig's animator.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace knead {

class Animator;

// Keeps no state: the rig's animator holds the current view, and a missing animator means
// the camera stays where it is.
class CameraController : public Component {
public:
    Ref<Animator> animatorCamera;

    void Show_Modeling();
    void Show_BeginBaking();
    void StartMoveToStove();
    void StartMoveToSlicingTable();
    void ShowFinal();

    void Reflect(Fields& f) override;

private:
    void Trigger(const char* name);
};

}  // namespace knead
