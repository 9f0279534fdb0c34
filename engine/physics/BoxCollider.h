// A box collider; its size is scaled per axis by the object's scale.
#pragma once

#include "engine/physics/Collider.h"

namespace knead {

class BoxCollider : public Collider {
  public:
    // Full edge lengths in the object's local space.
    Vec3 Size() const { return size_; }
    void SetSize(Vec3 size) { Edit(size_, size); }

    void DescribeShape(ColliderShapeParams& out) const override;
    void Reflect(Fields& fields) override;

  private:
    Vec3 size_{1, 1, 1};
};

}  // namespace knead
