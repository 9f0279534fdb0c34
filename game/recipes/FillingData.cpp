// Dressing the kitchen for a chosen filling.
#include "game/recipes/FillingData.h"

#include "game/controls/SlicedBreadController.h"
#include "game/level/LevelManager.h"
#include "game/painting/TextureMorphing.h"
#include "game/props/FillingController.h"
#include "game/recipes/OrderDataHandler.h"

namespace knead {

namespace {
// True when `object` and each of its parents up to `top` are switched on themselves.
bool ActiveUpTo(const SceneObject& object, const SceneObject& top) {
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        const SceneObject& o = t->GetSceneObject();
        if (!o.ActiveSelf()) return false;
        if (&o == &top) return true;
    }
    return true;
}
}  // namespace

void FillingData::SettingFilling(OrderDataHandler& orderDataHandler) {
    SceneObject* pieces = FillingGO.Get();
    if (pieces) pieces->SetActive(true);
    if (!mainData) return;
    LevelManager* level = LevelManager::Instance();
    if (level) {
        if (SlicedBreadController* loaf = level->sliceBread.Get()) loaf->SettingFilling(mainData->partsPrefabs);
    }
    if (TextureAddPixels* painter = orderDataHandler.fillingColor.Get())
        painter->PixelColor = mainData->colorForMixing;
    if (level) {
        // Replaced, not extended: only the chosen filling's pieces break and stick later.
        level->fillingControllers.clear();
        if (pieces) {
            // The container above the filling is still switched off at the pick (the level
            // shows it when the pieces drop), so the search cannot go by the hierarchy's active
            // state: it takes every item whose own objects up to FillingGO are switched on.
            std::vector<FillingController*> found;
            pieces->GetComponentsInChildren(found, true);
            for (FillingController* c : found)
                if (ActiveUpTo(c->GetSceneObject(), *pieces)) level->fillingControllers.push_back(c);
        }
    }
}

}  // namespace knead
