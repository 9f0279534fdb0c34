// The gameplay scene "MAIN", built one area at a time: each builder adds its part of the scene
// and records in `ids` what other builders refer to; LinkMain writes the cross references last.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "engine/base/Json.h"
#include "lib/JsonUtil.h"
#include "scenes/KitchenBuilder.h"

namespace knead::content {

class ContentContext;
class SceneWriter;

struct MainScene {
    SceneWriter& scene;
    ContentContext& ctx;
    KitchenBuilder::Ids kitchen{};
    int canvas = 0;  // the interface canvas object
    // Named object and component ids, e.g. ids["LevelManager"] (component), ids["Jug"] (object).
    // LinkMain reads these names when they are recorded:
    //   "LevelManager.<field>"          any field of the level manager (an object or component id)
    //   "Shape_<Round|Square|Oval>_DoughController", "..._TargetController",
    //   "..._SlicedBreadController"     the components on the shape sets' objects, which the
    //                                    kitchen records as "Shape_<S>_Dough", "_Target", "_Loaf"
    //   "FillingGO_<Filling key>"       the parent of that filling's pieces in the bowl
    //   "FlourMixingTexture", "FlourColor", "FillingColor"   the catalogue's painters
    std::map<std::string, int> ids;

    // The id recorded under `name`, or 0 when no builder recorded it.
    int Id(const std::string& name) const;
};

// The builders, in the order WriteMainScene calls them.
void BuildLevelObjects(MainScene& main);
void BuildKitchenArea(MainScene& main);
void BuildBowlStage(MainScene& main);
void BuildModelingTable(MainScene& main);
void BuildStove(MainScene& main);
void BuildSlicingTable(MainScene& main);
void BuildStartWindow(MainScene& main);
void BuildStageControls(MainScene& main);
void BuildChoiceWindows(MainScene& main);
void BuildOrderCard(MainScene& main);
void BuildResultWindow(MainScene& main);
void BuildShops(MainScene& main);
void BuildInfoWindow(MainScene& main);
void LinkMain(MainScene& main);

// Builds "MAIN" and writes scenes/MAIN.scene.json.
void WriteMainScene(ContentContext& ctx);

// A rect transform's fields for the stage controls and the result window.
namespace mainui {
inline Json Rect(Json anchorMin, Json anchorMax, Json pivot, Json position, Json size) {
    return Json{{"anchorMin", std::move(anchorMin)},
                {"anchorMax", std::move(anchorMax)},
                {"pivot", std::move(pivot)},
                {"anchoredPosition", std::move(position)},
                {"sizeDelta", std::move(size)}};
}
// A w × h box at (x, y) from the parent's centre.
inline Json Centered(float x, float y, float w, float h) {
    return Rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {Tidy(x), Tidy(y)}, {Tidy(w), Tidy(h)});
}
}  // namespace mainui

}  // namespace knead::content
