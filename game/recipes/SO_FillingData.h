// One filling of the recipe catalogue: its picture, the pieces inside the sliced loaf and its
// paint colour.
#pragma once

#include <memory>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/base/Math.h"
#include "engine/scene/World.h"

namespace knead {

class SO_FillingData : public DataAsset {
public:
    std::shared_ptr<Texture> Icon;
    // The pieces that appear inside the sliced loaf.
    std::vector<std::shared_ptr<Template>> partsPrefabs;
    // Paint colour of the filling-colour painter.
    Color colorForMixing{1, 1, 1, 1};

    void Reflect(Fields& f) override {
        f("Icon", Icon)("partsPrefabs", partsPrefabs)("colorForMixing", colorForMixing);
    }
};

}  // namespace knead
