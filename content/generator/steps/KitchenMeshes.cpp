// The kitchen's furniture: the counter, the slicing board, the rooms (walls and floor) and the
// stove with its knobs, door and door handle.
#include <cmath>

#include "lib/ContentContext.h"
#include "lib/ContentStep.h"
#include "lib/MeshRegistry.h"
#include "lib/Palette.h"
#include "lib/Shapes.h"

namespace knead::content {

namespace {

// Adds a rounded box with its centre at `centre`.
void Box(MeshBuilder& b, Vec3 centre, Vec3 size, float radius, float uvScale = 0,
         Quat rotation = Quat::Identity()) {
    b.SetTransform(Mat4::TRS(centre, rotation, Vec3::One()));
    shapes::RoundedBox(b, size, radius, 3, uvScale);
    b.ResetTransform();
}

// The counter: a wooden top over cream cabinets. Origin on the floor under its centre; the top
// surface is at y = 1.8 and the front (doors, handles) faces -z.
void Counter(ContentContext& ctx) {
    const float width = 4.0f, height = 1.8f, depth = 1.3f;
    MeshBuilder b("table");
    b.UseSlot("CounterTop");
    Box(b, {0, height - 0.05f, 0}, {width, 0.1f, depth}, 0.035f, 0.9f);
    b.UseSlot("Cabinet");
    Box(b, {0, (height - 0.1f) * 0.5f + 0.08f, 0.04f},
        {width - 0.08f, height - 0.26f, depth - 0.14f}, 0.03f);
    const int doors = 4;
    float doorW = (width - 0.2f) / doors;
    for (int i = 0; i < doors; ++i) {
        float x = -width * 0.5f + 0.1f + doorW * (i + 0.5f);
        // Doors close side by side: a wide gap showed the dark body behind as an upright stick.
        Box(b, {x, 0.9f, -depth * 0.5f + 0.07f}, {doorW - 0.012f, 1.35f, 0.04f}, 0.006f);
    }
    b.UseSlot("StoveInside");
    Box(b, {0, 0.045f, 0.1f}, {width - 0.2f, 0.09f, depth - 0.3f}, 0.01f);  // toe kick, in shadow
    // A short bar pull lying across the top of each door: seen from the bowl view's height
    // it reads as a handle, where upright pegs between the doors read as stray sticks.
    b.UseSlot("CabinetHandle");
    for (int i = 0; i < doors; ++i) {
        float x = -width * 0.5f + 0.1f + doorW * (i + 0.5f);
        b.SetTransform(Mat4::TRS({x, 1.46f, -depth * 0.5f + 0.035f}, Euler(0, 0, 90), Vec3::One()));
        shapes::Capsule(b, 0.016f, 0.24f, 10);
        b.ResetTransform();
    }
    b.ComputeNormals();
    MeshExtras extras;
    extras.points["top"] = {0, height, 0};
    extras.points["front_top"] = {0, height, -depth * 0.5f};
    WriteMesh(ctx, b, std::move(extras));
}

// The slicing board: origin under its centre, top at y = 0.05, a handle tab toward +x.
void Board(ContentContext& ctx) {
    MeshBuilder b("board");
    b.UseSlot("Board");
    Box(b, {0, 0.025f, 0}, {0.9f, 0.05f, 0.55f}, 0.022f, 0.6f);
    Box(b, {0.5f, 0.025f, 0}, {0.16f, 0.046f, 0.16f}, 0.022f, 0.6f);
    b.ComputeNormals();
    MeshExtras extras;
    extras.points["top"] = {0, 0.05f, 0};
    WriteMesh(ctx, b, std::move(extras));
}

// Floor, back wall (at z = +3, facing -z), side walls, a backsplash band behind the counter and
// skirting. One mesh per colour set so each names its own materials.
void Room(ContentContext& ctx, int index) {
    std::string n = std::to_string(index);
    MeshBuilder b("room_" + n);
    const float half = 7.0f, back = 3.0f, height = 7.0f;
    b.UseSlot("Floor_" + n);
    b.SetTransform(Mat4::TRS({0, 0, back - half}, Quat::Identity(), Vec3::One()));
    shapes::Plane(b, half * 2, half * 2, 8, 8, 1.5f);
    b.UseSlot("Wall_" + n);
    b.SetTransform(Mat4::TRS({0, height * 0.5f, back}, Euler(-90, 0, 0), Vec3::One()));
    shapes::Plane(b, half * 2, height, 8, 4);
    b.SetTransform(Mat4::TRS({-half, height * 0.5f, back - half}, Euler(0, 0, -90), Vec3::One()));
    shapes::Plane(b, height, half * 2, 4, 8);
    b.SetTransform(Mat4::TRS({half, height * 0.5f, back - half}, Euler(0, 0, 90), Vec3::One()));
    shapes::Plane(b, height, half * 2, 4, 8);
    b.ResetTransform();
    b.UseSlot("Backsplash_" + n);
    // Tall enough that its top edge stays above the bowl view even on a 20:9 phone, where the
    // wider lens sees higher up the wall.
    Box(b, {0, 2.7f, back - 0.01f}, {half * 2 - 0.02f, 1.8f, 0.02f}, 0.008f);
    b.UseSlot("Trim_" + n);
    Box(b, {0, 0.09f, back - 0.02f}, {half * 2, 0.18f, 0.04f}, 0.01f);
    Box(b, {-half + 0.02f, 0.09f, back - half}, {0.04f, 0.18f, half * 2}, 0.01f);
    Box(b, {half - 0.02f, 0.09f, back - half}, {0.04f, 0.18f, half * 2}, 0.01f);
    b.ComputeNormals();
    MeshExtras extras;
    extras.points["back_wall"] = {0, 0, back};
    WriteMesh(ctx, b, std::move(extras));
}

constexpr float kStoveWidth = 1.3f, kStoveHeight = 1.8f, kStoveDepth = 1.2f;
constexpr float kOvenBottom = 0.22f, kOvenTop = 1.46f;
constexpr float kDoorWidth = 1.18f, kDoorHeight = 1.22f, kDoorThickness = 0.06f;

// The stove body with an open oven cavity at the front (-z). Origin on the floor under its
// centre. Knobs, door and handle are separate meshes (each takes its own decor material).
void Stove(ContentContext& ctx, int index) {
    std::string n = std::to_string(index);
    MeshBuilder b("stove_" + n);
    const float w = kStoveWidth, h = kStoveHeight, d = kStoveDepth, wall = 0.07f;
    float zf = -d * 0.5f;
    b.UseSlot("StoveBase_" + n);
    Box(b, {0, h - 0.04f, 0}, {w, 0.08f, d}, 0.03f);                 // cooktop
    Box(b, {0, kOvenBottom * 0.5f, 0}, {w, kOvenBottom, d}, 0.03f);  // plinth
    float sideH = kOvenTop - kOvenBottom + 0.02f, sideY = (kOvenTop + kOvenBottom) * 0.5f;
    Box(b, {-w * 0.5f + wall * 0.5f, sideY, 0}, {wall, sideH, d}, 0.02f);
    Box(b, {w * 0.5f - wall * 0.5f, sideY, 0}, {wall, sideH, d}, 0.02f);
    Box(b, {0, sideY, d * 0.5f - wall * 0.5f}, {w, sideH, wall}, 0.02f);
    float panelY = (kOvenTop + h - 0.08f) * 0.5f;
    Box(b, {0, panelY, 0}, {w, h - 0.08f - kOvenTop, d}, 0.03f);  // control band
    b.UseSlot("StoveInside");
    // The cavity's lining, inside the walls, with a rack.
    float cw = w - 2 * wall - 0.005f, ch = kOvenTop - kOvenBottom - 0.005f;
    Box(b, {0, kOvenBottom + 0.01f, 0.02f}, {cw, 0.02f, d - 0.1f}, 0.005f);
    Box(b, {0, kOvenTop - 0.01f, 0.02f}, {cw, 0.02f, d - 0.1f}, 0.005f);
    Box(b, {-cw * 0.5f + 0.01f, sideY, 0.02f}, {0.02f, ch, d - 0.1f}, 0.005f);
    Box(b, {cw * 0.5f - 0.01f, sideY, 0.02f}, {0.02f, ch, d - 0.1f}, 0.005f);
    Box(b, {0, sideY, d * 0.5f - wall - 0.01f}, {cw, ch, 0.02f}, 0.005f);
    for (int i = 0; i < 4; ++i) {  // burners on the cooktop
        float x = (i % 2 == 0 ? -0.3f : 0.3f), z = (i < 2 ? -0.22f : 0.25f);
        b.SetTransform(Mat4::TRS({x, h - 0.005f, z}, Quat::Identity(), Vec3::One()));
        shapes::Cylinder(b, i < 2 ? 0.16f : 0.13f, 0.03f, 0.01f, 24);
        b.ResetTransform();
    }
    b.UseSlot("StoveGlow");
    b.SetTransform(Mat4::TRS({0, kOvenTop - 0.05f, 0.05f}, Euler(0, 0, 90), Vec3::One()));
    shapes::Capsule(b, 0.015f, cw - 0.12f, 10);
    b.ResetTransform();
    b.ComputeNormals();
    MeshExtras extras;
    extras.points["door_hinge"] = {0, kOvenBottom, zf};
    extras.points["oven_centre"] = {0, kOvenBottom + 0.04f, 0.0f};
    extras.points["buttons"] = {0, panelY, zf};
    extras.points["top"] = {0, h, 0};
    WriteMesh(ctx, b, std::move(extras));
}

// Four knobs in a row; origin at the middle of the stove's control band front.
void StoveButtons(ContentContext& ctx, int index) {
    std::string n = std::to_string(index);
    MeshBuilder b("stove_buttons_" + n);
    b.UseSlot("StoveButtons_" + n);
    for (int i = 0; i < 4; ++i) {
        float x = -0.45f + 0.3f * i;
        b.SetTransform(Mat4::TRS({x, 0, 0}, Euler(-90, 0, 0), Vec3::One()));
        shapes::Cylinder(b, 0.055f, 0.045f, 0.012f, 20);
        b.SetTransform(Mat4::TRS({x, 0.02f, -0.045f}, Euler(0, 0, 0), Vec3::One()));
        shapes::RoundedBox(b, {0.018f, 0.05f, 0.02f}, 0.008f, 2);
        b.ResetTransform();
    }
    b.ComputeNormals();
    WriteMesh(ctx, b);
}

// The oven door: a frame and a dark glass window. Origin at the hinge (bottom edge, inner face);
// the door stands up +y and its outer face looks toward -z. Opening turns it about x.
void StoveDoor(ContentContext& ctx, int index) {
    std::string n = std::to_string(index);
    MeshBuilder b("stove_door_" + n);
    const float w = kDoorWidth, h = kDoorHeight, t = kDoorThickness;
    const float glassW = 0.84f, glassH = 0.72f, glassY = h * 0.46f;
    b.UseSlot("StoveDoor_" + n);
    float side = (w - glassW) * 0.5f, top = h - (glassY + glassH * 0.5f),
          bottom = glassY - glassH * 0.5f;
    Box(b, {-(glassW + side) * 0.5f, h * 0.5f, -t * 0.5f}, {side, h, t}, 0.02f);
    Box(b, {(glassW + side) * 0.5f, h * 0.5f, -t * 0.5f}, {side, h, t}, 0.02f);
    Box(b, {0, h - top * 0.5f, -t * 0.5f}, {glassW + 0.04f, top, t}, 0.02f);
    Box(b, {0, bottom * 0.5f, -t * 0.5f}, {glassW + 0.04f, bottom, t}, 0.02f);
    b.UseSlot("StoveGlass");
    Box(b, {0, glassY, -t * 0.5f}, {glassW + 0.02f, glassH + 0.02f, 0.02f}, 0.006f);
    b.ComputeNormals();
    MeshExtras extras;
    extras.points["handle"] = {0, h - 0.09f, -t};
    extras.points["glass_centre"] = {0, glassY, -t * 0.5f};
    WriteMesh(ctx, b, std::move(extras));
}

// A bar handle on two posts; origin where it mounts on the door's outer face.
void StoveDoorHandle(ContentContext& ctx, int index) {
    std::string n = std::to_string(index);
    MeshBuilder b("stove_door_handle_" + n);
    b.UseSlot("StoveHandle_" + n);
    shapes::Tube(b, {{-0.42f, 0, -0.07f}, {0.42f, 0, -0.07f}}, 0.02f, 14);
    for (float x : {-0.36f, 0.36f}) {
        shapes::Tube(b, {{x, 0, 0.0f}, {x, 0, -0.075f}}, 0.016f, 12);
    }
    b.ComputeNormals();
    WriteMesh(ctx, b);
}

// The shops' preview plinth: a low round pedestal in the cabinets' cream, its top at y = 0 (the
// items stand on their origins) so nothing on the preview stand hangs in the air.
void Plinth(ContentContext& ctx) {
    MeshBuilder b("plinth");
    b.UseSlot("Cabinet");
    b.SetTransform(Mat4::TRS({0, -0.08f, 0}, Quat::Identity(), Vec3::One()));
    shapes::Cylinder(b, 0.34f, 0.08f, 0.025f, 40);
    b.ResetTransform();
    b.ComputeNormals();
    MeshExtras extras;
    extras.points["top"] = {0, 0, 0};
    WriteMesh(ctx, b, std::move(extras));
}

void WriteKitchenMeshes(ContentContext& ctx) {
    Counter(ctx);
    Board(ctx);
    Plinth(ctx);
    for (int i = 0; i < static_cast<int>(palette::Rooms().size()); ++i) {
        Room(ctx, i);
        Stove(ctx, i);
        StoveButtons(ctx, i);
        StoveDoor(ctx, i);
        StoveDoorHandle(ctx, i);
    }
}

}  // namespace

KNEAD_CONTENT_STEP("meshes_kitchen", 500, WriteKitchenMeshes);

}  // namespace knead::content
