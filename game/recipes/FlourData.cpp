// A flour pick, dressed into the kitchen by the kitchen's dresser (CatalogueDresser).
#include "game/recipes/FlourData.h"

#include "game/recipes/CatalogueDresser.h"

namespace knead {

void FlourData::SettingFlour(BreadShape breadShape, TextureAddPixels* flourMix) {
    if (CatalogueDresser* dresser = CatalogueDresser::Current())
        dresser->SettingFlour(*this, breadShape, flourMix);
}

}  // namespace knead
