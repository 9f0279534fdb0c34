// The scene work the catalogue's entries ask for when the player picks them: showing a shape's
// set, putting a flour's materials and colours on the kitchen, making a filling's pieces the
// level's, colouring a painter, dressing the stove. The catalogue stays data and forwards each
// of these here; the level's room, which owns the kitchen's objects, installs the one dresser
// (game/level/KitchenDresser.cpp). Without a dresser a pick changes nothing in the scene.
#pragma once

#include "engine/base/Math.h"
#include "game/core/Order.h"

namespace knead {

class DecorHandler;
class OrderDataHandler;
class SO_SpecDecorMaterials;
class TextureAddPixels;
struct BreadShapeData;
struct FillingData;
struct FlourData;

class CatalogueDresser {
public:
    static CatalogueDresser* Current() { return current_; }
    static void Install(CatalogueDresser* dresser) { current_ = dresser; }

    virtual void SettingShape(BreadShapeData& shape) = 0;
    virtual void OffShape(BreadShapeData& shape) = 0;
    virtual void SettingFlour(FlourData& flour, BreadShape breadShape, TextureAddPixels* flourMix) = 0;
    virtual void SettingFilling(FillingData& filling, OrderDataHandler& orderDataHandler) = 0;
    // A painter of the catalogue takes a chosen entry's colour; nothing for a null painter.
    virtual void SetPainterColor(TextureAddPixels* painter, Color color) = 0;
    virtual void SetStoveMaterials(OrderDataHandler& orderDataHandler,
                                   const SO_SpecDecorMaterials& stoveMaterials) = 0;
    virtual void SetupMaterials(DecorHandler& decor) = 0;

protected:
    ~CatalogueDresser() = default;

private:
    static inline CatalogueDresser* current_ = nullptr;
};

}  // namespace knead
