// A collider made of a mesh's triangles; a simulated rigid body uses the mesh's convex hull.
#pragma once

#include <memory>

#include "engine/physics/Collider.h"

namespace knead {

class MeshCollider : public Collider {
  public:
    const std::shared_ptr<Mesh>& GetMesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<Mesh> mesh) { Edit(mesh_, std::move(mesh)); }
    // Use the convex hull even where triangles could be used (static and kinematic objects).
    bool Convex() const { return convex_; }
    void SetConvex(bool convex) { Edit(convex_, convex); }

    void DescribeShape(ColliderShapeParams& out) const override;
    void Reflect(Fields& fields) override;

  private:
    std::shared_ptr<Mesh> mesh_;
    bool convex_ = false;
};

}  // namespace knead
