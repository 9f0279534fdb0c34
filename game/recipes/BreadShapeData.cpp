// Showing and hiding one shape's scene set, and handing it to the level.
#include "game/recipes/BreadShapeData.h"

#include "game/controls/SlicedBreadController.h"
#include "game/dough/DoughController.h"
#include "game/level/LevelManager.h"

namespace knead {

namespace {
// Switches the objects of one bread shape on or off together and, when showing them, points the
// level at this shape's dough, target form and loaf. Hiding leaves the level's references alone,
// so other sets can be hidden before or after the chosen one is shown. The helper skips references
// that are not set, so a shape may lack some of its parts.
template <class T>
void SetObjectActive(const Ref<T>& component, bool active) {
    if (T* c = component.Get()) c->GetSceneObject().SetActive(active);
}
}  // namespace

void BreadShapeData::Reflect(Fields& f) {
    f("doughModeling", doughModeling)("doughModelingResult", doughModelingResult)(
        "slicedBreadController", slicedBreadController)("conturGO", conturGO);
}

void BreadShapeData::SettingShape() {
    SetObjectActive(doughModeling, true);
    SetObjectActive(slicedBreadController, true);
    if (SceneObject* o = conturGO.Get()) o->SetActive(true);
    if (LevelManager* level = LevelManager::Instance()) {
        level->doughModeling = doughModeling;
        // The target form is only handed over; neither showing nor hiding the set changes whether
        // it is active.
        level->doughModelingResult = doughModelingResult;
        // One body is shaped and then baked.
        level->doughBaking = doughModeling;
        level->sliceBread = slicedBreadController;
    }
}

void BreadShapeData::OffShape() {
    SetObjectActive(doughModeling, false);
    SetObjectActive(slicedBreadController, false);
    if (SceneObject* o = conturGO.Get()) o->SetActive(false);
}

}  // namespace knead
