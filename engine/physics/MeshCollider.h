// A collider made of a mesh's triangles; a simulated rigid body uses the mesh's convex hull.
#pragma once

#include <memory>

#include "engine/physics/Collider.h"

namespace knead {

class MeshCollider : public Collider {
  public:
    std::shared_ptr<Mesh> mesh;
    // Use the convex hull even where triangles could be used (static and kinematic objects).
    bool convex = false;

    void DescribeShape(ColliderShapeParams& out) const override;
    void Reflect(Fields& fields) override;
};

}  // namespace knead
