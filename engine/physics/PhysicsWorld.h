// The physics engine system of a world: steps the simulation, reports trigger contacts and
// answers ray casts. Made on first use: World::Current().System<PhysicsWorld>().
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/EngineSystem.h"
#include "engine/base/Math.h"

namespace knead {

class Collider;

namespace physics_detail {
class PhysicsEngine;
}

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
// Longest ray the world casts; longer requests are cut to it.
constexpr float kMaxRayDistance = 1.0e6f;

struct RaycastHit {
    Vec3 point;
    Vec3 normal;  // unit, facing the ray's origin side
    float distance = 0;
    Collider* collider = nullptr;  // valid until the collider is destroyed
    // Texture coordinate at the hit on a triangle-mesh collider (barycentric mix of the hit
    // triangle's uvs); (0, 0) elsewhere.
    Vec2 textureCoord;
    int triangleIndex = -1;  // triangle of the mesh (sub-meshes in order), or -1
};

class PhysicsWorld : public EngineSystem {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The current world's physics (made on first use).
    static PhysicsWorld& Current();

    void OnPhysicsStep(float step) override;
    void OnObjectsLeaving(const SceneObject& root) override;
    void OnDestructionsDue() override;

    Vec3 Gravity() const;
    void SetGravity(Vec3 g);

    // The layer collision matrix (32 x 32, symmetric, every pair on at first). Pairs of layers
    // that are off neither collide nor report trigger contacts.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayerCollision(int layerA, int layerB) const;

    // Whether ray casts hit trigger colliders (they do unless switched off).
    bool queriesHitTriggers = true;

    // The nearest hit along the ray within maxDistance on the layers of layerMask (bit n for
    // layer n). Transforms changed since the last step are taken into account.
    bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit);
    // Every collider the ray passes (its nearest hit each), nearest first; returns the count.
    int RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask,
                   std::vector<RaycastHit>& hits);

    // Brings the simulation up to date with transforms and colliders edited since the last step.
    void SyncTransforms();

    // Figures for tests and benchmarks.
    int TriggerContactsLastStep() const;
    int CollidersInWorld() const;
    // Pairs holding the physics library's contact points: solid pairs it has met and the
    // trigger pairs that were tested (each costs about a kilobyte).
    int ContactCachesHeld() const;
    // Allocations made by the physics library since start (counted through its allocator hook).
    static uint64_t LibraryAllocationCount();
    // Meshes baked into collision triangles by this world so far (a mesh's bake is shared by its
    // colliders and kept while the mesh lives, so a scene loaded again bakes none anew).
    int MeshBakesMade() const;

    // The Bullet side, for the physics components.
    physics_detail::PhysicsEngine& Engine() { return *engine_; }

  private:
    std::unique_ptr<physics_detail::PhysicsEngine> engine_;
};

}  // namespace knead
