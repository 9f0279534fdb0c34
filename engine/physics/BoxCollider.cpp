// A box collider.
#include "engine/physics/BoxCollider.h"

#include "engine/scene/TypeRegistry.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(BoxCollider);

void BoxCollider::DescribeShape(ColliderShapeParams& out) const {
    out.shape = ColliderShape::Box;
    out.center = center;
    out.size = size;
}

void BoxCollider::Reflect(Fields& fields) {
    Collider::Reflect(fields);
    fields("size", size);
}

}  // namespace knead
