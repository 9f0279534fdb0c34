// One flour entry of the catalogue: the kitchen objects that belong to it and its data asset,
// and the dressing of the kitchen when the player picks it.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Fields.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"
#include "game/core/Order.h"
#include "game/recipes/SO_FlourData.h"

namespace knead {

class TextureAddPixels;

struct FlourData {
    // Kitchen objects shown when this flour is chosen.
    std::vector<Ref<SceneObject>> flourObjects;
    std::shared_ptr<SO_FlourData> mainData;

    // Shows the flour's objects and puts its materials and colours on the level's dough
    // bodies, water lumps, loaf, painter and slicing crumbs. The shape must be set first.
    void SettingFlour(BreadShape breadShape, TextureAddPixels* flourMix);

    void Reflect(Fields& f) { f("flourObjects", flourObjects)("mainData", mainData); }
};

}  // namespace knead
