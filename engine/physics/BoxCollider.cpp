// A box collider.
#include "engine/physics/BoxCollider.h"

#include "engine/scene/TypeRegistry.h"

namespace knead {

// Adds edge lengths to the base collider's fields and describes them unscaled; the physics engine
// fits the shape to the object's scale.
KNEAD_REGISTER_COMPONENT(BoxCollider);

void BoxCollider::DescribeShape(ColliderShapeParams& out) const {
    out.shape = ColliderShape::Box;
    out.center = Center();
    out.size = size_;
}

void BoxCollider::Reflect(Fields& fields) {
    Collider::Reflect(fields);
    fields("size", size_);
}

}  // namespace knead
