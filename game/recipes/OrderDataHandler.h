// The recipe catalogue of the level: flours, fillings and the three shape sets, the painters
// that take the chosen colours, and the stove whose materials follow the kitchen decor.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "game/recipes/BreadShapeData.h"
#include "game/recipes/FillingData.h"
#include "game/recipes/FlourData.h"
#include "game/recipes/SO_SpecDecorMaterials.h"

namespace knead {

class TextureAddPixels;

class OrderDataHandler : public Component {
public:
    // Takes the chosen flour material's main colour.
    Ref<TextureAddPixels> flourMixingTexture;
    std::vector<std::shared_ptr<FlourData>> flour;
    // Takes the chosen flour's mixing colour.
    Ref<TextureAddPixels> flourColor;
    // Where the flour boxes' dust effects play.
    Ref<Transform> FlourEffectsPoint;
    BreadShapeData roundShape;
    BreadShapeData squareShape;
    BreadShapeData ovalShape;
    std::vector<std::shared_ptr<FillingData>> filling;
    // Takes the chosen filling's mixing colour.
    Ref<TextureAddPixels> fillingColor;
    Ref<MeshRenderer> stoveBase;
    Ref<MeshRenderer> stoveButtons;
    Ref<MeshRenderer> stoveDoor;
    Ref<MeshRenderer> stoveDoorHandle;
    // The set of the current order's shape (not read from the scene).
    BreadShapeData currentShapeData;

    void Reflect(Fields& f) override;
    void OnCreate() override;

    // Shows the set of that shape, hides the other two and makes it current.
    void SettingBreadShape(BreadShape breadShape);
    // Three distinct catalogue indexes in the order they were drawn (fewer when the catalogue
    // is smaller than three).
    std::vector<int> GetRandomFlourIndexes3() const;
    std::vector<int> GetRandomFillingIndexes3() const;
    // The entry at index, or null outside the catalogue.
    std::shared_ptr<FlourData> GetFlourgData(int index) const;
    std::shared_ptr<FillingData> GetFillingData(int index) const;
    // Dress the kitchen for an entry (by identity) or an index; nothing for an unknown one.
    void SettingFlour(const std::shared_ptr<FlourData>& _data);
    void SettingFlour(int index);
    void SettingFilling(const std::shared_ptr<FillingData>& _data);
    void SettingFilling(int index);
    // Puts a decor's materials on the stove.
    void SetStoveMaterials(const SO_SpecDecorMaterials* stoveMaterials);
};

}  // namespace knead
