// The base of every collider: joins and leaves the physics world with its enabled state.
#include "engine/physics/Collider.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/physics/PhysicsEngine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace knead {

Collider::Collider() = default;

Collider::~Collider() {
    // Normally the disable callback has taken it out already; this covers a collider deleted
    // without one.
    if (proxy_ && proxy_->registered) proxy_->engine->Release(*proxy_);
}

RigidBody* Collider::AttachedRigidBody() const {
    RigidBody* body = GetComponent<RigidBody>();
    return body && body->IsActiveAndEnabled() ? body : nullptr;
}

bool Collider::IsInPhysicsWorld() const {
    return proxy_ && proxy_->registered && proxy_->InWorld();
}

void Collider::FieldsChanged() {
    if (proxy_) proxy_->fieldsChanged = true;
}

// Reading a scene file, cloning or an event may write any field.
void Collider::Reflect(Fields& fields) {
    fields("isTrigger", isTrigger_)("center", center_);
    FieldsChanged();
}

void Collider::OnEnable() {
    GetSceneObject().GetWorld().System<PhysicsWorld>().Engine().Enable(*this);
}

void Collider::OnDisable() {
    if (proxy_ && proxy_->registered) proxy_->engine->Disable(*this);
}

}  // namespace knead
