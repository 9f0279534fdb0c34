// Assembles "MAIN" from the area builders.
#include "scenes/main/MainScene.h"

#include "lib/ContentContext.h"
#include "lib/SceneWriter.h"

namespace knead::content {

int MainScene::Id(const std::string& name) const {
    auto it = ids.find(name);
    return it == ids.end() ? 0 : it->second;
}

void WriteMainScene(ContentContext& ctx) {
    SceneWriter scene("MAIN");
    MainScene main{scene, ctx};
    BuildLevelObjects(main);
    BuildKitchenArea(main);
    BuildBowlStage(main);
    BuildModelingTable(main);
    BuildStove(main);
    BuildSlicingTable(main);
    // The interface: the canvas comes with the start window; the rest draws above it in order.
    BuildStartWindow(main);
    BuildStageControls(main);
    BuildChoiceWindows(main);
    BuildOrderCard(main);
    BuildResultWindow(main);
    BuildShops(main);
    BuildInfoWindow(main);
    LinkMain(main);
    scene.Write(ctx, "scenes/MAIN.scene.json");
}

}  // namespace knead::content
