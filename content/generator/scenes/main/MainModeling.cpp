// Stage 4: the modeling board with the three shape sets. Each shape's dough is kneaded from the
// rough lump it lands as toward its finished form (index-aligned bones of the same lattice); a
// thin kneading pad over the board gives the pointer ray something to hit between the bones.
#include <string>
#include <vector>

#include "lib/JsonUtil.h"
#include "lib/MeshRegistry.h"
#include "lib/Palette.h"
#include "lib/SceneWriter.h"
#include "scenes/main/MainScene.h"

namespace knead::content {

namespace {

// The modeling control's rays see only this layer: the dough's bones and the pad.
constexpr int kModelingLayer = 11;

std::string Capitalised(std::string name) {
    if (!name.empty()) name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

Json IdList(const std::vector<int>& ids) {
    Json a = Json::array();
    for (int id : ids) a.push_back(id);
    return a;
}

// Kinematic bodies the code moves; the dough's own bones also carry trigger spheres the size of
// their share of the surface, so a finger over the dough hits the dough itself.
void MakeBodies(SceneWriter& s, const std::vector<int>& bones, const MeshInfo& mesh, bool colliders) {
    for (size_t i = 0; i < bones.size(); ++i) {
        if (colliders)
            s.AddComponent(bones[i], "SphereCollider", Json{{"radius", Tidy(mesh.bones[i].radius)}, {"isTrigger", true}});
        s.AddComponent(bones[i], "RigidBody", Json{{"useGravity", false}, {"isKinematic", true}, {"mass", 0.05}});
    }
}

}  // namespace

void BuildModelingTable(MainScene& main) {
    SceneWriter& s = main.scene;
    const MeshInfo& dough = MeshRegistry::Get("dough");
    const MeshInfo& board = MeshRegistry::Get("board");
    Vec3 top = KitchenBuilder::BoardPosition();
    top.y += board.Point("top").y;

    int pad = s.AddObject("KneadingPad", 0, top + Vec3{0, 0.01f, 0}, {0, 8.0f, 0}, Vec3::One(), kModelingLayer);
    s.AddComponent(pad, "BoxCollider", Json{{"size", Json::array({0.85, 0.02, 0.5})}, {"isTrigger", true}});
    main.ids["KneadingPad"] = pad;

    for (const std::string& shape : palette::ShapeNames()) {
        const std::string key = "Shape_" + Capitalised(shape);
        if (int body = main.Id(key + "_Dough")) {
            std::vector<int> bones = s.AddBones(body, dough, kModelingLayer, "Lump");
            MakeBodies(s, bones, dough, true);
            int skin = s.AddComponent(body, "SkinnedMesh",
                                      Json{{"sharedMesh", dough.path},
                                           // The flour's pick puts its crust material here.
                                           {"materials", dough.MaterialPaths()},
                                           {"bones", IdList(bones)}});
            // It rises by about a tenth in the oven, in the bake's first second and a bit.
            main.ids[key + "_DoughController"] = s.AddComponent(
                body, "DoughController",
                Json{{"skinnedMeshRenderer", skin}, {"rigidbodies", IdList(bones)}, {"MaxBakingScale", 1.12}, {"angleForModeling", 42}});
        }
        if (int form = main.Id(key + "_Target")) {
            std::vector<int> bones = s.AddBones(form, dough, 0, Capitalised(shape));
            MakeBodies(s, bones, dough, false);
            main.ids[key + "_TargetController"] =
                s.AddComponent(form, "DoughController", Json{{"rigidbodies", IdList(bones)}});
        }
    }
}

}  // namespace knead::content
