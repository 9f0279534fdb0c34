// The lump's shrink-and-vanish routine, and the mesh holder.
#include "game/props/LumpController.h"

#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/scene/World.h"

namespace knead {

// The first contact with an object on the mixer layer starts a routine that shrinks the lump step
// by step, waits a second and destroys its scene object. The mesh holder beside it only exposes
// its references by name.
KNEAD_REGISTER_COMPONENT(LumpController);
KNEAD_REGISTER_COMPONENT(MeshData);

void LumpController::OnTriggerContact(Collider& other) {
    // Contacts can repeat while the lump shrinks; the flag keeps a second routine from doubling
    // the speed.
    if (started_ || other.GetSceneObject().layer != kMixerLayer) return;
    started_ = true;
    fadeCoroutine = StartRoutine(ReduceAndDestroy_Coroutine());
}

Routine LumpController::ReduceAndDestroy_Coroutine() {
    Transform& t = GetTransform();
    while (t.LocalScale().x > 0.01f) {
        // With a 0.02 s physics step each pass takes 0.08 off every axis, so a lump at scale 1
        // leaves the loop after 13 steps.
        t.SetLocalScale(t.LocalScale() - Vec3::One() * (4.0f * Time::FixedDeltaTime()));
        co_await WaitPhysicsStep();
    }
    co_await WaitSeconds(1.0f);
    World::Current().Destroy(&GetSceneObject());
}

void MeshData::Reflect(Fields& f) {
    f("meshRenderer", meshRenderer)("meshFilter", meshFilter);
}

}  // namespace knead
