// A shape's scene set, shown and hidden by the kitchen's dresser (CatalogueDresser).
#include "game/recipes/BreadShapeData.h"

#include "game/dough/DoughController.h"
#include "game/props/SlicedBreadController.h"
#include "game/recipes/CatalogueDresser.h"

namespace knead {

void BreadShapeData::Reflect(Fields& f) {
    f("doughModeling", doughModeling)("doughModelingResult", doughModelingResult)(
        "slicedBreadController", slicedBreadController)("conturGO", conturGO);
}

void BreadShapeData::SettingShape() {
    if (CatalogueDresser* dresser = CatalogueDresser::Current()) dresser->SettingShape(*this);
}

void BreadShapeData::OffShape() {
    if (CatalogueDresser* dresser = CatalogueDresser::Current()) dresser->OffShape(*this);
}

}  // namespace knead
