// Shortcuts to the current world's physics for game code: ray casts and the layer matrix.
#pragma once

#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace knead {

class Physics {
  public:
    static bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kMaxRayDistance,
                        uint32_t layerMask = kAllLayers);
    static int RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask,
                          std::vector<RaycastHit>& hits);
    static void SetLayerCollision(int layerA, int layerB, bool collide);
    static bool LayerCollision(int layerA, int layerB);
};

}  // namespace knead
