// Builds and sizes the Bullet shapes of colliders (internal to engine/physics).
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/physics/PhysicsProxies.h"

namespace knead {
namespace physics_detail {

class ShapeFactory {
  public:
    // A new shape for the parameters, or null when they give none (no mesh, no triangles).
    // hull: a mesh is used as its convex hull. meshData receives the shared triangle data.
    static std::unique_ptr<btCollisionShape> Build(const ColliderShapeParams& params, bool hull,
                                                   std::shared_ptr<MeshShapeData>& meshData);

    // Sizes a shape made by Build for the object's lossy scale without allocating; false when
    // the result has no volume (a zero scale, a zero radius).
    // Spheres, the shape of most bones, are sized inline.
    static bool Fit(btCollisionShape& shape, const ColliderShapeParams& params, Vec3 scale) {
        if (params.shape != ColliderShape::Sphere) return FitOther(shape, params, scale);
        const float r = std::fabs(params.radius) *
                        std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
        if (r < kMinExtent) return false;
        static_cast<btSphereShape&>(shape).setUnscaledRadius(r);
        return true;
    }

    // Below this a shape has no volume and stays out of the world.
    static constexpr float kMinExtent = 1e-6f;

  private:
    static bool FitOther(btCollisionShape& shape, const ColliderShapeParams& params, Vec3 scale);

  public:
    // The collider's pose in the world for its object's transform.
    static btTransform PoseOf(const Transform& t, Vec3 center);

    // The mesh's triangles baked for collision (each collider bakes its own copy, so a mesh
    // edited later, or freed, never leaves a collider with stale data).
    static std::shared_ptr<MeshShapeData> BakeMesh(const Mesh& mesh);
};

}  // namespace physics_detail
}  // namespace knead
