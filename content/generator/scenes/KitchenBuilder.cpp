// The kitchen shared by MAIN and the showroom, laid out from the meshes' own bounds and points so
// every prop stands on the counter, and the title canvas of the first interface.
#include "scenes/KitchenBuilder.h"

#include <algorithm>

#include "lib/JsonUtil.h"
#include "lib/MeshRegistry.h"
#include "lib/Palette.h"
#include "lib/SceneWriter.h"

namespace knead::content {

namespace {

// The room's back wall stands at z = +3 with a backsplash 2 cm thick in front of it.
constexpr float kWallFront = 2.98f;
constexpr float kCounterDepth = 1.3f;
constexpr float kCounterZ = kWallFront - kCounterDepth * 0.5f;
// The narrowest view across the screen, in degrees: the bowl view's props all fit in it.
constexpr float kMinHorizontalFov = 24.5f;
// The flours whose boxes stand on the counter (the game swaps in the chosen ones by name).
const char* const kBoxFlours[3] = {"wheat", "rye", "corn"};

// A static mesh with its own materials, slot for slot.
int AddMesh(SceneWriter& s, const std::string& name, int parent, const std::string& mesh,
            Vec3 position, Vec3 euler = {}) {
    const MeshInfo& info = MeshRegistry::Get(mesh);
    int id = s.AddObject(name, parent, position, euler);
    Json renderer{{"mesh", info.path}, {"materials", info.MaterialPaths()}};
    // A mesh with a plainer twin of the same outline casts its shadow with that.
    if (const MeshInfo* shadow = MeshRegistry::Find(mesh + "_shadow")) renderer["shadowMesh"] = shadow->path;
    s.AddComponent(id, "MeshRenderer", renderer);
    return id;
}

// A skinned mesh with one object per bone below it, at the mesh's bind pose.
int AddSkinned(SceneWriter& s, const std::string& name, int parent, const std::string& mesh,
               Vec3 position, Vec3 euler = {}) {
    const MeshInfo& info = MeshRegistry::Get(mesh);
    int id = s.AddObject(name, parent, position, euler);
    std::vector<int> bones = s.AddBones(id, info);
    s.AddComponent(id, "SkinnedMesh",
                   Json{{"sharedMesh", info.path},
                        {"materials", info.MaterialPaths()},
                        {"bones", SceneWriter::BoneIds(bones)}});
    return id;
}

// Where a mesh's origin goes for its lowest point to rest on a surface at height y.
float RestOn(const std::string& mesh, float y) {
    return y - MeshRegistry::Get(mesh).boundsMin.y;
}

}  // namespace

Vec3 KitchenBuilder::BowlPosition() {
    return {0.0f, kCounterTop, kCounterZ - 0.3f};
}

Vec3 KitchenBuilder::BoardPosition() {
    return {-1.5f, kCounterTop, kCounterZ - 0.26f};
}

KitchenBuilder::Ids KitchenBuilder::Build(SceneWriter& s) {
    Ids ids;
    const float top = kCounterTop;

    ids.room = AddMesh(s, "Room", 0, "room_0", {0, 0, 0});
    ids.counter = AddMesh(s, "Counter", 0, "table", {0, 0, kCounterZ});

    // The stove stands on the floor right of the counter, its back to the wall.
    const MeshInfo& stove = MeshRegistry::Get("stove_0");
    float stoveDepth = stove.Size().z;
    float stoveX = 2.0f + stove.Size().x * 0.5f + 0.01f;
    ids.stove = AddMesh(s, "Stove", 0, "stove_0", {stoveX, 0, kWallFront - stoveDepth * 0.5f});
    AddMesh(s, "StoveButtons", ids.stove, "stove_buttons_0", stove.Point("buttons"));
    int door = AddMesh(s, "StoveDoor", ids.stove, "stove_door_0", stove.Point("door_hinge"));
    AddMesh(s, "StoveDoorHandle", door, "stove_door_handle_0",
            MeshRegistry::Get("stove_door_0").Point("handle"));

    // The bowl in front, with the flour heap on its floor and the dough in its middle.
    const MeshInfo& bowl = MeshRegistry::Get("bowl_ceramic");
    ids.bowl = AddMesh(s, "Bowl", 0, "bowl_ceramic", BowlPosition());
    ids.flourHeap = AddSkinned(s, "FlourHeap", ids.bowl, "flour_heap", {0, 0, 0});
    ids.dough = AddSkinned(s, "Dough", ids.bowl, "dough", bowl.Point("floor"));

    // Three flour boxes at the back left, each turned a little so they read as set down by hand.
    const float boxX[3] = {-0.47f, -0.27f, -0.07f};
    const float boxZ[3] = {kCounterZ + 0.26f, kCounterZ + 0.44f, kCounterZ + 0.3f};
    const float boxYaw[3] = {10.0f, -6.0f, 14.0f};
    for (int i = 0; i < 3; ++i) {
        std::string mesh = std::string("flour_box_") + kBoxFlours[i];
        ids.flourBoxes[i] = AddSkinned(s, "FlourBox_" + std::string(kBoxFlours[i]), 0, mesh,
                                       {boxX[i], RestOn(mesh, top), boxZ[i]}, {0, boxYaw[i], 0});
    }

    // The jug at the back right, spout (its -x) toward the bowl.
    ids.jug =
        AddMesh(s, "Jug", 0, "jug", {0.3f, RestOn("jug", top), kCounterZ + 0.32f}, {0, -12.0f, 0});
    AddMesh(s, "JugWater", ids.jug, "jug_water", {0, 0, 0});

    // The mixer stands on its beater tips at the front right.
    const MeshInfo& mixer = MeshRegistry::Get("mixer");
    const MeshInfo& beater = MeshRegistry::Get("mixer_beater");
    Vec3 socket = mixer.Point("beater_left");
    float hang = beater.Point("tip").z;
    float mixerY = top + hang - socket.y;
    ids.mixer = AddMesh(s, "Mixer", 0, "mixer", {0.42f, mixerY, kCounterZ - 0.05f}, {0, -62.0f, 0});
    ids.beaterLeft = AddMesh(s, "BeaterLeft", ids.mixer, "mixer_beater", socket, {90, 0, 0});
    ids.beaterRight = AddMesh(s, "BeaterRight", ids.mixer, "mixer_beater",
                              mixer.Point("beater_right"), {90, 0, 0});

    // The slicing board at the left with the chef's knife lying flat on it, edge to the front.
    Vec3 boardPos = BoardPosition();
    ids.board = AddMesh(s, "Board", 0, "board", boardPos, {0, 8.0f, 0});
    const MeshInfo& knife = MeshRegistry::Get("knife_0");
    float boardTop = MeshRegistry::Get("board").Point("top").y;
    // Turned 90 degrees about x the knife's +z becomes -y: its far side in z rests on the board.
    ids.knife = AddMesh(s, "Knife", ids.board, "knife_0",
                        {-0.05f, boardTop + knife.boundsMax.z, 0.04f}, {90, 0, 0});

    // One warm light from the upper left and front, cool sky and warm ground ambient.
    ids.light = s.AddObject("Light", 0, {-2, 5, -1}, {48, 38, 0});
    s.AddComponent(ids.light, "Light",
                   Json{{"color", "#FFE8CC"},
                        {"intensity", 1.05},
                        {"shadows", true},
                        {"shadowStrength", 0.45},
                        {"skyAmbient", ToJson(Color::Hex(0xB4BCCB))},
                        {"groundAmbient", ToJson(Color::Hex(0xC9A88E))}});

    // The camera rig holds the view; the camera under it frames the bowl view for a portrait
    // phone: the bowl in the lower middle, boxes upper left, jug upper right.
    Vec3 eye{0.0f, top + 2.65f, BowlPosition().z - 1.18f};
    Vec3 look{0.0f, top, BowlPosition().z + 0.3f};
    ids.cameraRig = s.AddObject("CameraRig", 0, eye);
    ids.camera = s.AddObject("MainCamera", ids.cameraRig);
    s.Object(ids.camera)["tag"] = "MainCamera";
    s.SetRotation(ids.camera, LookRotation((look - eye).Normalized()));
    s.AddComponent(ids.camera, "Camera",
                   Json{{"fieldOfView", 40},
                        {"nearClip", 0.1},
                        {"farClip", 60},
                        {"backgroundColor", ToJson(palette::kWall)}});
    // Tall phones see the counter as wide as a 9:16 one does, so nothing is cut at the sides.
    s.AddComponent(ids.camera, "ScreenFitCamera", Json{{"minHorizontalFov", kMinHorizontalFov}});
    return ids;
}

}  // namespace knead::content
