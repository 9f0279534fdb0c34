// The physics engine system of a world; the work is PhysicsEngine's.
#include "engine/physics/PhysicsWorld.h"

#include "engine/scene/World.h"
#include "engine/physics/PhysicsEngine.h"

namespace knead {

// Puts a thin front over one physics engine, made in the constructor and held as long as this
// object lives. The world's step, leaving and destruction events go straight to it, as do
// settings, queries and counters. The one thing added on the way is the queriesHitTriggers
// setting, which both ray casts pass along.
PhysicsWorld::PhysicsWorld() : engine_(std::make_unique<physics_detail::PhysicsEngine>()) {}
// Defaulted here and not in the header, where PhysicsEngine is only declared: deleting it through
// engine_ needs the full type.
PhysicsWorld::~PhysicsWorld() = default;

// Looked up anew at each call, so a kept reference still means the old world after the current one
// changes.
PhysicsWorld& PhysicsWorld::Current() {
    return World::Current().System<PhysicsWorld>();
}

void PhysicsWorld::OnObjectsLeaving(const SceneObject& root) { engine_->PrepareLeaving(root); }

void PhysicsWorld::OnDestructionsDue() { engine_->PrepareDestructions(); }

void PhysicsWorld::OnPhysicsStep(float step) {
    engine_->Step(step);
}

Vec3 PhysicsWorld::Gravity() const {
    return engine_->Gravity();
}
void PhysicsWorld::SetGravity(Vec3 g) {
    engine_->SetGravity(g);
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    engine_->SetLayerCollision(layerA, layerB, collide);
}
bool PhysicsWorld::LayerCollision(int layerA, int layerB) const {
    return engine_->LayerCollision(layerA, layerB);
}

// The flag is read at call time, so a change to it counts from the next cast.
bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit) {
    return engine_->Raycast(ray, maxDistance, layerMask, queriesHitTriggers, hit);
}

int PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask,
                             std::vector<RaycastHit>& hits) {
    return engine_->RaycastAll(ray, maxDistance, layerMask, queriesHitTriggers, hits);
}

void PhysicsWorld::SyncTransforms() {
    engine_->Sync();
}

int PhysicsWorld::TriggerContactsLastStep() const {
    return engine_->TriggerContactsLastStep();
}
int PhysicsWorld::CollidersInWorld() const {
    return engine_->CollidersInWorld();
}
int PhysicsWorld::ContactCachesHeld() const {
    return engine_->ContactCachesHeld();
}
int PhysicsWorld::MeshBakesMade() const { return engine_->MeshBakesMade(); }
uint64_t PhysicsWorld::LibraryAllocationCount() {
    return physics_detail::PhysicsEngine::AllocationCount();
}

}  // namespace knead
