// A triangle-mesh collider.
#include "engine/physics/MeshCollider.h"

#include "engine/scene/TypeRegistry.h"
#include "engine/assets/Mesh.h"

namespace knead {

// Describes a mesh by pointer and version, which the engine compares to decide on a rebuild.
KNEAD_REGISTER_COMPONENT(MeshCollider);

void MeshCollider::DescribeShape(ColliderShapeParams& out) const {
    out.shape = ColliderShape::Mesh;
    out.center = Center();
    out.mesh = mesh_.get();
    // Reveals edits inside the same mesh, where the pointer stays equal; 0 without a mesh.
    out.meshVersion = mesh_ ? mesh_->version : 0;
    out.convex = convex_;
}

void MeshCollider::Reflect(Fields& fields) {
    Collider::Reflect(fields);
    fields("mesh", mesh_)("convex", convex_);
}

}  // namespace knead
