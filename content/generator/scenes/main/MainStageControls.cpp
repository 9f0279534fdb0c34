// The touch controls of stages 1 to 3 on the canvas (flour, water, mixing: a full-screen touch
// surface each, with a pulsing hint, a first-level helper and a rounded progress bar), and the
// stage animators they and the level drive: the bowl's rises and dough fall, the jug, the mixer's
// flights and the camera rig's views. The modeling, baking and slicing controls have builders
// of their own.
#include <string>
#include <vector>

#include "lib/JsonUtil.h"
#include "lib/MeshRegistry.h"
#include "lib/Palette.h"
#include "lib/SceneWriter.h"
#include "scenes/main/MainScene.h"
#include "steps/StageAnimations.h"

namespace knead::content {

namespace {

using stageanim::Pose;

Vec3 ReadVec3(const Json& a) { return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()}; }

// An object's local pose as written so far (its parent's space).
Pose LocalPose(SceneWriter& s, int id) {
    const Json& o = s.Object(id);
    Pose p{ReadVec3(o["position"])};
    if (o.contains("quat")) {
        const Json& q = o["quat"];
        p.rotation = Quat{q[0].get<float>(), q[1].get<float>(), q[2].get<float>(), q[3].get<float>()};
    } else if (o.contains("rotation")) {
        p.rotation = Euler(ReadVec3(o["rotation"]));
    }
    return p;
}

// The path of `id` below `ancestor` ("a/b"), or empty when it is not below it.
std::string PathBelow(SceneWriter& s, int ancestor, int id) {
    std::string path;
    for (int at = id; at && s.HasObject(at); at = s.Object(at).value("parent", 0)) {
        if (at == ancestor) return path;
        std::string name = s.Object(at).value("name", "");
        path = path.empty() ? name : name + "/" + path;
    }
    return "";
}

using mainui::Rect;

using mainui::Centered;

int AddLabel(SceneWriter& s, int parent, const std::string& text, int size, Color color) {
    int o = s.AddObject("Label", parent);
    s.AddComponent(o, "RectTransform", Rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 4}, {-40, 0}));
    s.AddComponent(o, "Text",
                   Json{{"text", text},
                        {"fontSize", size},
                        {"alignment", 4},
                        {"bold", true},
                        {"wordWrap", false},
                        {"color", ToJson(color)},
                        {"raycastTarget", false}});
    return o;
}

int AddPanel(SceneWriter& s, int parent, const char* name, Json rect) {
    int o = s.AddObject(name, parent);
    s.AddComponent(o, "RectTransform", std::move(rect));
    s.AddComponent(o, "Image",
                   Json{{"sprite", "textures/ui/panel.png"},
                        {"type", 1},
                        {"border", Json::array({64, 64, 64, 64})},
                        {"color", "#FFFFFF"},
                        {"raycastTarget", false}});
    return o;
}

int AddHand(SceneWriter& s, int parent, Json rect, float turn = 0) {
    int o = s.AddObject("Hand", parent, {}, {0, 0, turn});
    s.AddComponent(o, "RectTransform", std::move(rect));
    s.AddComponent(o, "Image", Json{{"sprite", "textures/ui/hand.png"}, {"color", "#FFFFFF"}, {"raycastTarget", false}});
    return o;
}

struct Surface {
    int object = 0;
    int hint = 0;
    int helper = 0;
    int bar = 0;  // the ProgressBar component
};

// Where the bowl shows on a 1080 x 1920 screen in the bowl view: the lower middle.
constexpr float kBowlY = -190;  // from the canvas centre, reference units

// A stage control's surface: it catches the pointer anywhere on the screen (transparent), holds
// its hint low on the screen with the hand over the bowl, its first-level advice in the hint's
// place, and its bar near the top.
Surface AddSurface(MainScene& main, const char* name, const std::string& hint, const std::string& helper,
                   const char* helperMotion, Color stageColour) {
    SceneWriter& s = main.scene;
    Surface out;
    out.object = s.AddObject(name, main.canvas, {}, {}, Vec3::One(), 0, false);
    s.AddComponent(out.object, "RectTransform", Rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0}));
    s.AddComponent(out.object, "Image", Json{{"color", Json::array({1, 1, 1, 0})}});

    // The bar: a rounded track with the stage's colour filling it from the left, under the order
    // card and above the flour boxes on the counter.
    int bar = s.AddObject("Progress", out.object);
    s.AddComponent(bar, "RectTransform", Rect({0.5, 1}, {0.5, 1}, {0.5, 1}, {0, -330}, {760, 76}));
    s.AddComponent(bar, "Image",
                   Json{{"sprite", "textures/ui/progress_back.png"},
                        {"type", 1},
                        {"border", Json::array({32, 32, 32, 32})},
                        {"color", "#FFFFFF"},
                        {"raycastTarget", false}});
    int fill = s.AddObject("Fill", bar);
    int fillRect = s.AddComponent(fill, "RectTransform", Rect({0, 0}, {0, 1}, {0, 0.5}, {0, 0}, {0, 0}));
    s.AddComponent(fill, "Image",
                   Json{{"sprite", "textures/ui/progress_fill.png"},
                        {"type", 1},
                        {"border", Json::array({32, 32, 32, 32})},
                        {"color", ToJson(stageColour)},
                        {"raycastTarget", false}});
    out.bar = s.AddComponent(bar, "ProgressBar", Json{{"fillRect", fillRect}});

    // The hint: a one-line label on a white pill low on the screen, breathing, and the hand
    // over the bowl (where the box tips, the jug pours and the mixer stirs) showing the gesture.
    // Low enough to stay clear of the bowl on a 4:3 screen too.
    const Json pillRect = Rect({0.5, 0}, {0.5, 0}, {0.5, 0}, {0, 200}, {920, 130});
    out.hint = s.AddObject("Hint", out.object);
    s.AddComponent(out.hint, "RectTransform", Rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0}));
    int pill = AddPanel(s, out.hint, "Panel", pillRect);
    s.AddComponent(pill, "Animator", Json{{"controller", stageanim::kHintPulseController}});
    AddLabel(s, pill, hint, 54, palette::kText);
    int gesture = s.AddObject("Gesture", out.hint);
    s.AddComponent(gesture, "RectTransform", Centered(60, kBowlY - 40, 240, 240));
    s.AddComponent(gesture, "Animator", Json{{"controller", helperMotion}});
    AddHand(s, gesture, Centered(0, 0, 220, 220));

    // The first-level helper: a line of advice in the hint's place, over it, so one instruction
    // shows at a time; it stays while the player holds, when the hint is gone.
    out.helper = s.AddObject("FirstLevelHelper", out.object);
    s.AddComponent(out.helper, "RectTransform", Rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0}));
    // A little bigger than the pill at the top of its breath (6 %), which it hides.
    int advice = AddPanel(s, out.helper, "Advice", Rect({0.5, 0}, {0.5, 0}, {0.5, 0.5}, {0, 265}, {1000, 160}));
    AddLabel(s, advice, helper, 48, palette::kText);
    return out;
}

Json Common(const Surface& surface) {
    return Json{{"ui_help", surface.hint}, {"ui_firstLevelHelper", surface.helper}};
}

// ---- the stage animators ----

struct Animators {
    int bowl = 0, jug = 0, mixer = 0, camera = 0;
    int mixingCentre = 0;
};

int AddReceiver(SceneWriter& s, int object) {
    return object ? s.AddComponent(object, "StagesAnimationEventsManager") : 0;
}

Animators AddStageAnimators(MainScene& main) {
    SceneWriter& s = main.scene;
    Animators a;
    const Vec3 bowlAt = KitchenBuilder::BowlPosition();

    // The bowl: flour, water and the dough's fall, on the bowl (its parts below it).
    if (int bowl = main.Id("Bowl")) {
        int heap = main.Id("FlourHeap");
        int water = main.Id("Water");
        int dough = main.Id("DoughMixingReady") ? main.Id("DoughMixingReady") : main.Id("Dough");
        std::string doughPath = PathBelow(s, bowl, dough);
        Vec3 doughRest = dough ? LocalPose(s, dough).position : Vec3{};
        Vec3 board = KitchenBuilder::BoardPosition() + Vec3{0, MeshRegistry::Get("board").Point("top").y, 0};
        std::string controller = stageanim::WriteBowlStage(main.ctx, PathBelow(s, bowl, heap), PathBelow(s, bowl, water),
                                                           doughPath, doughRest, board - bowlAt);
        a.bowl = s.AddComponent(bowl, "Animator", Json{{"controller", controller}});
        AddReceiver(s, bowl);
    }

    // The jug flies from its place at the back right to the bowl's front right, spout toward
    // it, clear of the mixer standing behind.
    if (int jug = main.Id("Jug")) {
        Pose rest = LocalPose(s, jug);
        Pose over{bowlAt + Vec3{0.3f, 0.2f, -0.12f}, Euler(0, 20, 0)};
        a.jug = s.AddComponent(jug, "Animator", Json{{"controller", stageanim::WriteJug(main.ctx, rest, over)}});
        AddReceiver(s, jug);
    }

    // The mixer flies from the counter to above the bowl; the mixing control lowers it to the
    // mixing centre, where the beaters' tips stir 4 cm above the bowl's floor.
    if (int mixer = main.Id("Mixer")) {
        Pose rest = LocalPose(s, mixer);
        const float floor = MeshRegistry::Get("bowl_ceramic").Point("floor").y;
        const float down = rest.position.y + floor + 0.04f;
        a.mixingCentre = s.AddObject("MixingCentre", 0, {bowlAt.x, down, bowlAt.z});
        Pose over{{bowlAt.x + 0.02f, down + 0.24f, bowlAt.z}, Euler(0, -80, 0)};
        a.mixer = s.AddComponent(mixer, "Animator", Json{{"controller", stageanim::WriteMixer(main.ctx, rest, over)}});
        AddReceiver(s, mixer);
    }

    // The flour boxes' flights end in events too.
    AddReceiver(s, main.Id("FlourBoxes"));

    // The camera rig's five views beyond the bowl.
    if (int rig = main.Id("CameraRig")) {
        const Quat lens = LocalPose(s, main.Id("MainCamera")).rotation;
        stageanim::CameraViews v;
        v.bowl = LocalPose(s, rig);
        Vec3 board = KitchenBuilder::BoardPosition() + Vec3{0, MeshRegistry::Get("board").Point("top").y, 0};
        v.modeling = stageanim::RigLooking(board + Vec3{0.02f, 1.3f, -0.75f}, board + Vec3{0, 0, 0.04f}, lens);
        Vec3 stove = main.Id("Stove") ? LocalPose(s, main.Id("Stove")).position : Vec3{2.66f, 0, 2.38f};
        v.beginBaking = stageanim::RigLooking(Vec3{1.1f, 3.1f, 0.1f}, Vec3{1.7f, 1.5f, 2.2f}, lens);
        // The stove's front from a step back, a little above the oven's window: the door and
        // its window fill the width of a tall phone, the loaf on its rack seen through it.
        Vec3 glass = stove + MeshRegistry::Get("stove_0").Point("door_hinge") +
                     MeshRegistry::Get("stove_door_0").Point("glass_centre");
        v.stove = stageanim::RigLooking(glass + Vec3{-0.04f, 0.42f, -2.6f}, glass + Vec3{0, -0.08f, 0}, lens);
        // The loaf a little left of the middle: the cut slices fall to its right and stay in view.
        v.slicing = stageanim::RigLooking(board + Vec3{0.16f, 1.85f, -1.75f}, board + Vec3{0.16f, 0.08f, 0.03f}, lens);
        v.final = stageanim::RigLooking(board + Vec3{0.1f, 0.62f, -0.72f}, board + Vec3{0.04f, 0.1f, 0}, lens);
        a.camera = s.AddComponent(rig, "Animator", Json{{"controller", stageanim::WriteCameraRig(main.ctx, v)}});
        main.ids["LevelManager.cameraController"] =
            s.AddComponent(rig, "CameraController", Json{{"animatorCamera", a.camera}});
    }
    main.ids["LevelManager.animator_CreateDoughStage"] = a.bowl;
    main.ids["LevelManager.animator_dynamicJug"] = a.jug;
    main.ids["LevelManager.animator_MixerStage"] = a.mixer;
    return a;
}

}  // namespace

void BuildStageControls(MainScene& main) {
    SceneWriter& s = main.scene;
    Animators a = AddStageAnimators(main);

    Surface flour = AddSurface(main, "AddFlourJoystick", "Hold to pour the flour", "Keep holding until the bowl is full",
                               stageanim::kHandPressController, Color::Hex(0xE9B44C));
    Json flourFields = Common(flour);
    flourFields["ui_flourProgress"] = flour.bar;
    if (a.bowl) flourFields["stageAnimator"] = a.bowl;
    // A quarter turn in 0.6 s, and the bar fills in the time the flour takes to rise.
    flourFields["speedRotation"] = 150;
    flourFields["durationAddingFlour"] = 2.4;
    int flourControl = s.AddComponent(flour.object, "UI_AddingFlourJoystick", flourFields);

    Surface water = AddSurface(main, "AddWaterJoystick", "Hold to pour the water", "Keep holding until the water is in",
                               stageanim::kHandPressController, Color::Hex(0x5AB0E2));
    Json waterFields = Common(water);
    waterFields["ui_waterProgress"] = water.bar;
    if (a.bowl) waterFields["stageAnimator"] = a.bowl;
    if (a.jug) waterFields["jugAnimator"] = a.jug;
    if (int frames = main.Id("WaterMaterialAnimator")) waterFields["materialAnimator"] = frames;
    if (int blend = main.Id("WaterBSAnimator")) waterFields["waterBSAnimator"] = blend;
    if (int stream = main.Id("JugWaterStream")) waterFields["waterStream"] = stream;
    waterFields["durationAddingWater"] = 2.0;
    int waterControl = s.AddComponent(water.object, "UI_AddingWaterJoystick", waterFields);

    Surface mixing = AddSurface(main, "MixingJoystick", "Hold and move to mix", "Stir round and round the bowl",
                                stageanim::kHandCircleController, Color::Hex(0xE58E5A));
    Json mixingFields = Common(mixing);
    mixingFields["ui_mixingProgress"] = mixing.bar;
    if (int mixer = main.Id("Mixer")) mixingFields["mixer"] = mixer;
    if (int controller = main.Id("MixerController")) mixingFields["mixerController"] = controller;
    if (a.mixingCentre) mixingFields["center"] = a.mixingCentre;
    // The beaters stay inside the bowl's wall; about a millimetre of travel per pixel.
    mixingFields["radius"] = 0.085;
    mixingFields["sensetivity"] = 10;
    // The bowl stage's painted surface and the beaters' spray, while the colours are mixed.
    if (int surface = main.Id("MixingSurface")) mixingFields["activateGO"] = Json::array({surface});
    if (int spray = main.Id("MixerSprayEffect")) mixingFields["effectsGO"] = Json::array({spray});
    int mixingControl = s.AddComponent(mixing.object, "UI_MixingJoystick", mixingFields);

    main.ids["UI_AddingFlourJoystick"] = flourControl;
    main.ids["UI_AddingWaterJoystick"] = waterControl;
    main.ids["UI_MixingJoystick"] = mixingControl;
    if (int ui = main.Id("UI_MainManager")) {
        Json& f = s.Fields(ui);
        f["addFlourJoystick"] = flourControl;
        f["addWaterJoystick"] = waterControl;
        f["mixingJoystick"] = mixingControl;
    }
}

}  // namespace knead::content
