// A rigid body: makes the colliders on its scene object move under gravity, forces and contacts,
// or (kinematic) follow the object's transform while still pushing simulated bodies.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/scene/Component.h"
#include "engine/base/Math.h"

namespace knead {

namespace physics_detail {
struct BodyProxy;
class PhysicsEngine;
}  // namespace physics_detail

// Axes a body may not move along or turn about (world axes). Stored in scene files as the
// integer of the bits.
enum class RigidBodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 0,
    FreezePositionY = 1u << 1,
    FreezePositionZ = 1u << 2,
    FreezeRotationX = 1u << 3,
    FreezeRotationY = 1u << 4,
    FreezeRotationZ = 1u << 5,
    FreezePosition = (1u << 0) | (1u << 1) | (1u << 2),
    FreezeRotation = (1u << 3) | (1u << 4) | (1u << 5),
    FreezeAll = 0x3Fu,
};
inline RigidBodyConstraints operator|(RigidBodyConstraints a, RigidBodyConstraints b) {
    return static_cast<RigidBodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
inline RigidBodyConstraints operator&(RigidBodyConstraints a, RigidBodyConstraints b) {
    return static_cast<RigidBodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
// True when every bit of `flags` is set in `c`.
inline bool HasConstraint(RigidBodyConstraints c, RigidBodyConstraints flags) {
    return (c & flags) == flags;
}

enum class ForceMode {
    Force,           // newtons, applied over the next physics step only
    Acceleration,    // like Force, mass ignored
    Impulse,         // changes the velocity at once by impulse / mass
    VelocityChange,  // changes the velocity at once, mass ignored
};

class RigidBody : public Component {
  public:
    RigidBody();
    ~RigidBody() override;

    bool IsPassive() const override { return true; }

    // Settings; edits take effect at the next physics step (or query).
    float Mass() const { return mass_; }
    void SetMass(float mass) { Edit(mass_, mass); }
    float Drag() const { return drag_; }  // velocity *= 1 / (1 + drag * step) each step
    void SetDrag(float drag) { Edit(drag_, drag); }
    float AngularDrag() const { return angularDrag_; }  // the same for the angular velocity
    void SetAngularDrag(float angularDrag) { Edit(angularDrag_, angularDrag); }
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity) { Edit(useGravity_, useGravity); }
    bool IsKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic) { Edit(isKinematic_, kinematic); }
    RigidBodyConstraints Constraints() const { return constraints_; }
    void SetConstraints(RigidBodyConstraints constraints) { Edit(constraints_, constraints); }

    // World-space velocity in units per second; frozen axes read and write as zero. For a
    // kinematic body it is the motion of its last step.
    Vec3 Velocity() const;
    void SetVelocity(Vec3 v);
    // World-space angular velocity in radians per second.
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 w);

    // Force and Acceleration act during the next physics step and are then forgotten, so a
    // continuous push is added again every step. Kinematic bodies ignore forces.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);

    // Moves the object's transform to this world position (rotation) at the next physics step;
    // a kinematic body sweeps there, pushing simulated bodies on its way.
    void MovePosition(Vec3 position);
    void MoveRotation(const Quat& rotation);

    // The body's pose: its object's world position and rotation.
    Vec3 Position() const;
    Quat Rotation() const;

    void Reflect(Fields& fields) override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class physics_detail::PhysicsEngine;
    // Every setter calls it: the physics world compares the settings again at its next step.
    void SettingsChanged();
    template <class T>
    void Edit(T& field, T value) {
        field = value;
        SettingsChanged();
    }
    physics_detail::BodyProxy& Proxy() const;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidBodyConstraints constraints_ = RigidBodyConstraints::None;
    mutable std::unique_ptr<physics_detail::BodyProxy> proxy_;
};

}  // namespace knead
