// The base of every collider: trigger flag, centre offset and its place in the physics world.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "engine/scene/Component.h"
#include "engine/base/Math.h"

namespace knead {

class Mesh;
class RigidBody;

namespace physics_detail {
struct ColliderProxy;
class PhysicsEngine;
}  // namespace physics_detail

enum class ColliderShape { Sphere, Box, Capsule, Mesh };

// Everything the physics world needs to build a collider's shape. It is read again at the next
// step after a setter (or a scene file, a clone) touched the collider's fields, and compared with
// the last one, so edits take effect at the next step.
struct ColliderShapeParams {
    ColliderShape shape = ColliderShape::Sphere;
    Vec3 center;
    Vec3 size{1, 1, 1};   // box
    float radius = 0.5f;  // sphere, capsule
    float height = 2.0f;  // capsule, end to end
    int direction = 1;    // capsule axis: 0 x, 1 y, 2 z
    const Mesh* mesh = nullptr;
    uint64_t meshVersion = 0;
    bool convex = false;

    bool operator==(const ColliderShapeParams& o) const {
        return shape == o.shape && center.x == o.center.x && center.y == o.center.y &&
               center.z == o.center.z && size.x == o.size.x && size.y == o.size.y &&
               size.z == o.size.z && radius == o.radius && height == o.height &&
               direction == o.direction && mesh == o.mesh && meshVersion == o.meshVersion &&
               convex == o.convex;
    }
    bool operator!=(const ColliderShapeParams& o) const { return !(*this == o); }
};

class Collider : public Component {
  public:
    Collider();
    ~Collider() override;

    bool IsPassive() const override { return true; }

    // A trigger takes no part in collisions; it reports trigger contacts instead.
    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger) { Edit(isTrigger_, trigger); }
    // Offset of the shape from the object's origin, in the object's local (scaled) space.
    Vec3 Center() const { return center_; }
    void SetCenter(Vec3 center) { Edit(center_, center); }

    // The enabled rigid body on the same scene object that moves this collider, or null.
    RigidBody* AttachedRigidBody() const;
    // True while the collider is part of the physics world (enabled, active, sized).
    bool IsInPhysicsWorld() const;

    // Fills in the shape from the collider's fields (each collider type its own).
    virtual void DescribeShape(ColliderShapeParams& out) const = 0;

    void Reflect(Fields& fields) override;
    void OnEnable() override;
    void OnDisable() override;

  protected:
    // Every setter calls it: the physics world reads the fields again at its next step (or ray
    // cast) and leaves colliders whose fields nobody touched alone.
    void FieldsChanged();
    // A setter's whole work: the field takes the value and the change is flagged.
    template <class T>
    void Edit(T& field, T value) {
        field = std::move(value);
        FieldsChanged();
    }

  private:
    friend class physics_detail::PhysicsEngine;
    bool isTrigger_ = false;
    Vec3 center_;
    std::unique_ptr<physics_detail::ColliderProxy> proxy_;
};

}  // namespace knead
