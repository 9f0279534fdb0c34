// What clips and bindings write: transforms, blend shapes, active flags and material values of
// the objects below the animator.
#include "AnimTestSupport.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMesh.h"

using namespace knead;
using knead::test::AnimFixture;

namespace {
// Checks the values that clip curves and parameter bindings write into the objects below an
// animator. This helper builds a three-vertex mesh with two blend shapes, and the fixture puts it
// on two of the rig's children. SetUp writes the assets and builds the hierarchy but starts no
// animator, so a test can remove or change targets first. Tests then start the animator, run
// frames of 0.125 s and read the targets back, comparing them with curve values at that time.
std::shared_ptr<Mesh> MeshWithShapes() {
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->subMeshes = {{0, 1, 2}};
    // The order gives Rise index 1, and one test swaps the two shapes to move it to 0.
    for (const char* name : {"Fold", "Rise"}) {
        BlendShape s;
        s.name = name;
        s.deltaPositions.assign(3, Vec3(0, 1, 0));
        mesh->blendShapes.push_back(s);
    }
    return mesh;
}

class AnimatorTargetTest : public AnimFixture {
protected:
    void SetUp() override {
        AnimFixture::SetUp();
        // Paths are relative to the animator's object, with a slash for each level down. Rotation
        // keys take three numbers as Euler angles in degrees or four as a quaternion; the last Lid
        // key is 90 degrees about x. The clip does not loop, so its final pose is held after 1 s.
        Write("anim/pose.clip.json", R"({"length": 1, "curves": [
            {"path": "Arm", "property": "localPosition",
             "keys": [{"t": 0, "v": [0,0,0]}, {"t": 1, "v": [0,2,0]}]},
            {"path": "Arm/Hand", "property": "localRotation",
             "keys": [{"t": 0, "v": [0,0,0]}, {"t": 1, "v": [0,90,0]}]},
            {"path": "Arm/Hand", "property": "localScale",
             "keys": [{"t": 0, "v": [1,1,1]}, {"t": 1, "v": [3,3,3]}]},
            {"path": "Body", "property": "blendShape.Rise",
             "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 100}]},
            {"path": "Flag", "property": "active", "keys": [{"t": 0, "v": 0}, {"t": 0.5, "v": 1}]},
            {"path": "Bowl", "property": "material._Blend",
             "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 1}]},
            {"path": "Bowl", "property": "materialColor._Color",
             "keys": [{"t": 0, "v": "#000000"}, {"t": 1, "v": [1,1,1]}]},
            {"path": "Lid", "property": "localRotation",
             "keys": [{"t": 0, "v": [0,0,0,1]}, {"t": 1, "v": [0.7071068, 0, 0, 0.7071068]}]}]})");
        // A number binding writes parameter * scale + offset: Glow at 2 gives 2 * 2 + 1 = 5. A
        // colour binding goes from "from" at 0 to "to" at 1. All three bindings write to Water,
        // which the clip leaves alone, so what changes there comes from the bindings.
        Write("anim/pose.controller.json", R"({
            "parameters": [{"name": "Blend_DynamicWater", "type": "float"},
                           {"name": "Glow", "type": "float"}, {"name": "Bake", "type": "float"}],
            "states": [{"name": "Pose", "clip": "anim/pose.clip.json"}],
            "bindings": [{"parameter": "Blend_DynamicWater", "path": "Water", "blendShape": "Rise",
                          "scale": 100},
                         {"parameter": "Glow", "path": "Water", "material": "_Glow",
                          "scale": 2, "offset": 1},
                         {"parameter": "Bake", "path": "Water", "materialColor": "_Tint",
                          "from": [1, 1, 1], "to": [0.5, 0.25, 0]}]})");

        rig = world.CreateObject("Rig");
        arm = world.CreateObject("Arm", &rig->GetTransform());
        hand = world.CreateObject("Hand", &arm->GetTransform());
        flag = world.CreateObject("Flag", &rig->GetTransform());
        lid = world.CreateObject("Lid", &rig->GetTransform());
        body = world.CreateObject("Body", &rig->GetTransform())->AddComponent<SkinnedMesh>();
        body->sharedMesh = MeshWithShapes();
        water = world.CreateObject("Water", &rig->GetTransform())->AddComponent<SkinnedMesh>();
        water->sharedMesh = MeshWithShapes();
        water->sharedMaterials = {std::make_shared<Material>("Water")};
        // Kept by the fixture so that a test can check the original material after the renderer
        // has switched to a copy.
        bowlMaterial = std::make_shared<Material>("Bowl");
        bowl = world.CreateObject("Bowl", &rig->GetTransform())->AddComponent<MeshRenderer>();
        bowl->sharedMaterials = {bowlMaterial};
    }
    // Called by the tests and not by SetUp, because the pose of time 0 is written and targets are
    // looked up from here on.
    Animator* Start() { return AddAnimator(rig, "anim/pose.controller.json"); }

    SceneObject *rig = nullptr, *arm = nullptr, *hand = nullptr, *flag = nullptr, *lid = nullptr;
    SkinnedMesh *body = nullptr, *water = nullptr;
    MeshRenderer* bowl = nullptr;
    std::shared_ptr<Material> bowlMaterial;
};
}  // namespace

TEST_F(AnimatorTargetTest, ClipCurvesWriteEveryKindOfTarget) {
    Start();
    EXPECT_FALSE(flag->ActiveSelf());  // the pose of time 0, applied at once
    Frames(1);
    EXPECT_FALSE(flag->ActiveSelf());
    Frames(3);  // t = 0.5
    // At 0.5 s the curves are halfway: y is 1 of 2, the scale 2 between 1 and 3, and Rise 50 of
    // 100. Fold has no curve and stays at 0.
    EXPECT_EQ(arm->GetTransform().LocalPosition(), Vec3(0, 1, 0));
    EXPECT_NEAR(Angle(hand->GetTransform().LocalRotation(), Euler(0, 45, 0)), 0.0f, 0.01f);
    EXPECT_EQ(hand->GetTransform().LocalScale(), Vec3(2, 2, 2));
    EXPECT_FLOAT_EQ(body->GetBlendShapeWeight(body->BlendShapeIndex("Rise")), 50.0f);
    EXPECT_FLOAT_EQ(body->GetBlendShapeWeight(body->BlendShapeIndex("Fold")), 0.0f);
    EXPECT_TRUE(flag->ActiveSelf());
    EXPECT_NEAR(Angle(lid->GetTransform().LocalRotation(), Euler(45, 0, 0)), 0.0f, 0.01f);

    // Materials are written to the renderer's own copy; the shared one is left alone.
    ASSERT_EQ(bowl->sharedMaterials.size(), 1u);
    // Taken after the first frames, when the slot already holds the copy. It refers to the slot in
    // the vector, so the later check through it also relies on the renderer not replacing its
    // list.
    const auto& mine = bowl->sharedMaterials[0];
    EXPECT_EQ(mine->name, "Bowl (Instance)");
    EXPECT_FLOAT_EQ(mine->GetFloat("_Blend"), 0.5f);
    // The first key is a hex string and the second three numbers without alpha; halfway between
    // them is 0.5 per channel, with alpha 1.
    EXPECT_EQ(mine->GetColor("_Color"), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_FALSE(bowlMaterial->HasFloat("_Blend"));

    // Twelve frames in all make 1.5 s, past the clip's length of 1 s.
    Frames(8);  // held at the end
    EXPECT_EQ(arm->GetTransform().LocalPosition(), Vec3(0, 2, 0));
    EXPECT_NEAR(Angle(hand->GetTransform().LocalRotation(), Euler(0, 90, 0)), 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(mine->GetFloat("_Blend"), 1.0f);
}

TEST_F(AnimatorTargetTest, HeldPoseLeavesTransformsUntouched) {
    Animator* a = Start();
    Frames(2);
    a->speed = 0;
    Frames(1);
    // Recorded after one frame at speed 0, so the last write caused by moving time is already
    // included. If the animator wrote the same pose again in each frame, these versions would
    // change.
    const uint64_t armVersion = arm->GetTransform().Version();
    const uint64_t handVersion = hand->GetTransform().Version();
    Frames(3);
    EXPECT_EQ(arm->GetTransform().Version(), armVersion);
    EXPECT_EQ(hand->GetTransform().Version(), handVersion);
    // Moved by someone else, it is put back to the clip's pose.
    arm->GetTransform().SetLocalPosition(Vec3(9, 9, 9));
    // Time stands at 0.25 s, so the clip's y is 0.5. The animator must therefore compare with the
    // transform's present value; checking only that its own output is unchanged would leave the
    // arm at 9.
    Frames(1);
    EXPECT_EQ(arm->GetTransform().LocalPosition(), Vec3(0, 0.5f, 0));
}

TEST_F(AnimatorTargetTest, ApplyOnFirstFrameCanWaitForTheFirstUpdate) {
    // The object is off while the component is added, so the controller and the flag are in place
    // before the animator starts. On an active object it would be enabled before the flag could be
    // cleared.
    rig->SetActive(false);
    Animator* a = rig->AddComponent<Animator>();
    a->controller = AssetStore::Load<AnimatorController>("anim/pose.controller.json");
    a->applyOnFirstFrame = false;
    arm->GetTransform().SetLocalPosition(Vec3(5, 5, 5));
    rig->SetActive(true);
    EXPECT_EQ(arm->GetTransform().LocalPosition(), Vec3(5, 5, 5));
    Frames(1);
    // The first step both advances and writes: 0.125 s of a curve rising 2 per second gives y =
    // 0.25.
    EXPECT_EQ(arm->GetTransform().LocalPosition(), Vec3(0, 0.25f, 0));
}

TEST_F(AnimatorTargetTest, FloatParametersDriveBoundBlendShapesAndMaterials) {
    Animator* a = Start();
    const int rise = water->BlendShapeIndex("Rise");
    Frames(1);
    EXPECT_FLOAT_EQ(water->GetBlendShapeWeight(rise), 0.0f);
    a->SetFloat("Blend_DynamicWater", 0.5f);
    a->SetFloat("Glow", 2);
    a->SetFloat("Bake", 1);
    EXPECT_FLOAT_EQ(water->GetBlendShapeWeight(rise), 0.0f);  // written in the animation step
    Frames(1);
    EXPECT_FLOAT_EQ(water->GetBlendShapeWeight(rise), 50.0f);
    EXPECT_FLOAT_EQ(a->GetFloat("Blend_DynamicWater"), 0.5f);
    EXPECT_FLOAT_EQ(water->sharedMaterials[0]->GetFloat("_Glow"), 5.0f);
    EXPECT_EQ(water->sharedMaterials[0]->GetColor("_Tint"), Color(0.5f, 0.25f, 0));
    a->speed = 0;  // bindings follow their parameters even while the states are held
    // With speed 0 the clip stands still, yet the new value must reach the mesh: 0.25 * 100 = 25.
    a->SetFloat("Blend_DynamicWater", 0.25f);
    Frames(1);
    EXPECT_FLOAT_EQ(water->GetBlendShapeWeight(rise), 25.0f);
}

TEST_F(AnimatorTargetTest, BlendShapesAreFoundAgainWhenTheMeshChanges) {
    body->sharedMesh = nullptr;  // not there when the animator starts
    Animator* a = Start();
    Frames(2);
    auto other = MeshWithShapes();
    std::swap(other->blendShapes[0], other->blendShapes[1]);  // Rise is now index 0
    // The mesh appears only after two frames, with Rise at another index than in the fixture's
    // usual mesh. An index looked up once and kept would miss it or write to Fold.
    body->sharedMesh = other;
    Frames(2);
    // Time ran on while the mesh was absent: four frames make 0.5 s, so the weight is 50 and not
    // the 25 of two frames.
    EXPECT_FLOAT_EQ(body->GetBlendShapeWeight(0), 50.0f);
    EXPECT_FLOAT_EQ(body->GetBlendShapeWeight(1), 0.0f);
    (void)a;
}

// An object placed below the animator after it started (a box a button puts in a slot) is found
// when a state animating it is entered; a state that is not entered reports nothing.
TEST_F(AnimatorTargetTest, ObjectsPlacedAfterTheStartAreFoundWhenTheirStateIsEntered) {
    Write("anim/lid.clip.json", R"({"length": 1, "curves": [
        {"path": "Slot/Box", "property": "blendShape.Rise", "keys": [{"t": 0, "v": 100}, {"t": 1, "v": 100}]}]})");
    Write("anim/lid.controller.json", R"({"parameters": [{"name": "Close", "type": "trigger"}],
        "states": [{"name": "Idle"}, {"name": "Close", "clip": "anim/lid.clip.json"}],
        "transitions": [{"from": "Idle", "to": "Close", "conditions": [{"parameter": "Close"}]}]})");
    SceneObject* slot = world.CreateObject("Slot", &rig->GetTransform());
    LogCapture log;
    Animator* a = AddAnimator(rig, "anim/lid.controller.json");
    Frames(2);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    SkinnedMesh* box = world.CreateObject("Box", &slot->GetTransform())->AddComponent<SkinnedMesh>();
    box->sharedMesh = MeshWithShapes();
    a->SetTrigger("Close");
    Frames(2);
    EXPECT_FLOAT_EQ(box->GetBlendShapeWeight(1), 100.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(AnimatorTargetTest, MissingTargetsAreReportedOnceAndSkipped) {
    world.DestroyImmediate(flag);
    // Removes the whole object, so the path itself no longer resolves. The fixture's flag and body
    // pointers must not be used after this.
    world.DestroyImmediate(&body->GetSceneObject());
    // Capturing begins before the animator starts, so a warning given while targets are looked up
    // is counted too.
    LogCapture log;
    Start();
    Frames(10);
    // One warning for each lost curve, not one per frame, although ten frames have run. They add
    // up to 1.25 s, so the arm has reached its final pose.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Flag\" active flag in anim/pose.clip.json"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Body\" blend shape \"Rise\""));
    EXPECT_EQ(arm->GetTransform().LocalPosition(), Vec3(0, 2, 0));  // the rest still plays
}
