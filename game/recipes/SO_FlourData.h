// One flour of the recipe catalogue: its picture, paint colour, dough materials, box model,
// crumb colours and the loaf materials for each bread shape.
#pragma once

#include <memory>

#include "engine/assets/Texture.h"
#include "engine/base/Math.h"
#include "engine/render/ColorSource.h"
#include "engine/render/Material.h"
#include "engine/scene/World.h"
#include "game/core/Order.h"
#include "game/recipes/SO_ShapeMaterials.h"

namespace knead {

class SO_FlourData : public DataAsset {
public:
    // Shown on the choice button, the order card and the result window.
    std::shared_ptr<Texture> Icon;
    // Paint colour of the flour-colour painter.
    Color colorForMixing{1, 1, 1, 1};
    // The raw flour body; its main colour is also the mixing painter's colour.
    std::shared_ptr<Material> flourMaterial;
    // The mixed dough body and the lumps in the water.
    std::shared_ptr<Material> readyDoughMaterial;
    // The box model placed at a choice button's box slot and tipped over the bowl.
    std::shared_ptr<Template> flourBoxPrefab;
    // Colours of the crumbs thrown while slicing.
    ColorSource crumbsColors;
    std::shared_ptr<SO_ShapeMaterials> roundMaterials;
    std::shared_ptr<SO_ShapeMaterials> squareMaterials;
    std::shared_ptr<SO_ShapeMaterials> ovalMaterials;

    // The loaf materials for a shape; null for a value outside the three shapes.
    SO_ShapeMaterials* MaterialsFor(BreadShape shape) const {
        switch (shape) {
            case BreadShape::Round: return roundMaterials.get();
            case BreadShape::Square: return squareMaterials.get();
            case BreadShape::Oval: return ovalMaterials.get();
        }
        return nullptr;
    }

    void Reflect(Fields& f) override {
        f("Icon", Icon)("colorForMixing", colorForMixing)("flourMaterial", flourMaterial)(
            "readyDoughMaterial", readyDoughMaterial)("flourBoxPrefab", flourBoxPrefab)(
            "crumbsColors", crumbsColors)("roundMaterials", roundMaterials)(
            "squareMaterials", squareMaterials)("ovalMaterials", ovalMaterials);
    }
};

}  // namespace knead
