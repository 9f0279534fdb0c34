// A sphere collider; its radius grows with the largest axis of the object's scale.
#pragma once

#include "engine/physics/Collider.h"

namespace knead {

class SphereCollider : public Collider {
  public:
    float radius = 0.5f;

    void DescribeShape(ColliderShapeParams& out) const override;
    void Reflect(Fields& fields) override;
};

}  // namespace knead
