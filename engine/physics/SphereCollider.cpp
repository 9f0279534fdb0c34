// A sphere collider.
#include "engine/physics/SphereCollider.h"

#include "engine/scene/TypeRegistry.h"

namespace knead {

// Passes the collider's centre and radius on as they are, with no scaling here, and reflects the
// base collider's fields before the radius.
KNEAD_REGISTER_COMPONENT(SphereCollider);

void SphereCollider::DescribeShape(ColliderShapeParams& out) const {
    out.shape = ColliderShape::Sphere;
    out.center = Center();
    out.radius = radius_;
}

void SphereCollider::Reflect(Fields& fields) {
    Collider::Reflect(fields);
    fields("radius", radius_);
}

}  // namespace knead
