// Shortcuts to the current world's physics.
#include "engine/physics/Physics.h"

namespace knead {

// Forwards each call to the world that PhysicsWorld::Current() returns at that moment and keeps no
// state here, so calls made after the current world changes reach the new one.
bool Physics::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit) {
    return PhysicsWorld::Current().Raycast(ray, maxDistance, layerMask, hit);
}

// The hit comes before the limits so that both can have defaults; the call below puts them back in
// the world's order.
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
    return PhysicsWorld::Current().Raycast(ray, maxDistance, layerMask, hit);
}

int Physics::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask,
                        std::vector<RaycastHit>& hits) {
    return PhysicsWorld::Current().RaycastAll(ray, maxDistance, layerMask, hits);
}

void Physics::SetLayerCollision(int layerA, int layerB, bool collide) {
    PhysicsWorld::Current().SetLayerCollision(layerA, layerB, collide);
}

bool Physics::LayerCollision(int layerA, int layerB) {
    return PhysicsWorld::Current().LayerCollision(layerA, layerB);
}

}  // namespace knead
