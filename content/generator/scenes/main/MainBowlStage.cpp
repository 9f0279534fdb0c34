// Stages 1-3 in the bowl: the flour heap, the forming dough and its target, the water mass with
// its lumps, every filling's items and pieces, the mixer's working end and painters, the jug's
// controller and water flip-book, and the effect templates the level spawns.
#include <cmath>
#include <string>
#include <vector>

#include "lib/ContentContext.h"
#include "lib/JsonUtil.h"
#include "lib/MeshRegistry.h"
#include "lib/Palette.h"
#include "lib/SceneWriter.h"
#include "scenes/main/MainScene.h"
#include "steps/BowlEffects.h"

namespace knead::content {

namespace {

// Collision layers the props and the level agree on.
constexpr int kWaterLayer = 4;
constexpr int kFlourLayer = 6;  // the mixer's layerDough
constexpr int kDoughLayer = 8;  // the forming dough: nothing reacts to it
constexpr int kPaintLayer = 9;  // the mixing surface, the only thing the painters' rays see
constexpr int kLooseLayer = 10;  // the mixer's head and the lumps, which only the mixer dissolves
constexpr int kFillingLayer = 11;  // the filling's pieces: nothing reacts to them
constexpr int kFillingItemLayer = 12;  // the fillings' whole items, which the mixer breaks apart

// The bowl's inner heights (bowl space).
constexpr float kWaterSurface = 0.105f;
// Above the highest ripple of the water's "Wave" shape (1.6 cm), so the paint is never under it.
constexpr float kPaintHeight = kWaterSurface + 0.02f;

// The child of `parent` with this name among the ids that follow it (builders add children
// right after their parent), or 0.
int ChildNamed(SceneWriter& s, int parent, const std::string& name) {
    for (int id = parent + 1; id < parent + 200; ++id) {
        if (!s.HasObject(id)) continue;
        Json& o = s.Object(id);
        if (o.value("parent", -1) == parent && o.value("name", "") == name) return id;
    }
    return 0;
}

// The first component of this type on an object, or 0.
int ComponentOf(SceneWriter& s, int object, const std::string& type) {
    for (const Json& c : s.Object(object)["components"])
        if (c.value("type", "") == type) return c.value("id", 0);
    return 0;
}

// Every bone object of a skinned object gets a body (kinematic, no gravity: the level's code
// moves them) and a trigger sphere, on `layer`. Returns the bone ids in skin order.
std::vector<int> MakeBonesPhysical(SceneWriter& s, int skinned, const MeshInfo& mesh, int layer,
                                   float radius) {
    std::vector<int> bones;
    for (const Json& id : s.Fields(ComponentOf(s, skinned, "SkinnedMesh"))["bones"])
        bones.push_back(id.get<int>());
    for (size_t i = 0; i < bones.size(); ++i) {
        s.Object(bones[i])["layer"] = layer;
        float r = radius > 0 ? radius : mesh.bones[i].radius;
        s.AddComponent(bones[i], "SphereCollider", Json{{"radius", r}, {"isTrigger", true}});
        s.AddComponent(bones[i], "RigidBody",
                       Json{{"useGravity", false}, {"isKinematic", true}, {"mass", 0.05}});
    }
    return bones;
}

Vec3 PositionOf(SceneWriter& s, int object) {
    const Json& p = s.Object(object)["position"];
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}

Json Ids(const std::vector<int>& ids) {
    Json a = Json::array();
    for (int id : ids) a.push_back(id);
    return a;
}

// A template of one object with one particle effect.
std::string WriteEffectTemplate(ContentContext& ctx, const std::string& name, Json effect) {
    SceneWriter t(name);
    int root = t.AddObject(name, 0, {}, {-90, 0, 0});
    t.AddComponent(root, "ParticleEffect", std::move(effect));
    std::string path = "templates/" + name + ".json";
    t.Write(ctx, path);
    return path;
}

// The heap is the flour body of the mixing stage; its bones shrink where the mixer passes.
int AddFlourBody(MainScene& main) {
    SceneWriter& s = main.scene;
    const int heap = main.kitchen.flourHeap;
    const MeshInfo& mesh = MeshRegistry::Get("flour_heap");
    std::vector<int> bones = MakeBonesPhysical(s, heap, mesh, kFlourLayer, 0.028f);
    return s.AddComponent(heap, "DoughController",
                          Json{{"skinnedMeshRenderer", ComponentOf(s, heap, "SkinnedMesh")},
                               {"rigidbodies", Ids(bones)}});
}

// The dough that forms: its bones wait shrunk to nothing inside the heap and rise into the ball
// its target describes, growing to half again their size.
void AddDoughBodies(MainScene& main, int& ready, int& target) {
    SceneWriter& s = main.scene;
    const int dough = main.kitchen.dough;
    const MeshInfo& mesh = MeshRegistry::Get("dough");
    std::vector<int> bones = MakeBonesPhysical(s, dough, mesh, kDoughLayer, 0.02f);
    // Shrunk to nothing, the bones pull the dough's skin into a web between their points; they
    // wait at the matching flour bones drawn a fifth of the way in toward the heap's foot, deep
    // inside the flour, so the web never shows through it.
    const Vec3 doughAt = PositionOf(s, dough);
    const Json& heapBones = s.Fields(ComponentOf(s, main.kitchen.flourHeap, "SkinnedMesh"))["bones"];
    for (size_t i = 0; i < bones.size(); ++i) {
        s.Object(bones[i])["scale"] = ToJson(Vec3::One() * 0.001f);
        if (i >= heapBones.size()) continue;
        const Vec3 flour = PositionOf(s, heapBones[i].get<int>());
        s.Object(bones[i])["position"] = ToJson(Vec3{flour.x * 0.8f, flour.y * 0.8f, flour.z * 0.8f} - doughAt);
    }
    // Chains (index = layer × 25 + row × 5 + col). A bone rises with the first chain that holds
    // it. Each bone of the front and the middle of the heap, where the mixer starts, has a chain
    // of its own: it rises only when the mixer comes over its flour bone, so the dough grows with
    // the stirring. Those are the first three rows but for the sides of the second and third, and
    // the middle of the fourth: 24 bones, fewer than half, so stirring there never makes the level
    // shrink the heap away. The last chain holds every bone: a bone of the heap's sides or back
    // brings the whole dough, so it is done once the mixer has been over the far part too. Once
    // half the dough has risen the heap is gone within a second or so and nothing is left to
    // touch, so no touch may leave the dough between half and four fifths risen.
    Json chains = Json::array(), all = Json::array();
    for (size_t k = 0; k < bones.size(); ++k) {
        const size_t row = (k % 25) / 5, col = k % 5;
        if (row == 0 || (row <= 2 && col >= 1 && col <= 3) || (row == 3 && col == 2))
            chains.push_back(Json{{"chain", Json::array({bones[k]})}});
        all.push_back(bones[k]);
    }
    chains.push_back(Json{{"chain", all}});
    ready = s.AddComponent(dough, "DoughController",
                           Json{{"skinnedMeshRenderer", ComponentOf(s, dough, "SkinnedMesh")},
                                {"rigidbodies", Ids(bones)},
                                {"bonesChains", chains}});

    // The target only lends its bones' positions: the rough ball the mixed dough lands as.
    int targetObject = s.AddObject("DoughMixingTarget", main.kitchen.bowl, doughAt);
    std::vector<int> targetBones = s.AddBones(targetObject, mesh, 0, "Lump");
    for (int bone : targetBones)
        s.AddComponent(bone, "RigidBody", Json{{"useGravity", false}, {"isKinematic", true}});
    target = s.AddComponent(targetObject, "DoughController", Json{{"rigidbodies", Ids(targetBones)}});
    main.ids["DoughMixingTarget"] = targetObject;
}

// The water mass with its bones, its surface blend, a surface the fillings float on, and the
// loose lumps the mixer dissolves. Returns the WaterMeshController's id.
int AddWater(MainScene& main) {
    SceneWriter& s = main.scene;
    const MeshInfo& mesh = MeshRegistry::Get("water");
    int water = s.AddObject("Water", main.kitchen.bowl);
    std::vector<int> bones = s.AddBones(water, mesh);
    int skinned = s.AddComponent(water, "SkinnedMesh",
                                 Json{{"sharedMesh", mesh.path},
                                      {"materials", mesh.MaterialPaths()},
                                      {"bones", SceneWriter::BoneIds(bones)}});
    MakeBonesPhysical(s, water, mesh, kWaterLayer, 0);
    int controller = s.AddComponent(water, "WaterMeshController",
                                    Json{{"skinnedMeshRenderer", skinned}, {"rigidbodies", Ids(bones)}});
    Json blend{{"name", "water_blend"},
               {"parameters", Json::array({Json{{"name", "Blend_DynamicWater"}, {"type", "float"}, {"default", 0}}})},
               {"states", Json::array({Json{{"name", "Still"}}})},
               {"bindings", Json::array({Json{{"parameter", "Blend_DynamicWater"}, {"blendShape", "Wave"}, {"scale", 100}}})}};
    main.ctx.WriteJson("anim/water_blend.controller.json", blend);
    main.ids["WaterBSAnimator"] =
        s.AddComponent(water, "Animator", Json{{"controller", "anim/water_blend.controller.json"}});

    // Falling fillings land on the surface (and splash there) instead of sinking into the heap.
    // The block reaches well down into the water: a falling item covers 4-5 cm in a physics
    // step, and one whose centre ended a step inside a thin sheet was pushed out below it.
    constexpr float kSurfaceDepth = 0.08f;
    int surface = s.AddObject("WaterSurface", water, {0, kWaterSurface - kSurfaceDepth * 0.5f, 0}, {}, Vec3::One(),
                              kWaterLayer);
    s.AddComponent(surface, "BoxCollider", Json{{"size", ToJson(Vec3{0.34f, kSurfaceDepth, 0.34f})}});

    const MeshInfo& lump = MeshRegistry::Get("lump");
    const float lumpAngle[4] = {0.4f, 1.9f, 3.5f, 5.0f}, lumpRadius[4] = {0.11f, 0.08f, 0.12f, 0.09f};
    for (int i = 0; i < 4; ++i) {
        Vec3 p{lumpRadius[i] * std::cos(lumpAngle[i]), kWaterSurface + 0.004f, lumpRadius[i] * std::sin(lumpAngle[i])};
        int o = s.AddObject("Lump_" + std::to_string(i), water, p, {0, lumpAngle[i] * 57.3f, 0},
                            Vec3::One() * 0.7f, kLooseLayer);
        s.AddComponent(o, "MeshRenderer", Json{{"mesh", lump.path}, {"materials", lump.MaterialPaths()}});
        s.AddComponent(o, "SphereCollider", Json{{"radius", 0.025}});
        s.AddComponent(o, "RigidBody", Json{{"useGravity", false}, {"isKinematic", true}});
        s.AddComponent(o, "LumpController");
    }
    main.ids["Water"] = water;
    return controller;
}

// Every filling's items waiting above the bowl; each item is a cluster of pieces that breaks
// apart under the mixer, with a sensor that splashes once when it meets the water.
int AddFillings(MainScene& main) {
    SceneWriter& s = main.scene;
    int container = s.AddObject("FillingContainer", main.kitchen.bowl, {0, kWaterSurface, 0});
    const Vec3 itemAt[3] = {{-0.06f, 0.3f, 0.02f}, {0.05f, 0.36f, -0.04f}, {0.01f, 0.42f, 0.07f}};
    const Vec3 pieceAt[3] = {{0.014f, 0, 0}, {-0.01f, 0.006f, 0.011f}, {-0.004f, -0.005f, -0.014f}};
    for (const palette::FillingDef& f : palette::Fillings()) {
        const MeshInfo& piece = MeshRegistry::Get("filling_" + f.file);
        int group = s.AddObject("Filling_" + f.key, container, {}, {}, Vec3::One(), 0, false);
        for (int i = 0; i < 3; ++i) {
            int item = s.AddObject("Item_" + std::to_string(i), group, itemAt[i], {0, 40.0f * i, 0}, Vec3::One(),
                                   kFillingItemLayer);
            s.AddComponent(item, "SphereCollider", Json{{"radius", 0.028}});
            s.AddComponent(item, "RigidBody", Json{{"mass", 0.05}, {"drag", 2}, {"angularDrag", 2}});
            std::vector<int> pieces;
            for (int p = 0; p < 3; ++p) {
                float scale = 0.55f + 0.1f * p;
                int o = s.AddObject("Piece_" + std::to_string(p), item, pieceAt[p], {30.0f * p, 70.0f * p, 0},
                                    Vec3::One() * scale, kFillingLayer);
                s.AddComponent(o, "MeshRenderer", Json{{"mesh", piece.path}, {"materials", piece.MaterialPaths()}});
                s.AddComponent(o, "SphereCollider", Json{{"radius", 0.015}, {"isTrigger", true}});
                // Riding the item until it breaks, then held where it broke until it sticks.
                s.AddComponent(o, "RigidBody", Json{{"useGravity", false}, {"isKinematic", true}});
                s.AddComponent(o, "FillingAdhesive");
                pieces.push_back(ComponentOf(s, o, "RigidBody"));
            }
            int sensor = s.AddObject("SplashSensor", item);
            s.AddComponent(sensor, "SphereCollider", Json{{"radius", 0.03}, {"isTrigger", true}});
            s.AddComponent(sensor, "SplashesMaker");
            s.AddComponent(item, "FillingController", Json{{"partsGO", item}, {"partsRigidbodies", Ids(pieces)}});
        }
        main.ids["FillingGO_" + f.key] = group;
    }
    main.ids["FillingContainer"] = container;
    return container;
}

// The surface the painters colour while the mixer stirs the colours together.
int AddMixingSurface(MainScene& main) {
    SceneWriter& s = main.scene;
    const MeshInfo& surface = MeshRegistry::Get("mix_surface");
    int o = s.AddObject("MixingSurface", main.kitchen.bowl, {0, kPaintHeight, 0}, {}, Vec3::One() * 0.85f,
                        kPaintLayer, false);
    s.AddComponent(o, "MeshRenderer", Json{{"mesh", surface.path}, {"materials", surface.MaterialPaths()}});
    s.AddComponent(o, "MeshCollider", Json{{"mesh", surface.path}});
    s.AddComponent(o, "TextureMorphing", Json{{"FillWithMaterialTexture", true}});
    main.ids["MixingSurface"] = o;
    return o;
}

// The mixer's working end between the beater tips: its trigger volume, the spinning beaters, the
// spray, and the three painters riding the beaters above the mixing surface.
void AddMixerHead(MainScene& main, int container) {
    SceneWriter& s = main.scene;
    const MeshInfo& mixer = MeshRegistry::Get("mixer");
    const float tip = MeshRegistry::Get("mixer_beater").Point("tip").z;
    Vec3 left = mixer.Point("beater_left"), right = mixer.Point("beater_right");
    Vec3 middle = (left + right) * 0.5f - Vec3{0, tip - 0.03f, 0};
    int head = s.AddObject("MixerHead", main.kitchen.mixer, middle, {}, Vec3::One(), kLooseLayer);
    s.AddComponent(head, "SphereCollider", Json{{"radius", 0.075}, {"isTrigger", true}});

    Json rotators = Json::array();
    for (int beater : {main.kitchen.beaterLeft, main.kitchen.beaterRight}) {
        if (!beater) continue;
        // The two beaters turn against each other, as a hand mixer's do.
        float speed = beater == main.kitchen.beaterLeft ? 900.0f : -900.0f;
        rotators.push_back(s.AddComponent(beater, "MixerRotator", Json{{"speed", speed}}));
    }
    int mixerComponent = s.AddComponent(head, "Mixer",
                                        Json{{"mainGO", main.kitchen.mixer},
                                             {"rotators", rotators},
                                             {"container", container},
                                             {"layerDough", kFlourLayer},
                                             {"layerFilling", kFillingItemLayer},
                                             {"radius", 3}});
    int spray = s.AddObject("MixerSpray", head, {}, {-90, 0, 0});
    Json sprayFx = bowlfx::MixingSpray(palette::kWater, "materials/Particle_Water.mat.json");
    sprayFx["playOnEnable"] = false;
    main.ids["MixerSprayEffect"] = s.AddComponent(spray, "ParticleEffect", sprayFx);

    // Painters look straight down (their forward axis) from 12 cm above the beater tips, so
    // they stay above the mixing surface however low the mixer goes.
    const unsigned paintMask = 1u << kPaintLayer;
    struct Painter {
        const char* name;
        const char* id;
        Vec3 at;
        float rad;
    };
    const Painter painters[3] = {{"FlourMixingPainter", "FlourMixingTexture", left - middle, 14},
                                 {"FlourColorPainter", "FlourColor", right - middle, 12},
                                 {"FillingColorPainter", "FillingColor", Vec3{0, 0, 0}, 10}};
    for (const Painter& p : painters) {
        Vec3 at{p.at.x, 0.09f, p.at.z};
        int o = s.AddObject(p.name, head, at, {90, 0, 0});
        main.ids[p.id] = s.AddComponent(
            o, "TextureAddPixels",
            Json{{"PixelColor", ToJson(palette::Flours()[0].flour)}, {"Layers", paintMask}, {"rad", p.rad}, {"pow", 5}});
        s.AddComponent(o, "TextureMixer", Json{{"Layers", paintMask}, {"rad", 6}, {"pow", 0.5}});
    }
    main.ids["MixerHead"] = head;
    main.ids["MixerController"] = mixerComponent;
}

// The jug holds its pour at either end of the clip; its water's normal map ripples while it pours.
void AddJugParts(MainScene& main) {
    SceneWriter& s = main.scene;
    const int jug = main.kitchen.jug;
    int water = ChildNamed(s, jug, "JugWater");
    s.AddComponent(jug, "DynamicJugController", Json{{"waterModelGO", water}});
    if (water) {
        Json frames = Json::array();
        for (int i = 0; i < 4; ++i) frames.push_back("textures/water_normal_" + std::to_string(i) + ".png");
        main.ids["WaterMaterialAnimator"] = s.AddComponent(
            water, "MaterialAnimator",
            Json{{"skinnedMeshRenderer", ComponentOf(s, water, "MeshRenderer")}, {"frames", frames}}, false);
        main.ids["JugWater"] = water;
    }
    // The stream from the spout, switched on by the pour.
    const MeshInfo& mesh = MeshRegistry::Get("jug");
    int stream = s.AddObject("WaterStream", jug, mesh.Point("spout"), {90, 0, 0}, Vec3::One(), 0, false);
    Json fx = bowlfx::MixingSpray(palette::kWater, "materials/Particle_Water.mat.json");
    fx["startSpeed"] = bowlfx::Pair(0.2, 0.35);
    fx["shapeRadius"] = 0.012;
    fx["emissionRate"] = 80;
    fx["gravity"] = 0.8;
    fx["startSize"] = bowlfx::Pair(0.018, 0.03);
    s.AddComponent(stream, "ParticleEffect", fx);
    main.ids["JugWaterStream"] = stream;
}

}  // namespace

void BuildBowlStage(MainScene& main) {
    SceneWriter& s = main.scene;
    const KitchenBuilder::Ids& k = main.kitchen;
    if (!k.bowl || !k.flourHeap || !k.dough) return;

    // The bowl holds what falls in.
    const MeshInfo& bowl = MeshRegistry::Get("bowl_ceramic");
    s.AddComponent(k.bowl, "MeshCollider", Json{{"mesh", bowl.path}});

    int flour = AddFlourBody(main);
    int ready = 0, target = 0;
    AddDoughBodies(main, ready, target);
    s.Object(k.dough)["name"] = "DoughMixing";
    int water = AddWater(main);
    int container = AddFillings(main);
    AddMixingSurface(main);
    AddMixerHead(main, container);
    AddJugParts(main);

    // The level's effects, one template each.
    std::string splash = WriteEffectTemplate(main.ctx, "SplashesWaterEffect", bowlfx::Splash(28));
    std::string waterFx = WriteEffectTemplate(
        main.ctx, "MixingWaterEffect", bowlfx::MixingSpray(palette::kWater, "materials/Particle_Water.mat.json"));
    std::string doughFx = WriteEffectTemplate(
        main.ctx, "MixingDoughEffect",
        bowlfx::MixingSpray(palette::Flours()[0].flour, "materials/Particle_Flour.mat.json"));
    if (int manager = main.Id("LevelManager")) {
        Json& f = s.Fields(manager);
        f["SplashesWaterEffect"] = splash;
        f["MixingWaterEffect"] = waterFx;
        f["MixingDoughEffect"] = doughFx;
    }

    main.ids["DoughMixing"] = k.dough;
    main.ids["DoughMixingReady"] = k.dough;
    main.ids["FlourHeap"] = k.flourHeap;
    main.ids["LevelManager.doughMixingStart"] = flour;
    main.ids["LevelManager.doughMixingReady"] = ready;
    main.ids["LevelManager.doughMixingTarget"] = target;
    main.ids["LevelManager.waterController"] = water;
    main.ids["LevelManager.FillingContainer"] = container;
}

}  // namespace knead::content
