// Stage 6: the slicing board's part of "MAIN": each shape's sliced loaf with its parts (bodies,
// seams, the knife's start and end points, filling spots), the knife in use on its rig with the
// approach and final-pose clips and a sawing loop, the crumbs, the knife's final place and the
// loaf's place in the final view, and the board's top for cut slices to land on. The shop's
// knife models are shown on the knife in use.
#include <string>
#include <vector>

#include "lib/JsonUtil.h"
#include "lib/MeshRegistry.h"
#include "lib/Palette.h"
#include "lib/SceneWriter.h"
#include "scenes/main/MainScene.h"
#include "steps/BakingStageAnimations.h"

namespace knead::content {

namespace {

std::string Capitalised(std::string name) {
    if (!name.empty()) name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

Json Crumbs() {
    return Json{{"duration", 1.0},
                {"looping", true},
                {"playOnEnable", false},
                {"startLifetime", Json::array({0.4, 0.8})},
                {"startSpeed", Json::array({0.2, 0.5})},
                {"startSize", Json::array({0.008, 0.016})},
                {"startColor", "#E8C48E"},
                {"gravity", 1.0},
                {"emissionRate", 70},
                {"shape", "Sphere"},
                {"shapeRadius", 0.02},
                {"maxParticles", 120},
                {"material", "materials/Particle_Crumb.mat.json"}};
}

// One sliced loaf below `loaf` (at the loaf's origin): returns its controller's id.
int AddSlicedLoaf(SceneWriter& s, int loaf, const std::string& shape) {
    const MeshInfo& whole = MeshRegistry::Get("bread_" + shape);
    int count = 0;
    while (whole.points.count("part_" + std::to_string(count) + "_offset")) ++count;
    Json parts = Json::array();
    Json fillingPoints = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string p = "part_" + std::to_string(i) + "_";
        const MeshInfo& mesh = MeshRegistry::Get("bread_" + shape + "_part_" + std::to_string(i));
        const Vec3 offset = whole.Point(p + "offset");
        int part = s.AddObject("Part_" + std::to_string(i), loaf, offset);
        std::vector<int> bones = s.AddBones(part, mesh);
        int skin = s.AddComponent(part, "SkinnedMesh",
                                  Json{{"sharedMesh", mesh.path},
                                       {"materials", mesh.MaterialPaths()},
                                       {"bones", SceneWriter::BoneIds(bones)}});
        const Vec3 size = mesh.Size();
        const Vec3 centre = (mesh.boundsMin + mesh.boundsMax) * 0.5f;
        s.AddComponent(part, "BoxCollider", Json{{"size", ToJson(size)}, {"center", ToJson(centre)}});
        // Authored kinematic: a part falls only once the knife is through it.
        s.AddComponent(part, "RigidBody", Json{{"isKinematic", true}, {"mass", 0.5}, {"drag", 0.2}, {"angularDrag", 0.2}});
        int begin = s.AddObject("Begin_" + std::to_string(i), loaf, whole.Point(p + "begin"));
        int end = s.AddObject("End_" + std::to_string(i), loaf, whole.Point(p + "end"));
        for (int k = 0; whole.points.count(p + "filling_" + std::to_string(k)); ++k) {
            const Vec3 spot = whole.Point(p + "filling_" + std::to_string(k)) - offset;
            fillingPoints.push_back(s.AddObject("Filling_" + std::to_string(k), part, spot));
        }
        parts.push_back(Json{{"rigidbody", part},
                             {"beginSlicingPoint", begin},
                             {"endSlicingPoint", end},
                             {"seam", Json::array({skin})},
                             {"blendShapeName", "SliceEffect"}});
    }
    int top = s.AddObject("TopKnifePoint", loaf, whole.Point("top_knife"));
    // The saw through one part takes about a tenth of a second: fast enough for the seam to
    // open fully in it, and to close again in well under a second.
    return s.AddComponent(loaf, "SlicedBreadController",
                          Json{{"topKnifePoint", top},
                               {"parts", std::move(parts)},
                               {"speedRiseBlendShape", 700},
                               {"speedReduceBlendShape", 150},
                               {"forceFallSlice", 25},
                               {"fillingPoints", std::move(fillingPoints)},
                               {"baseMaterial_WHEAT", "materials/Crust_Wheat.mat.json"},
                               {"insideMaterial_WHEAT", "materials/Crumb_Wheat.mat.json"}});
}

}  // namespace

void BuildSlicingTable(MainScene& main) {
    SceneWriter& s = main.scene;
    Vec3 board = KitchenBuilder::BoardPosition();
    board.y += MeshRegistry::Get("board").Point("top").y;
    const Quat turn = Euler(0, 8.0f, 0);

    // Cut slices land on the board (a static top a little larger than the board itself).
    int top = s.AddObject("BoardTop", 0, board + Vec3{0, -0.01f, 0}, {0, 8.0f, 0});
    s.AddComponent(top, "BoxCollider", Json{{"size", Json::array({1.1, 0.02, 0.7})}});

    for (const std::string& shape : palette::ShapeNames()) {
        const std::string key = "Shape_" + Capitalised(shape);
        if (int loaf = main.Id(key + "_Loaf")) main.ids[key + "_SlicedBreadController"] = AddSlicedLoaf(s, loaf, shape);
    }

    // The loaf's parent in the final view sits where the loaves wait, so the loaf keeps its place.
    main.ids["LevelManager.finalSlicedBreadContainerGO"] = s.AddObject("FinalLoafPlace", 0, board, {0, 8.0f, 0});

    // The knife in use: its rig rests beside the board and flies over the loaf; the knife below
    // the rig is what the slicing control moves (edge at its origin, blade in the cut plane), and
    // its blade strokes back and forth while sawing.
    int stage = s.AddObject("SliceStage", 0);
    bakinganim::Pose rest{board + turn * Vec3{0.62f, 0.0f, 0.05f}, Quat::Identity()};
    bakinganim::Pose over{board + turn * Vec3{0.25f, 0.32f, 0.0f}, Quat::Identity()};
    int rig = s.AddObject("KnifeRig", stage, rest.position);
    int knife = s.AddObject("KnifeInUse", rig, {}, {0, 98.0f, 0});
    int blade = s.AddObject("Blade", knife);
    const MeshInfo& knifeMesh = MeshRegistry::Get("knife_0");
    s.AddComponent(blade, "MeshRenderer", Json{{"mesh", knifeMesh.path}, {"materials", knifeMesh.MaterialPaths()}});
    int saw = s.AddComponent(knife, "Animator", Json{{"controller", bakinganim::WriteKnifeSaw(main.ctx, "Blade")}, {"speed", 0}});
    int crumbs = s.AddObject("Crumbs", knife);
    main.ids["SlicingCrumbsPS"] = s.AddComponent(crumbs, "ParticleEffect", Crumbs());
    main.ids["LevelManager.animator_SliceStage"] = s.AddComponent(
        stage, "Animator", Json{{"controller", bakinganim::WriteSliceStage(main.ctx, "KnifeRig", rest, over)}});
    main.ids["LevelManager.knifeContainer"] = knife;
    main.ids["KnifeInUse"] = knife;
    // The knife in use is the one the player chose in the shop: the shop's knife models go on
    // the blade (its container is made where "Knife" names), and the kitchen's own knife on the
    // board is put away, so no second knife lies there.
    main.ids["Knife"] = blade;
    if (main.kitchen.knife) s.Object(main.kitchen.knife)["active"] = false;
    main.ids["KnifeSawAnimator"] = saw;
    // In the final view the knife lies flat in front of the loaf, edge toward it.
    main.ids["LevelManager.finalPointForKnife"] =
        s.AddObject("KnifeFinalPoint", 0, board + turn * Vec3{0.0f, 0.012f, -0.19f}, {90, 8.0f, 0});
}

}  // namespace knead::content
