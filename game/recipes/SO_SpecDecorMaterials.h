// The stove materials of one kitchen decor.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/scene/World.h"

namespace knead {

class SO_SpecDecorMaterials : public DataAsset {
public:
    std::shared_ptr<Material> stoveBase;
    std::shared_ptr<Material> stoveButtons;
    // One per material slot of the stove door, in slot order.
    std::vector<std::shared_ptr<Material>> stoveDoor;
    std::shared_ptr<Material> stoveDoorHandle;

    void Reflect(Fields& f) override {
        f("stoveBase", stoveBase)("stoveButtons", stoveButtons)("stoveDoor", stoveDoor)(
            "stoveDoorHandle", stoveDoorHandle);
    }
};

}  // namespace knead
