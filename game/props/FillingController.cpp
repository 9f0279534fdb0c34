// Breaking a filling item into its pieces.
#include "game/props/FillingController.h"

#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"

namespace knead {

// Switches the whole item off first, then walks the list of bodies and re-parents each piece that
// still exists, so the pieces are no longer hidden along with the item.
KNEAD_REGISTER_COMPONENT(FillingController);

void FillingController::Reflect(Fields& f) {
    f("partsGO", partsGO)("partsRigidbodies", partsRigidbodies);
}

void FillingController::Destruct(Transform* new_parent) {
    GetSceneObject().SetActive(false);
    for (const Ref<RigidBody>& piece : partsRigidbodies) {
        if (piece) piece->GetTransform().SetParent(new_parent, true);
    }
}

}  // namespace knead
