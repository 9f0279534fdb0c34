// One filling entry of the catalogue: the parent of its pieces in the bowl and its data asset,
// and the dressing of the kitchen when the player picks it.
#pragma once

#include <memory>

#include "engine/scene/Fields.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"
#include "game/recipes/SO_FillingData.h"

namespace knead {

class OrderDataHandler;

struct FillingData {
    // Holds the filling controllers of this filling's pieces.
    Ref<SceneObject> FillingGO;
    std::shared_ptr<SO_FillingData> mainData;

    // Shows the pieces, fills the loaf, colours the filling painter and makes these pieces the
    // level's filling controllers (replacing any earlier list).
    void SettingFilling(OrderDataHandler& orderDataHandler);

    void Reflect(Fields& f) { f("FillingGO", FillingGO)("mainData", mainData); }
};

}  // namespace knead
