// A capsule collider along one local axis; height is measured end to end, caps included.
#pragma once

#include "engine/physics/Collider.h"

namespace knead {

class CapsuleCollider : public Collider {
  public:
    float Radius() const { return radius_; }
    void SetRadius(float radius) { Edit(radius_, radius); }
    float Height() const { return height_; }
    void SetHeight(float height) { Edit(height_, height); }
    int Direction() const { return direction_; }  // 0 x, 1 y, 2 z
    void SetDirection(int direction) { Edit(direction_, direction); }

    void DescribeShape(ColliderShapeParams& out) const override;
    void Reflect(Fields& fields) override;

  private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace knead
