// Builds and sizes the Bullet shapes of colliders (internal to engine/physics).
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/PhysicsProxies.h"

namespace knead {
namespace physics_detail {

// Triangles baked for collision, kept per mesh and version while the mesh lives, so that the
// next level's colliders (a scene load makes them anew from the same mesh assets) and a second
// collider of the same mesh share one bake instead of building the tree again. The baked data
// is never changed after it is made; a collider holds its own reference, so an edited mesh (a
// new version) or a freed one never leaves a collider with stale or dangling triangles.
class BakedMeshes {
  public:
    // The bake of `mesh` at `version` (made now when none is kept); null `owner` bakes unkept.
    std::shared_ptr<MeshShapeData> Get(const std::shared_ptr<Mesh>& owner, const Mesh& mesh, uint64_t version);
    int BakesMade() const { return bakesMade_; }

  private:
    struct Entry {
        std::weak_ptr<Mesh> mesh;
        const Mesh* address = nullptr;
        uint64_t version = 0;
        std::shared_ptr<MeshShapeData> data;
    };
    std::vector<Entry> entries_;
    int bakesMade_ = 0;
};

class ShapeFactory {
  public:
    // A new shape for the parameters, or null when they give none (no mesh, no triangles).
    // hull: a mesh is used as its convex hull. meshData receives the shared triangle data, taken
    // from `baked` (the mesh's owner is `meshOwner`).
    static SlotPtr<btCollisionShape> Build(const ColliderShapeParams& params, bool hull,
                                                   std::shared_ptr<MeshShapeData>& meshData, BakedMeshes& baked,
                                                   const std::shared_ptr<Mesh>& meshOwner);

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

    // The mesh's triangles baked for collision (BakedMeshes keeps them for reuse).
    static std::shared_ptr<MeshShapeData> BakeMesh(const Mesh& mesh);
};

}  // namespace physics_detail
}  // namespace knead
