// A decor model's stove materials, handed to the level's stove by the kitchen's dresser
// (CatalogueDresser).
#include "game/recipes/DecorHandler.h"

#include "engine/scene/TypeRegistry.h"
#include "game/recipes/CatalogueDresser.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(DecorHandler);

void DecorHandler::SetupMaterials() {
    if (CatalogueDresser* dresser = CatalogueDresser::Current()) dresser->SetupMaterials(*this);
}

}  // namespace knead
