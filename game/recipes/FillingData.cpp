// A filling pick, dressed into the kitchen by the kitchen's dresser (CatalogueDresser).
#include "game/recipes/FillingData.h"

#include "game/recipes/CatalogueDresser.h"

namespace knead {

void FillingData::SettingFilling(OrderDataHandler& orderDataHandler) {
    if (CatalogueDresser* dresser = CatalogueDresser::Current())
        dresser->SettingFilling(*this, orderDataHandler);
}

}  // namespace knead
