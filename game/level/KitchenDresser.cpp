// The kitchen's dressing for the catalogue's picks: the work behind the catalogue entries'
// SettingShape, SettingFlour, SettingFilling and the stove's decor, done here in the level's
// room, which owns the dough bodies, the loaf, the water, the painters and the interface they
// touch. Installed once for the whole run; every step reaches the level that is there, if any.
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/controls/UI_SlicingJoystick.h"
#include "game/dough/DoughController.h"
#include "game/level/LevelManager.h"
#include "game/painting/TextureMorphing.h"
#include "game/props/FillingController.h"
#include "game/props/SlicedBreadController.h"
#include "game/props/WaterMeshController.h"
#include "game/recipes/CatalogueDresser.h"
#include "game/recipes/DecorHandler.h"
#include "game/recipes/OrderDataHandler.h"
#include "game/ui/UI_MainManager.h"

namespace knead {

namespace {

template <class T>
void SetObjectActive(const Ref<T>& component, bool active) {
    if (T* c = component.Get()) c->GetSceneObject().SetActive(active);
}

// True when `object` and each of its parents up to `top` are switched on themselves.
bool ActiveUpTo(const SceneObject& object, const SceneObject& top) {
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        const SceneObject& o = t->GetSceneObject();
        if (!o.ActiveSelf()) return false;
        if (&o == &top) return true;
    }
    return true;
}

class KitchenDresser final : public CatalogueDresser {
public:
    void SettingShape(BreadShapeData& shape) override {
        SetObjectActive(shape.doughModeling, true);
        SetObjectActive(shape.slicedBreadController, true);
        if (SceneObject* o = shape.conturGO.Get()) o->SetActive(true);
        if (LevelManager* level = LevelManager::Instance()) {
            level->doughModeling = shape.doughModeling;
            level->doughModelingResult = shape.doughModelingResult;
            // One body is shaped and then baked.
            level->doughBaking = shape.doughModeling;
            level->sliceBread = shape.slicedBreadController;
        }
    }

    void OffShape(BreadShapeData& shape) override {
        SetObjectActive(shape.doughModeling, false);
        SetObjectActive(shape.slicedBreadController, false);
        if (SceneObject* o = shape.conturGO.Get()) o->SetActive(false);
    }

    void SettingFlour(FlourData& flour, BreadShape breadShape, TextureAddPixels* flourMix) override {
        for (const Ref<SceneObject>& o : flour.flourObjects)
            if (SceneObject* object = o.Get()) object->SetActive(true);
        const SO_FlourData* mainData = flour.mainData.get();
        if (!mainData) return;
        LevelManager* level = LevelManager::Instance();

        // The loaf's materials follow the order's shape, which is set before any flour is picked.
        if (const SO_ShapeMaterials* shape = mainData->MaterialsFor(breadShape); shape && level) {
            if (DoughController* dough = level->doughModeling.Get())
                dough->SetMaterial(shape->bakedBlend);
            if (SlicedBreadController* loaf = level->sliceBread.Get())
                loaf->SetNewMaterials(shape->bakedBlend, shape->slicedInside);
        }

        if (level) {
            if (DoughController* d = level->doughMixingStart.Get()) d->SetMaterial(mainData->flourMaterial);
            if (DoughController* dough = level->doughMixingReady.Get())
                dough->SetMaterial(mainData->readyDoughMaterial);
            if (WaterMeshController* water = level->waterController.Get())
                water->ResetLumpsMaterial(mainData->readyDoughMaterial);
        }

        if (flourMix && mainData->flourMaterial)
            flourMix->PixelColor = mainData->flourMaterial->MainColor();

        if (UI_MainManager* ui = UI_MainManager::Instance())
            if (UI_SlicingJoystick* slicing = ui->slicingJoystick.Get())
                slicing->SetCrumbsColor(mainData->crumbsColors);
    }

    void SettingFilling(FillingData& filling, OrderDataHandler& orderDataHandler) override {
        SceneObject* pieces = filling.FillingGO.Get();
        if (pieces) pieces->SetActive(true);
        const SO_FillingData* mainData = filling.mainData.get();
        if (!mainData) return;
        LevelManager* level = LevelManager::Instance();
        if (level) {
            if (SlicedBreadController* loaf = level->sliceBread.Get())
                loaf->SettingFilling(mainData->partsPrefabs);
        }
        SetPainterColor(orderDataHandler.fillingColor.Get(), mainData->colorForMixing);
        if (level) {
            // Replaced, not extended: only the chosen filling's pieces break and stick later.
            level->fillingControllers.clear();
            if (pieces) {
                // The container above the filling is still switched off at the pick (the level
                // shows it when the pieces drop), so the search cannot go by the hierarchy's
                // active state: it takes every item whose own objects up to FillingGO are on.
                std::vector<FillingController*> found;
                pieces->GetComponentsInChildren(found, true);
                for (FillingController* c : found)
                    if (ActiveUpTo(c->GetSceneObject(), *pieces)) level->fillingControllers.push_back(c);
            }
        }
    }

    void SetPainterColor(TextureAddPixels* painter, Color color) override {
        if (painter) painter->PixelColor = color;
    }

    void SetStoveMaterials(OrderDataHandler& handler, const SO_SpecDecorMaterials& materials) override {
        if (MeshRenderer* r = handler.stoveBase.Get()) r->SetMaterial(materials.stoveBase);
        if (MeshRenderer* r = handler.stoveButtons.Get()) r->SetMaterial(materials.stoveButtons);
        if (MeshRenderer* r = handler.stoveDoor.Get()) r->sharedMaterials = materials.stoveDoor;
        if (MeshRenderer* r = handler.stoveDoorHandle.Get()) r->SetMaterial(materials.stoveDoorHandle);
    }

    void SetupMaterials(DecorHandler& decor) override {
        LevelManager* level = LevelManager::Instance();
        if (!level) return;
        if (OrderDataHandler* handler = level->GetSceneObject().GetComponent<OrderDataHandler>())
            handler->SetStoveMaterials(decor.specMaterials.get());
    }
};

KitchenDresser theDresser;

[[maybe_unused]] const bool kDresserInstalled = [] {
    CatalogueDresser::Install(&theDresser);
    return true;
}();

}  // namespace

}  // namespace knead
