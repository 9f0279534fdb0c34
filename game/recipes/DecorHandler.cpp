// A decor model's stove materials, handed to the level's stove.
#include "game/recipes/DecorHandler.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "game/level/LevelManager.h"
#include "game/recipes/OrderDataHandler.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(DecorHandler);

void DecorHandler::SetupMaterials() {
    LevelManager* level = LevelManager::Instance();
    if (!level) return;
    if (OrderDataHandler* handler = level->GetSceneObject().GetComponent<OrderDataHandler>())
        handler->SetStoveMaterials(specMaterials.get());
}

}  // namespace knead
