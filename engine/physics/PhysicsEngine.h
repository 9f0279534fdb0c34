// The Bullet world behind PhysicsWorld: registration of colliders and bodies, the step, trigger
// contacts and ray casts (internal to engine/physics).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/physics/PhysicsProxies.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/ShapeFactory.h"

namespace knead {
namespace physics_detail {

class PhysicsEngine {
  public:
    PhysicsEngine();
    ~PhysicsEngine();
    PhysicsEngine(const PhysicsEngine&) = delete;
    PhysicsEngine& operator=(const PhysicsEngine&) = delete;

    // From the components' enable and disable callbacks.
    void Enable(Collider& collider);
    void Disable(Collider& collider);
    void Enable(RigidBody& body);
    void Disable(RigidBody& body);
    // From a destructor that runs while still registered: leaves the world without touching
    // the owner's other components.
    void Release(ColliderProxy& proxy);
    void Release(BodyProxy& body);
    static std::unique_ptr<BodyProxy> MakeBody(RigidBody& body);

    void Step(float dt);
    void Sync();
    // Before the components of `root` and everything below it are disabled together (it turns
    // inactive or is destroyed, also by a scene load): the overlapping pairs of the colliders
    // about to leave are dropped in one walk of the pair cache, since the library walks the
    // whole cache for each object it removes (several milliseconds for a few hundred dough
    // bones in a busy world).
    void PrepareLeaving(const SceneObject& root);
    // The same for everything marked for destruction, before the end of the frame destroys it.
    void PrepareDestructions();
    // From RigidBody, for a registered body: a move was requested, a force added.
    void MoveRequested() { movesPending_ = true; }
    void ForceAdded() { forcesPending_ = true; }

    Vec3 Gravity() const { return gravity_; }
    void SetGravity(Vec3 g);
    void SetLayerCollision(int a, int b, bool collide);
    bool LayerCollision(int a, int b) const;

    bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, bool hitTriggers,
                 RaycastHit& hit);
    int RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask, bool hitTriggers,
                   std::vector<RaycastHit>& hits);

    int TriggerContactsLastStep() const { return contactsLastStep_; }
    int MeshBakesMade() const { return baked_.BakesMade(); }
    int CollidersInWorld() const;
    int ContactCachesHeld() const;

    // Bullet's allocations, counted through its allocator hook.
    static uint64_t AllocationCount();

  private:
    struct ContactPair {
        Ref<Collider> a, b;
        uint32_t idA = 0, idB = 0;
    };

    void Refresh(SceneObject& owner);
    void RefreshBelow(SceneObject& owner);
    SceneObject* GroupAbove(SceneObject& owner) const;
    void EnsureShape(ColliderProxy& p);
    void InsertOwn(ColliderProxy& p);
    void ExtractOwn(ColliderProxy& p);
    void InsertBody(BodyProxy& b);
    void ExtractBody(BodyProxy& b);
    void ApplySettings(BodyProxy& b);
    void UpdateMass(BodyProxy& b);
    void UpdateDamping(BodyProxy& b);
    // Takes edited fields of a collider (settings of a body); false when that refreshed the
    // object, which then needs no further sync this time.
    bool SyncFields(ColliderProxy& p, bool layerChanged);
    bool SyncSettings(BodyProxy& b);
    // The transform's version and pose version in v and poseVersion; false when the object
    // was refreshed.
    bool SyncCollider(ColliderProxy& p, uint64_t& v, uint64_t& poseVersion);
    void SyncBody(BodyProxy& b);
    // The body's pose from its transform t, whose Version(poseVersion) is v, and its main
    // collider's centre.
    void SyncPose(BodyProxy& b, const Transform& t, Vec3 center, uint64_t v, uint64_t poseVersion);
    // Marks the shape's pose or size as changed, so its pairs are tested afresh.
    void Moved(ColliderProxy* p) const {
        if (p) p->movedBeforePass = triggerPass_ + 1;
    }
    // Writes simulated poses to their transforms; true when any moved.
    bool WriteBack();
    void FindTriggerContacts();
    // Takes whether the collider's object can hear trigger contacts, once a pass.
    void TakeHearing(ColliderProxy& p) const;
    void DispatchContacts();
    bool Touching(btBroadphasePair& pair, bool unmoved);
    void FillHit(const ColliderProxy& p, const btVector3& from, const btVector3& dir,
                 float distance, const btVector3& normal, int triangle, RaycastHit& hit) const;
    int GroupOf(int layer) const { return static_cast<int>(1u << (layer & 31)); }
    int MaskOf(int layer) const { return static_cast<int>(layerMasks_[layer & 31]); }
    void AddToWorld(btRigidBody& body, int layer, bool trigger);
    void RemoveFromWorld(btRigidBody& body, bool trigger);
    // Drops the overlapping pairs of the colliders in leaving_ in one walk when there are
    // enough of them; empties leaving_.
    void DropLeavingPairs();

    struct Bullet;
    std::unique_ptr<Bullet> bt_;

    std::vector<ColliderProxy*> colliders_;
    std::vector<BodyProxy*> bodies_;
    std::vector<ColliderProxy*> scratch_;
    std::vector<ColliderProxy*> leaving_;
    std::vector<Collider*> subtreeColliders_;
    ColliderShapeParams shapeScratch_;
    BakedMeshes baked_;
    std::vector<ContactPair> contacts_;
    std::vector<SceneObject*> refreshOwners_;
    uint32_t layerMasks_[32];
    Vec3 gravity_{0, -9.81f, 0};
    int triggersInWorld_ = 0;
    int simulatedInWorld_ = 0;  // bodies in the world that are not kinematic
    // Some registered body may have a pending move, a pending force.
    bool movesPending_ = false;
    bool forcesPending_ = false;
    bool boundsFollowInStep_ = false;
    int contactsLastStep_ = 0;
    uint64_t triggerPass_ = 0;  // trigger contact passes run
    uint64_t syncPass_ = 0;     // syncs run
};

}  // namespace physics_detail
}  // namespace knead
