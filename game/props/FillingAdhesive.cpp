// Sticking filling pieces to bones: the stick routine and the (unused by the level) dive.
#include "game/props/FillingAdhesive.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/scene/World.h"
#include "game/props/PropLevel.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(FillingAdhesive);

namespace {

// A bone shrunk to nothing is given a little size before a piece goes under it, so the piece's
// kept world pose stays finite (under a zero scale it would divide by zero).
float MaxComponent(const Vec3& v) { return std::max(v.x, std::max(v.y, v.z)); }

void GiveSize(Transform& bone) {
    Vec3 s = bone.LocalScale();
    if (s.x * s.y * s.z == 0.0f) bone.SetLocalScale(s + Vec3::One() * 0.01f);
}

}  // namespace

void FillingAdhesive::Reflect(Fields& f) {
    f("glue", glue)("moveToCenter", moveToCenter);
}

void FillingAdhesive::OnFirstFrame() {
    glue = false;
    moveToCenter = true;
    restScale = GetTransform().LossyScale();
    if (PropLevel* level = PropLevel::Current()) level->AddFillingPart(this);
}

void FillingAdhesive::ForceAdhesive(RigidBody* new_parent) {
    if (!new_parent) return;
    StopAllRoutines();
    parentRigidbody = new_parent;
    glue = true;
    GiveSize(new_parent->GetTransform());
    GetTransform().SetParent(&new_parent->GetTransform(), true);
    StartRoutine(ScaleControl_Coroutine(&new_parent->GetSceneObject()));
}

void FillingAdhesive::SetNewParent(SceneObject* new_parent, float scaleMultiplier) {
    if (!new_parent) return;
    StopAllRoutines();
    GetTransform().SetLocalScale(GetTransform().LocalScale() * scaleMultiplier);
    PropLevel* level = PropLevel::Current();
    Component* host = level ? &level->RoutineHost() : this;
    host->StartRoutine(ScaleControl_Coroutine(new_parent));
}

void FillingAdhesive::Rehome(Transform* new_parent) {
    if (!new_parent) return;
    StopAllRoutines();
    MoveUnder(*new_parent);
}

void FillingAdhesive::MoveUnder(Transform& new_parent) {
    Transform& t = GetTransform();
    t.SetParent(&new_parent, true);
    const Vec3 s = new_parent.LossyScale();
    auto part = [](float want, float has) { return has != 0.0f ? want / has : want; };
    t.SetLocalScale({part(restScale.x, s.x), part(restScale.y, s.y), part(restScale.z, s.z)});
}

Routine FillingAdhesive::ScaleControl_Coroutine(SceneObject* new_parent) {
    // The routine may be hosted by the level: it checks that both ends still exist.
    Ref<FillingAdhesive> self(this);
    Ref<SceneObject> parent(new_parent);
    if (!parent) co_return;
    // Switched off first: destruction waits for the end of the frame, and no physics step in
    // between may push the piece off its bone.
    if (RigidBody* body = GetComponent<RigidBody>()) {
        body->SetEnabled(false);
        World::Current().Destroy(body);
    }
    if (Collider* collider = GetComponent<Collider>()) {
        collider->SetEnabled(false);
        World::Current().Destroy(collider);
    }
    Transform& bone = parent->GetTransform();
    GiveSize(bone);
    GetTransform().SetParent(&bone, true);
    // Only a piece glued to the water lets go of a shrinking bone (see kLetGoAtShare); one the
    // dough carries rides its bone as it is.
    const bool onWater = glue && parentRigidbody && &parentRigidbody->GetSceneObject() == parent.Get();
    const float gluedScale = MaxComponent(bone.LossyScale());
    for (;;) {
        if (!self || !parent) co_return;
        Transform& t = self->GetTransform();
        if ((parent->GetTransform().LocalScale() - Vec3::Zero()).SqrLength() < 1e-10f) co_return;
        if (onWater && MaxComponent(parent->GetTransform().LossyScale()) < kLetGoAtShare * gluedScale) {
            PropLevel* level = PropLevel::Current();
            if (Transform* container = level ? level->GetFillingContainer() : nullptr) {
                self->MoveUnder(*container);
                co_return;
            }
        }
        if (self->moveToCenter) {
            t.SetLocalPosition(
                MoveTowards(t.LocalPosition(), Vec3::Zero(), 0.05f * Time::FixedDeltaTime()));
        }
        co_await WaitPhysicsStep();
    }
}

Routine FillingAdhesive::Diving_Coroutine() {
    Transform& t = GetTransform();
    Vec3 local = t.LocalPosition();
    // Halfway toward the origin.
    Vec3 dive = local * 0.5f;
    while (Distance(t.LocalPosition(), dive) > 0.005f) {
        t.SetLocalPosition(MoveTowards(t.LocalPosition(), dive, 1.0f * Time::FixedDeltaTime()));
        co_await WaitPhysicsStep();
    }
}

}  // namespace knead
