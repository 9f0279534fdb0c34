// Sits on a kitchen-decor model and hands that decor's stove materials to the kitchen.
#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "game/recipes/SO_SpecDecorMaterials.h"

namespace knead {

class DecorHandler : public Component {
public:
    std::shared_ptr<SO_SpecDecorMaterials> specMaterials;

    // Puts the stove materials on the level's stove; nothing without a level or its handler.
    void SetupMaterials();

    void Reflect(Fields& f) override { f("specMaterials", specMaterials); }
};

}  // namespace knead
