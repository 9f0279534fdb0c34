// The kitchen of the level: room, counter, stove and props, the camera rig with its listener,
// the flour-box slots with their animator, and the three shape sets (modeling dough, its target,
// the sliced loaf, the outline) that the modeling and slicing areas fill out.
#include <string>

#include "lib/MeshRegistry.h"
#include "lib/Palette.h"
#include "lib/SceneWriter.h"
#include "scenes/main/MainScene.h"
#include "steps/FlourBoxSlots.h"

namespace knead::content {

namespace {

// "round" reads "Round" in id names.
std::string Capitalised(std::string name) {
    if (!name.empty()) name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

// The first object at or after `from` with this name (the kitchen builder adds the stove's
// parts right after the stove).
int FindObjectNamed(SceneWriter& s, int from, const std::string& name) {
    for (int id = from; id < from + 64; ++id)
        if (s.HasObject(id) && s.Object(id).value("name", "") == name) return id;
    return 0;
}

void RecordKitchen(MainScene& main) {
    const KitchenBuilder::Ids& k = main.kitchen;
    auto& ids = main.ids;
    ids["Room"] = k.room;
    ids["Counter"] = k.counter;
    ids["Stove"] = k.stove;
    for (const char* part : {"StoveButtons", "StoveDoor", "StoveDoorHandle"})
        ids[part] = FindObjectNamed(main.scene, k.stove, part);
    ids["Bowl"] = k.bowl;
    ids["FlourHeap"] = k.flourHeap;
    ids["Dough"] = k.dough;
    ids["Jug"] = k.jug;
    ids["Mixer"] = k.mixer;
    ids["BeaterLeft"] = k.beaterLeft;
    ids["BeaterRight"] = k.beaterRight;
    ids["Board"] = k.board;
    ids["Knife"] = k.knife;
    ids["Light"] = k.light;
    ids["CameraRig"] = k.cameraRig;
    ids["MainCamera"] = k.camera;
}

// The boxes on the counter come from the flour buttons' templates in this scene, one per slot;
// the slots are what the animator flies to the bowl and back.
void AddFlourBoxSlots(MainScene& main) {
    SceneWriter& s = main.scene;
    for (int box : main.kitchen.flourBoxes)
        if (box) s.Object(box)["active"] = false;
    int boxes = s.AddObject("FlourBoxes");
    main.ids["FlourBoxes"] = boxes;
    main.ids["animator_dynamicFlourBoxes"] =
        s.AddComponent(boxes, "Animator", Json{{"controller", "anim/dynamicFlourBoxes.controller.json"}});
    for (int i = 0; i < flourboxes::kSlots; ++i)
        main.ids["FlourBoxSlot_" + std::to_string(i + 1)] = s.AddObject(
            flourboxes::SlotName(i), boxes, flourboxes::SlotPosition(i), flourboxes::SlotEuler(i));
    // The boxes' dust plays just above the bowl's floor, where the flour lands.
    Vec3 floor = MeshRegistry::Get("bowl_ceramic").Point("floor");
    main.ids["FlourEffectsPoint"] = s.AddObject("FlourEffectsPoint", main.kitchen.bowl, floor + Vec3{0, 0.06f, 0});
}

// Per shape: the dough that is kneaded and baked, the form it is kneaded toward and the outline
// on the board; the loaves to slice wait under one container. The modeling and slicing areas add
// the dough bodies and loaf parts under these objects and record their controllers.
void AddShapeSets(MainScene& main) {
    SceneWriter& s = main.scene;
    Vec3 board = KitchenBuilder::BoardPosition();
    board.y += MeshRegistry::Get("board").Point("top").y;
    int contours = s.AddObject("Contours", 0, board, {0, 8.0f, 0});
    main.ids["Contours"] = contours;
    int loaves = s.AddObject("SlicedBreadContainer", 0, board, {0, 8.0f, 0});
    main.ids["SlicedBreadContainer"] = loaves;
    for (const std::string& shape : palette::ShapeNames()) {
        std::string key = "Shape_" + Capitalised(shape);
        main.ids[key + "_Dough"] = s.AddObject("ModelingDough_" + Capitalised(shape), 0, board, {0, 8.0f, 0});
        main.ids[key + "_Target"] = s.AddObject("ModelingTarget_" + Capitalised(shape), 0, board, {0, 8.0f, 0});
        const MeshInfo& contour = MeshRegistry::Get("contour_" + shape);
        int outline = s.AddObject("Contour_" + Capitalised(shape), contours);
        s.AddComponent(outline, "MeshRenderer", Json{{"mesh", contour.path}, {"materials", contour.MaterialPaths()}});
        main.ids[key + "_Contour"] = outline;
        main.ids[key + "_Loaf"] = s.AddObject("SlicedLoaf_" + Capitalised(shape), loaves);
    }
}

}  // namespace

void BuildKitchenArea(MainScene& main) {
    main.kitchen = KitchenBuilder::Build(main.scene);
    RecordKitchen(main);
    // The start window's switches set the global volume through the camera's listener.
    main.ids["AudioListener"] = main.scene.AddComponent(main.kitchen.camera, "AudioListener");
    AddFlourBoxSlots(main);
    AddShapeSets(main);
}

}  // namespace knead::content
