// Dressing the kitchen for a chosen filling.
#include "game/recipes/FillingData.h"

#include "game/controls/SlicedBreadController.h"
#include "game/level/LevelManager.h"
#include "game/painting/TextureMorphing.h"
#include "game/props/FillingController.h"
#include "game/recipes/OrderDataHandler.h"

namespace knead {

// Shows the chosen pieces, then passes the filling's data to the loaf and the painter, and finally
// rebuilds the level's list of breakable items from the children of the pieces' parent. The loaf
// is the one the level currently holds, so the bread shape has to be set before the filling.
void FillingData::SettingFilling(OrderDataHandler& orderDataHandler) {
    SceneObject* pieces = FillingGO.Get();
    if (pieces) pieces->SetActive(true);
    // The pieces are already visible at this point; without data the level's old list also stays.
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
        // Without a parent object the list stays empty.
        if (pieces) {
            std::vector<FillingController*> found;
            pieces->GetComponentsInChildren(found);
            for (FillingController* c : found) level->fillingControllers.push_back(c);
        }
    }
}

}  // namespace knead
