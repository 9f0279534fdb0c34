// The frame's render snapshot, and render components read from scene files.
#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "engine/base/Log.h"
#include "engine/scene/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderScene.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/assets/Texture.h"

using namespace knead;
using namespace knead::rendertest;

namespace {

// Checks the path from scene data to components and from components to what a frame draws. The
// snapshot test mixes drawn and undrawn objects in one world, collects it, and reads back the
// camera, light, items, material slots and particles. TwoSlotQuad supplies a mesh with two
// submeshes, so that one renderer fills two slots. The component test loads a scene from JSON,
// clones an object from it, then reads further fields into a live component. Its assets must be in
// AssetStore before the scene loads, because the JSON names them by path.
std::shared_ptr<Mesh> TwoSlotQuad() {
    auto m = std::make_shared<Mesh>();
    m->positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    m->normals.assign(4, {0, 0, -1});
    m->subMeshes = {{0, 1, 2}, {0, 2, 3}};
    m->materialNames = {"Wood", "Glaze"};
    return m;
}

}  // namespace

TEST(RenderScene, GathersWhatTheMainCameraDraws) {
    World w;
    SceneObject* camObj = w.CreateObject("Camera");
    camObj->GetTransform().SetPosition({0, 0, -10});
    auto* cam = camObj->AddComponent<Camera>();
    // The mask has one bit per layer. Clearing bit 5 gives 0xFFFFFFDF, which skips only the layer
    // that the "layer5" quad is put on.
    cam->cullingMask = ~(1u << 5);
    cam->backgroundColor = Color(0.1f, 0.2f, 0.3f);
    SceneObject* sun = w.CreateObject("Sun");
    sun->GetTransform().SetRotation(Euler(90, 0, 0));
    auto* light = sun->AddComponent<Light>();
    light->intensity = 0.8f;

    auto wood = std::make_shared<Material>("Wood");
    auto glaze = std::make_shared<Material>("Glaze", "Unlit");
    glaze->SetFloat("_Blend", 0.2f);
    glaze->SetColor("_Color", Color(1, 0, 0));
    auto picture = std::make_shared<Texture>(1, 1);

    SceneObject* table = w.CreateObject("Table");
    table->GetTransform().SetPosition({3, 0, 0});
    auto* mr = table->AddComponent<MeshRenderer>();
    mr->mesh = TwoSlotQuad();
    mr->sharedMaterials = {wood, glaze};
    // Each source gives a different _Blend (0.2 in glaze, 0.5 in whole, 0.9 in slot1), so the
    // value read back shows which one won. slot1 sets no _Color, which leaves whole's green to
    // cover glaze's red.
    PropertyBlock whole, slot1;
    whole.SetFloat("_Blend", 0.5f);
    whole.SetColor("_Color", Color(0, 1, 0));
    slot1.SetFloat("_Blend", 0.9f);
    slot1.SetTexture("_MainTex", picture);
    mr->SetPropertyBlock(whole);
    mr->SetPropertyBlock(slot1, 1);

    // Not drawn: hidden, inactive, on a layer the camera skips, without a mesh.
    auto addQuad = [&](const char* name) {
        // Each quad gets a mesh and a material, so the one change made to it afterwards is the
        // sole reason it is left out.
        auto* r = w.CreateObject(name)->AddComponent<MeshRenderer>();
        r->mesh = TwoSlotQuad();
        r->sharedMaterials = {wood};
        return r;
    };
    addQuad("hidden")->visible = false;
    addQuad("inactive")->GetSceneObject().SetActive(false);
    addQuad("layer5")->GetSceneObject().layer = 5;
    // This turns off the component alone, while "inactive" above turns off the whole object.
    addQuad("disabled")->SetEnabled(false);
    w.CreateObject("no mesh")->AddComponent<MeshRenderer>()->sharedMaterials = {wood};

    SceneObject* dough = w.CreateObject("Dough");
    auto* skin = dough->AddComponent<SkinnedMesh>();
    skin->sharedMesh = TwoBoneStrip();
    skin->sharedMaterials = {wood};
    // The strip's shape 1 moves each vertex along x. Weight 0 keeps x at 0 in the skinned position
    // checked below.
    skin->SetBlendShapeWeight(1, 0);
    Transform* bone = &w.CreateObject("Bone")->GetTransform();
    bone->SetPosition({0, 0, 5});
    // One transform drives both bones, so only their bind poses tell them apart.
    skin->bones = {bone, bone};

    auto* fx = w.CreateObject("Steam")->AddComponent<ParticleEffect>();
    // No frame is run before Collect, so neither emission nor ageing changes the count of 3.
    fx->Emit(3);

    RenderScene scene;
    scene.Collect(w, {1080, 1920});

    const CameraView& view = scene.MainCamera();
    EXPECT_EQ(view.camera, cam);
    EXPECT_NEAR(view.aspect, 1080.0f / 1920.0f, 1e-6f);
    ExpectNear(view.position, {0, 0, -10});
    ExpectNear(view.background, Color(0.1f, 0.2f, 0.3f));
    // Uses the aspect the view recorded (1080 / 1920 = 0.5625), so the matrices can differ only if
    // Collect builds its own another way.
    Mat4 expectVp = cam->ViewProjection(view.aspect);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(view.viewProjection.m[i], expectVp.m[i], 1e-5f);

    const LightView& lv = scene.MainLight();
    EXPECT_TRUE(lv.present);
    ExpectNear(lv.direction, {0, -1, 0});  // pitched 90° down
    EXPECT_FLOAT_EQ(lv.intensity, 0.8f);

    // Seven mesh renderers exist and two qualify. The indexes below expect the table before the
    // dough, the order in which they were created.
    ASSERT_EQ(scene.Items().size(), 2u);
    const RenderItem& t = scene.Items()[0];
    EXPECT_EQ(t.renderer, mr);
    EXPECT_FALSE(t.skinned);
    ExpectNear(t.localToWorld.MultiplyPoint3x4({0, 0, 0}), {3, 0, 0});
    // Compares addresses: an unskinned item points at the mesh's own vertex list, so that mesh
    // must outlive the use of the snapshot.
    EXPECT_EQ(t.positions, &mr->mesh->positions);
    // Depth is measured along the camera's forward axis, from z = -10 to z = 0. The straight-line
    // distance, with x = 3, would be about 10.44.
    EXPECT_NEAR(t.viewDepth, 10.0f, 1e-4f);
    ASSERT_EQ(t.slotCount, 2);
    // Slots of different items share one list. An item's slots run from firstSlot for slotCount
    // entries, so the glaze is at firstSlot + 1.
    const MaterialView& m0 = scene.Slots()[static_cast<size_t>(t.firstSlot)].material;
    const MaterialView& m1 = scene.Slots()[static_cast<size_t>(t.firstSlot + 1)].material;
    EXPECT_EQ(m0.material, wood.get());
    EXPECT_FLOAT_EQ(m0.GetFloat("_Blend"), 0.5f);       // renderer block over the material
    EXPECT_FLOAT_EQ(m1.GetFloat("_Blend"), 0.9f);       // the slot's block over that
    ExpectNear(m1.GetColor("_Color"), Color(0, 1, 0));  // renderer block fills the rest
    EXPECT_EQ(m1.GetTexture("_MainTex"), picture.get());
    EXPECT_EQ(m1.Shader(), "Unlit");
    EXPECT_FLOAT_EQ(glaze->GetFloat("_Blend"), 0.2f);  // the material itself untouched

    const RenderItem& d = scene.Items()[1];
    EXPECT_EQ(d.renderer, skin);
    EXPECT_TRUE(d.skinned);
    ASSERT_EQ(d.positions->size(), 3u);
    // Vertex 2 follows bone 1 alone. Its inverse bind pose takes (0, 2, 0) to (0, 1, 0), and the
    // bone's position then adds 5 along z.
    ExpectNear((*d.positions)[2], {0, 1, 5});  // skinned to the bone, in world space
    // The positions are already in world space, so the matrix must be the identity, or the
    // object's transform would be applied on top of the bones.
    ExpectNear(d.localToWorld.MultiplyPoint3x4({1, 2, 3}), {1, 2, 3});
    ASSERT_EQ(d.slotCount, 1);

    ASSERT_EQ(scene.ParticleItems().size(), 1u);
    EXPECT_EQ(scene.ParticleItems()[0].effect, fx);
    EXPECT_EQ(scene.ParticleItems()[0].count, 3);

    // A material made per renderer is what the next snapshot draws.
    auto mine = mr->GetMaterial();
    // Collecting again refills the same scene. The slot is looked up afresh because t and m0 refer
    // to the earlier contents.
    scene.Collect(w, {1080, 1920});
    EXPECT_EQ(scene.Slots()[static_cast<size_t>(scene.Items()[0].firstSlot)].material.material,
              mine.get());
}

TEST(RenderScene, EmptyWorldHasNoCameraAndDefaultLight) {
    World w;
    RenderScene scene;
    scene.Collect(w, {100, 100});
    // A world without a camera is valid input, so code that draws a snapshot must check this
    // pointer first.
    EXPECT_EQ(scene.MainCamera().camera, nullptr);
    EXPECT_FALSE(scene.MainLight().present);
    EXPECT_TRUE(scene.Items().empty());
}

TEST(RenderComponents, ReadFromASceneFileAndCloned) {
    World w;
    // Removes anything cached by earlier tests, so the paths below can only give the assets put
    // here.
    AssetStore::Clear();
    AssetStore::Put("meshes/strip.glb", TwoBoneStrip());
    auto dough = std::make_shared<Material>("Dough", "Dough");
    AssetStore::Put("materials/Dough.mat.json", dough);
    // Objects refer to each other by id, and the skinned mesh names bones 7 and 9 before those
    // objects appear, so references can only be resolved once the later objects exist. The
    // particle ranges use all three accepted forms: a pair, a single number, and an object with
    // min and max. Colours likewise appear both as arrays and as hex strings.
    Json doc = Json::parse(R"({"name": "Test", "objects": [
      {"id": 1, "name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -5], "components": [
        {"type": "Camera", "id": 2, "fields": {"fieldOfView": 50, "nearClip": 0.1,
            "farClip": 50, "backgroundColor": "#FF8000"}}]},
      {"id": 3, "name": "Sun", "components": [
        {"type": "Light", "id": 4, "fields": {"color": [1, 0.9, 0.8], "intensity": 1.2,
            "shadows": false, "skyAmbient": [0.5, 0.5, 0.6], "groundAmbient": [0.2, 0.2, 0.1]}}]},
      {"id": 5, "name": "Dough", "components": [
        {"type": "SkinnedMesh", "id": 6, "fields": {"sharedMesh": "meshes/strip.glb",
            "materials": ["materials/Dough.mat.json"], "bones": [7, 9], "rootBone": 7,
            "blendShapeWeights": [40, 60], "castShadows": false}},
        {"type": "MeshRenderer", "id": 11,
            "fields": {"mesh": "meshes/strip.glb", "visible": false}},
        {"type": "ParticleEffect", "id": 12, "fields": {"duration": 2, "looping": false,
            "playOnEnable": false,
            "startLifetime": [1, 2], "startSpeed": 3, "startSize": {"min": 0.1, "max": 0.2},
            "startColor": {"mode": "TwoColors", "colorMin": [1, 0, 0], "colorMax": "#0000FF"},
            "gravity": 0.5, "emissionRate": 40, "bursts": [{"time": 0.5, "count": 12}],
            "shape": "Sphere", "shapeRadius": 0.3, "worldSpace": false, "maxParticles": 64,
            "material": "materials/Dough.mat.json"}}]},
      {"id": 7, "name": "Root", "parent": 5, "components": []},
      {"id": 9, "name": "Top", "parent": 7, "position": [0, 1, 0], "components": []}
    ]})");
    LogCapture log;
    ASSERT_TRUE(w.LoadSceneFromJson(doc, "Test"));
    // On failure this prints the first captured line, which helps to find the field at fault.
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);

    Camera* cam = Camera::Main();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 50);
    EXPECT_FLOAT_EQ(cam->nearClip, 0.1f);
    ExpectNear(cam->backgroundColor, Color::Hex(0xFF8000));
    Light* sun = Light::Main();
    ASSERT_NE(sun, nullptr);
    EXPECT_FALSE(sun->shadows);
    EXPECT_FLOAT_EQ(sun->intensity, 1.2f);
    ExpectNear(sun->groundAmbient, Color(0.2f, 0.2f, 0.1f));

    SceneObject* doughObj = w.Find("Dough");
    ASSERT_NE(doughObj, nullptr);
    auto* skin = doughObj->GetComponent<SkinnedMesh>();
    ASSERT_NE(skin, nullptr);
    // The same pointer shows that the component shares the stored mesh instead of holding a copy.
    EXPECT_EQ(skin->sharedMesh, AssetStore::Load<Mesh>("meshes/strip.glb"));
    ASSERT_EQ(skin->sharedMaterials.size(), 1u);
    EXPECT_EQ(skin->SharedMaterial(), dough);
    ASSERT_EQ(skin->bones.size(), 2u);
    EXPECT_EQ(skin->bones[1]->GetSceneObject().name, "Top");
    EXPECT_EQ(skin->rootBone->GetSceneObject().name, "Root");
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(1), 60);
    EXPECT_FALSE(skin->castShadows);
    EXPECT_FALSE(doughObj->GetComponent<MeshRenderer>()->visible);

    auto* fx = doughObj->GetComponent<ParticleEffect>();
    ASSERT_NE(fx, nullptr);
    // An effect plays on enable by default, so this holds only because the scene sets playOnEnable
    // to false.
    EXPECT_FALSE(fx->IsPlaying());
    EXPECT_FLOAT_EQ(fx->startLifetime.min, 1);
    EXPECT_FLOAT_EQ(fx->startLifetime.max, 2);
    // A single number fills both ends of the range, so 3 means from 3 to 3.
    EXPECT_FLOAT_EQ(fx->startSpeed.min, 3);
    EXPECT_FLOAT_EQ(fx->startSpeed.max, 3);
    EXPECT_FLOAT_EQ(fx->startSize.max, 0.2f);
    EXPECT_EQ(fx->startColor.mode, ColorSourceMode::TwoColors);
    ExpectNear(fx->startColor.colorMax, Color(0, 0, 1));
    ASSERT_EQ(fx->bursts.size(), 1u);
    EXPECT_EQ(fx->bursts[0].count, 12);
    EXPECT_EQ(fx->shape, ParticleShape::Sphere);
    EXPECT_FALSE(fx->worldSpace);
    EXPECT_EQ(fx->maxParticles, 64);
    EXPECT_EQ(fx->material, dough);

    // A clone copies the settings and points its bones at its own copies.
    SceneObject* copy = w.Instantiate(*doughObj);
    auto* skinCopy = copy->GetComponent<SkinnedMesh>();
    ASSERT_NE(skinCopy, nullptr);
    EXPECT_EQ(skinCopy->sharedMesh, skin->sharedMesh);
    ASSERT_EQ(skinCopy->bones.size(), 2u);
    // Root and Top lie below the cloned object, so they are cloned with it. Bones still pointing
    // at the originals would make the copy follow the first dough's pose.
    EXPECT_NE(skinCopy->bones[0].Get(), skin->bones[0].Get());
    // Top's copy sits under Root's copy, so IsChildOf has to accept an indirect parent.
    EXPECT_TRUE(skinCopy->bones[1]->IsChildOf(&copy->GetTransform()));
    EXPECT_FLOAT_EQ(skinCopy->GetBlendShapeWeight(0), 40);
    auto* fxCopy = copy->GetComponent<ParticleEffect>();
    EXPECT_EQ(fxCopy->startColor.mode, ColorSourceMode::TwoColors);
    EXPECT_EQ(fxCopy->bursts.size(), 1u);
    EXPECT_EQ(fxCopy->shape, ParticleShape::Sphere);

    // A colour alone reads as a constant start colour; a bad mode is a field error.
    Json fields = Json::parse(R"({"startColor": "#00FF00"})");
    FieldContext ctx;
    Fields reader = Fields::Reader(fields, ctx);
    // Reads into the live effect, which still has TwoColors from the scene, so a plain colour must
    // also reset the mode.
    fx->Reflect(reader);
    EXPECT_EQ(fx->startColor.mode, ColorSourceMode::Constant);
    ExpectNear(fx->startColor.color, Color(0, 1, 0));
    LogCapture bad;
    Json wrong = Json::parse(R"({"startColor": {"mode": "Rainbow"}, "shape": "Cube"})");
    Fields badReader = Fields::Reader(wrong, ctx);
    fx->Reflect(badReader);
    // One error for "Rainbow" and one for "Cube": a bad field does not stop the later ones from
    // being read. The new capture keeps earlier messages out of the count.
    EXPECT_EQ(bad.Count(LogLevel::Error), 2);
    // The store outlives the World, so it is emptied to keep these assets from later tests.
    AssetStore::Clear();
}
