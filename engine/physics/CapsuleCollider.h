// A capsule collider along one local axis; height is measured end to end, caps included.
#pragma once

#include "engine/physics/Collider.h"

namespace knead {

class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // 0 x, 1 y, 2 z

    void DescribeShape(ColliderShapeParams& out) const override;
    void Reflect(Fields& fields) override;
};

}  // namespace knead
