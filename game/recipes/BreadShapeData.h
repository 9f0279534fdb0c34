// The scene set of one bread shape: the dough that is shaped and baked, its target form, the
// loaf that is sliced and the outline.
#pragma once

#include "engine/scene/Fields.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"
#include "game/core/Order.h"

namespace knead {

class DoughController;
class SlicedBreadController;

struct BreadShapeData {
    Ref<DoughController> doughModeling;
    Ref<DoughController> doughModelingResult;
    Ref<SlicedBreadController> slicedBreadController;
    Ref<SceneObject> conturGO;
    // Set by the order handler; not read from the scene.
    BreadShape type = BreadShape::Round;

    // Shows this set and hands its bodies and loaf to the level (the kitchen's dresser does it).
    void SettingShape();
    // Hides this set.
    void OffShape();

    void Reflect(Fields& f);
};

}  // namespace knead
