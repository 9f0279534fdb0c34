// A capsule collider.
#include "engine/physics/CapsuleCollider.h"

#include "engine/scene/TypeRegistry.h"

namespace knead {

// Supplies the capsule's dimensions and axis, unscaled, to the physics engine and to reflection.
KNEAD_REGISTER_COMPONENT(CapsuleCollider);

void CapsuleCollider::DescribeShape(ColliderShapeParams& out) const {
    out.shape = ColliderShape::Capsule;
    out.center = Center();
    out.radius = radius_;
    // End to end: the default height 2 and radius 0.5 leave 1 between the caps' centres.
    out.height = height_;
    out.direction = direction_;
}

void CapsuleCollider::Reflect(Fields& fields) {
    Collider::Reflect(fields);
    fields("radius", radius_)("height", height_)("direction", direction_);
}

}  // namespace knead
