// Cross references between the areas, written once every builder has run: the level's catalogue
// gets its shape sets, painters, filling pieces, stove and effects point, and the level manager
// every field another builder recorded for it.
#include "lib/Palette.h"
#include "lib/SceneWriter.h"
#include "scenes/main/MainScene.h"

namespace knead::content {

namespace {

std::string Capitalised(std::string name) {
    if (!name.empty()) name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

// Writes `field` when the id was recorded; a reference to a component that is not there yet
// would not load, so nothing is written for it.
void LinkIfRecorded(const MainScene& main, Json& fields, const std::string& field, const std::string& name) {
    if (int id = main.Id(name)) fields[field] = id;
}

Json ShapeSet(const MainScene& main, const std::string& shape) {
    std::string key = "Shape_" + Capitalised(shape);
    Json set = Json::object();
    LinkIfRecorded(main, set, "doughModeling", key + "_DoughController");
    LinkIfRecorded(main, set, "doughModelingResult", key + "_TargetController");
    LinkIfRecorded(main, set, "slicedBreadController", key + "_SlicedBreadController");
    LinkIfRecorded(main, set, "conturGO", key + "_Contour");
    return set;
}

void LinkOrderData(MainScene& main) {
    int handler = main.Id("OrderDataHandler");
    if (!handler) return;
    Json& f = main.scene.Fields(handler);
    LinkIfRecorded(main, f, "FlourEffectsPoint", "FlourEffectsPoint");
    LinkIfRecorded(main, f, "flourMixingTexture", "FlourMixingTexture");
    LinkIfRecorded(main, f, "flourColor", "FlourColor");
    LinkIfRecorded(main, f, "fillingColor", "FillingColor");
    f["roundShape"] = ShapeSet(main, "round");
    f["squareShape"] = ShapeSet(main, "square");
    f["ovalShape"] = ShapeSet(main, "oval");
    LinkIfRecorded(main, f, "stoveBase", "Stove");
    LinkIfRecorded(main, f, "stoveButtons", "StoveButtons");
    LinkIfRecorded(main, f, "stoveDoor", "StoveDoor");
    LinkIfRecorded(main, f, "stoveDoorHandle", "StoveDoorHandle");
    // Each filling's pieces in the bowl, under the object the bowl stage recorded for it.
    Json& fillings = f["filling"];
    const auto& defs = palette::Fillings();
    for (size_t i = 0; i < defs.size() && i < fillings.size(); ++i)
        LinkIfRecorded(main, fillings[i], "FillingGO", "FillingGO_" + defs[i].key);
}

// Every field of the level manager a builder recorded as ids["LevelManager.<field>"].
void LinkLevelManager(MainScene& main) {
    int manager = main.Id("LevelManager");
    if (!manager) return;
    Json& f = main.scene.Fields(manager);
    LinkIfRecorded(main, f, "animator_dynamicFlourBoxes", "animator_dynamicFlourBoxes");
    LinkIfRecorded(main, f, "conturGO", "Contours");
    LinkIfRecorded(main, f, "slicedBreadContainerGO", "SlicedBreadContainer");
    const std::string prefix = "LevelManager.";
    for (const auto& [name, id] : main.ids)
        if (name.rfind(prefix, 0) == 0 && id) f[name.substr(prefix.size())] = id;
}

}  // namespace

void LinkMain(MainScene& main) {
    LinkOrderData(main);
    LinkLevelManager(main);
}

}  // namespace knead::content
