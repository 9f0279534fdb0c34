// A capsule collider.
#include "engine/physics/CapsuleCollider.h"

#include "engine/scene/TypeRegistry.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(CapsuleCollider);

void CapsuleCollider::DescribeShape(ColliderShapeParams& out) const {
    out.shape = ColliderShape::Capsule;
    out.center = center;
    out.radius = radius;
    out.height = height;
    out.direction = direction;
}

void CapsuleCollider::Reflect(Fields& fields) {
    Collider::Reflect(fields);
    fields("radius", radius)("height", height)("direction", direction);
}

}  // namespace knead
