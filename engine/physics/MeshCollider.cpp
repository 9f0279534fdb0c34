// A triangle-mesh collider.
#include "engine/physics/MeshCollider.h"

#include "engine/scene/TypeRegistry.h"
#include "engine/assets/Mesh.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(MeshCollider);

void MeshCollider::DescribeShape(ColliderShapeParams& out) const {
    out.shape = ColliderShape::Mesh;
    out.center = center;
    out.mesh = mesh.get();
    out.meshVersion = mesh ? mesh->version : 0;
    out.convex = convex;
}

void MeshCollider::Reflect(Fields& fields) {
    Collider::Reflect(fields);
    fields("mesh", mesh)("convex", convex);
}

}  // namespace knead
