// The camera views: one animator trigger per move.
#include "game/level/CameraController.h"

#include "engine/anim/Animator.h"
#include "engine/scene/TypeRegistry.h"

namespace knead {

// Turns each camera move into one named trigger on the rig's animator, with every call passing
// through Trigger.
KNEAD_REGISTER_COMPONENT(CameraController);

void CameraController::Reflect(Fields& f) { f("animatorCamera", animatorCamera); }

void CameraController::Trigger(const char* name) {
    if (Animator* a = animatorCamera.Get()) a->SetTrigger(name);
}

void CameraController::Show_Modeling() { Trigger("ShowModeling"); }
// The strings must match the animator's own trigger names, which differ from the method names, so
// renaming a method leaves them unchanged.
void CameraController::Show_BeginBaking() { Trigger("BeginMoveToStove"); }
void CameraController::StartMoveToStove() { Trigger("MoveToStove"); }
void CameraController::StartMoveToSlicingTable() { Trigger("MoveToSlicingTable"); }
void CameraController::ShowFinal() { Trigger("Final"); }

}  // namespace knead
