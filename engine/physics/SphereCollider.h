// A sphere collider; its radius grows with the largest axis of the object's scale.
#pragma once

#include "engine/physics/Collider.h"

namespace knead {

class SphereCollider : public Collider {
  public:
    float Radius() const { return radius_; }
    void SetRadius(float radius) { Edit(radius_, radius); }

    void DescribeShape(ColliderShapeParams& out) const override;
    void Reflect(Fields& fields) override;

  private:
    float radius_ = 0.5f;
};

}  // namespace knead
