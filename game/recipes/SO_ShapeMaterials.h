// The loaf materials of one flour in one bread shape: the baked crust and the cut faces.
#pragma once

#include <memory>

#include "engine/render/Material.h"
#include "engine/scene/World.h"

namespace knead {

class SO_ShapeMaterials : public DataAsset {
public:
    // The shaped and baked dough body, and the sliced loaf's crust.
    std::shared_ptr<Material> bakedBlend;
    // The loaf's cut faces.
    std::shared_ptr<Material> slicedInside;

    void Reflect(Fields& f) override { f("bakedBlend", bakedBlend)("slicedInside", slicedInside); }
};

}  // namespace knead
