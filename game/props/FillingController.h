// A whole filling item (a raisin, a nut) that breaks into its loose pieces in the bowl.
#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace knead {

class RigidBody;
class Transform;

class FillingController : public Component {
public:
    Ref<Transform> partsGO;
    std::vector<Ref<RigidBody>> partsRigidbodies;

    void Reflect(Fields& f) override;

    // Hides the item and moves its pieces, in list order, under `new_parent`, keeping their
    // world positions; the pieces stay visible under their active new parent.
    void Destruct(Transform* new_parent);
};

}  // namespace knead
