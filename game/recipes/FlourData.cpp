// Dressing the kitchen for a chosen flour.
#include "game/recipes/FlourData.h"

#include "game/controls/SlicedBreadController.h"
#include "game/controls/UI_SlicingJoystick.h"
#include "game/dough/DoughController.h"
#include "game/level/LevelManager.h"
#include "game/painting/TextureMorphing.h"
#include "game/props/WaterMeshController.h"
#include "game/ui/UI_MainManager.h"

namespace knead {

// Spreads one flour's data over the kitchen: shape-dependent materials to the shaped dough and the
// loaf, shared ones to the mixing dough and the water, and colours to the painter and the crumbs.
// Each target is looked up on its own and skipped when absent, so a partly built scene still gets
// the rest.
void FlourData::SettingFlour(BreadShape breadShape, TextureAddPixels* flourMix) {
    for (const Ref<SceneObject>& o : flourObjects)
        if (SceneObject* object = o.Get()) object->SetActive(true);
    // The flour's objects are shown even when it has no data asset.
    if (!mainData) return;
    LevelManager* level = LevelManager::Instance();

    // The loaf's materials follow the order's shape, which is set before any flour is picked.
    if (const SO_ShapeMaterials* shape = mainData->MaterialsFor(breadShape); shape && level) {
        // The dough and the loaf get the same baked material, so the look does not change when one
        // gives way to the other.
        if (DoughController* dough = level->doughModeling.Get()) dough->SetMaterial(shape->bakedBlend);
        if (SlicedBreadController* loaf = level->sliceBread.Get())
            loaf->SetNewMaterials(shape->bakedBlend, shape->slicedInside);
    }

    if (level) {
        if (DoughController* flour = level->doughMixingStart.Get()) flour->SetMaterial(mainData->flourMaterial);
        if (DoughController* dough = level->doughMixingReady.Get()) dough->SetMaterial(mainData->readyDoughMaterial);
        // The lumps take the finished dough's material, not the raw flour's.
        if (WaterMeshController* water = level->waterController.Get())
            water->ResetLumpsMaterial(mainData->readyDoughMaterial);
    }

    // The painter's colour is read from the flour material, so paint and flour match without a
    // separate setting.
    if (flourMix && mainData->flourMaterial) flourMix->PixelColor = mainData->flourMaterial->MainColor();

    if (UI_MainManager* ui = UI_MainManager::Instance())
        if (UI_SlicingJoystick* slicing = ui->slicingJoystick.Get()) slicing->SetCrumbsColor(mainData->crumbsColors);
}

}  // namespace knead
