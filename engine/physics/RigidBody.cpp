// A rigid body: its settings, velocities and forces; the physics world does the moving.
#include "engine/physics/RigidBody.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/scene/World.h"
#include "engine/physics/PhysicsEngine.h"
#include "engine/physics/PhysicsWorld.h"

namespace knead {

// Keeps the settings in the component itself and the simulated state in a proxy holding the Bullet
// body. Velocity calls act on the Bullet body at once, while forces and move targets wait in the
// proxy and the engine is told of them if the body is registered. Setting edits only raise a flag
// there. Enabling and disabling hand the component to the engine.
KNEAD_REGISTER_COMPONENT(RigidBody);

using physics_detail::AngularFactorOf;
using physics_detail::BodyProxy;
using physics_detail::FromBt;
using physics_detail::LinearFactorOf;
using physics_detail::ToBt;

RigidBody::RigidBody() = default;

// The engine must let go of a registered proxy first, as the proxy is destroyed with the members
// right after this body.
RigidBody::~RigidBody() {
    if (proxy_ && proxy_->registered) proxy_->engine->Release(*proxy_);
}

// Made on first need, which may be a const getter; hence the mutable member and the const_cast.
BodyProxy& RigidBody::Proxy() const {
    if (!proxy_) proxy_ = physics_detail::PhysicsEngine::MakeBody(const_cast<RigidBody&>(*this));
    return *proxy_;
}

// The factor is 1 on free axes and 0 on frozen ones: (3, 4, 5) with Y frozen reads as (3, 0, 5).
// It comes from constraints_ directly, so a new constraint shows here at once.
Vec3 RigidBody::Velocity() const {
    return FromBt(Proxy().bt->getLinearVelocity() * LinearFactorOf(constraints_));
}

void RigidBody::SetVelocity(Vec3 v) {
    Proxy().bt->setLinearVelocity(ToBt(v) * LinearFactorOf(constraints_));
}

Vec3 RigidBody::AngularVelocity() const {
    return FromBt(Proxy().bt->getAngularVelocity() * AngularFactorOf(constraints_));
}

void RigidBody::SetAngularVelocity(Vec3 w) {
    Proxy().bt->setAngularVelocity(ToBt(w) * AngularFactorOf(constraints_));
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
    BodyProxy& b = Proxy();
    // The floor keeps the division below finite when the mass is zero or negative.
    float m = std::max(mass_, 1e-4f);
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration:
            // Forces add up until they are used. An acceleration is stored as the force that
            // causes it: 5 on a mass of 2 is kept as 10.
            b.pendingForce += ToBt(mode == ForceMode::Force ? force : force * m);
            if (b.registered) b.engine->ForceAdded();
            break;
        case ForceMode::Impulse:
            // An impulse of 10 on a mass of 2 adds 5 to the velocity; going through SetVelocity
            // strips frozen axes.
            if (!isKinematic_) SetVelocity(Velocity() + force / m);
            break;
        case ForceMode::VelocityChange:
            if (!isKinematic_) SetVelocity(Velocity() + force);
            break;
    }
}

void RigidBody::MovePosition(Vec3 position) {
    BodyProxy& b = Proxy();
    // A second request before the step replaces the first target.
    b.movePosition = true;
    b.targetPosition = position;
    if (b.registered) b.engine->MoveRequested();
}

void RigidBody::MoveRotation(const Quat& rotation) {
    BodyProxy& b = Proxy();
    b.moveRotation = true;
    b.targetRotation = rotation;
    if (b.registered) b.engine->MoveRequested();
}

Vec3 RigidBody::Position() const {
    return GetTransform().Position();
}
Quat RigidBody::Rotation() const {
    return GetTransform().Rotation();
}

void RigidBody::SettingsChanged() {
    if (proxy_) proxy_->settingsChanged = true;
}

// Reading a scene file, cloning or an event may write any setting.
void RigidBody::Reflect(Fields& fields) {
    fields("mass", mass_)("drag", drag_)("angularDrag", angularDrag_)("useGravity", useGravity_)(
        "isKinematic", isKinematic_)("constraints", constraints_);
    SettingsChanged();
}

// Takes the physics of the object's own world, which need not be the current one.
void RigidBody::OnEnable() {
    GetSceneObject().GetWorld().System<PhysicsWorld>().Engine().Enable(*this);
}

// Uses the engine noted in the proxy, and does nothing for a body that is not registered.
void RigidBody::OnDisable() {
    if (proxy_ && proxy_->registered) proxy_->engine->Disable(*this);
}

}  // namespace knead
