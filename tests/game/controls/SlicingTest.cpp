// The sliced loaf and the slicing control: material swaps, the baked look, filling pieces, and
// the knife's cuts through loaves of one and of several parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/Mesh.h"
#include "engine/base/Random.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/PointerEventData.h"
#include "game/controls/UI_SlicingJoystick.h"
#include "game/level/LevelManager.h"
#include "game/props/SlicedBreadController.h"

namespace knead {
namespace {

// Builds loaves of a chosen number of parts and checks both the loaf on its own (materials, baked
// look, filling, physics) and the knife control that cuts it. Build makes a fresh world each time
// and must run before anything else in a test. Cutting tests press or release, then run frames
// until a state is reached, because the length of a cut depends on the knife's movement. A part
// counts as cut loose once its body is no longer kinematic, and the level's SlicingWasDone marks
// the end of the whole loaf.
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kPartWidth = 0.05f;

// A one-vertex mesh is enough, since only blend shape weights are tested. SliceEffect sits at
// index 1 behind a shape that moves nothing, so its index must not be taken to be 0.
std::shared_ptr<Mesh> SeamMesh() {
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {{0, 0, 0}};
    mesh->blendShapes.push_back({"Other", {{0, 0, 0}}, {}, 0});
    mesh->blendShapes.push_back({"SliceEffect", {{0.03f, 0, 0}}, {}, 0});
    return mesh;
}

// A loaf of `count` parts along x, part 0 at the +x end, with the knife above it and a level.
class SlicingTest : public ::testing::Test {
protected:
    // May be called again within a test: the old world is replaced, and every pointer taken from
    // it before then is dangling.
    void Build(int count) {
        // A fixed seed makes random choices repeat from run to run.
        Random::Seed(7);
        world = std::make_unique<World>();
        level = world->CreateObject("Level")->AddComponent<LevelManager>();
        SceneObject* loafObject = world->CreateObject("Loaf");
        loaf = loafObject->AddComponent<SlicedBreadController>();
        SceneObject* top = world->CreateObject("Top", &loafObject->GetTransform());
        // This height of 0.4 is where the knife waits between cuts; the waiting test uses the same
        // number for its target.
        top->GetTransform().SetPosition({0, 0.4f, 0});
        loaf->topKnifePoint = &top->GetTransform();
        auto mesh = SeamMesh();
        crust = std::make_shared<Material>("Crust_Wheat", "Dough");
        crumb = std::make_shared<Material>("Crumb_Wheat");
        loaf->baseMaterial_WHEAT = crust;
        loaf->insideMaterial_WHEAT = crumb;
        for (int i = 0; i < count; ++i) {
            SceneObject* part = world->CreateObject("Part", &loafObject->GetTransform());
            // Part 0 gets the largest x: three parts stand at 0.10, 0.05 and 0, so cutting in
            // index order moves toward -x.
            const float x = (count - 1 - i) * kPartWidth;
            part->GetTransform().SetPosition({x, 0, 0});
            RigidBody* body = part->AddComponent<RigidBody>();
            // Kinematic bodies hold still until the loaf lets them go, which is what the tests
            // watch for to see a part released.
            body->SetKinematic(true);
            SkinnedMesh* skin = part->AddComponent<SkinnedMesh>();
            skin->sharedMesh = mesh;
            // The first two slots hold the same objects as the loaf's wheat materials; the third
            // matches neither and must survive a change of flour.
            skin->sharedMaterials = {crust, crumb, std::make_shared<Material>("Other")};
            SceneObject* begin = world->CreateObject("Begin", &part->GetTransform());
            // The cut runs down the part's -x face, from height 0.2 to 0. Part 0 of three is
            // centred at 0.10, so its cut is at x = 0.075, on the border with part 1.
            begin->GetTransform().SetPosition({x - kPartWidth / 2, 0.2f, 0});
            SceneObject* end = world->CreateObject("End", &part->GetTransform());
            end->GetTransform().SetPosition({x - kPartWidth / 2, 0.0f, 0});
            SlicedBreadPartData data;
            data.rigidbody = body;
            data.beginSlicingPoint = &begin->GetTransform();
            data.endSlicingPoint = &end->GetTransform();
            data.seam = {skin};
            loaf->parts.push_back(data);
        }
        SceneObject* control = world->CreateObject("SlicingControl");
        knife = world->CreateObject("Knife");
        knife->GetTransform().SetPosition({-0.3f, 0.5f, 0});
        knifeAnimator = knife->AddComponent<Animator>();
        crumbs = world->CreateObject("Crumbs")->AddComponent<ParticleEffect>();
        crumbs->playOnEnable = false;
        help = world->CreateObject("Help");
        joystick = control->AddComponent<UI_SlicingJoystick>();
        joystick->knifeGO = knife;
        joystick->knifeAnimator = knifeAnimator;
        joystick->crumbsPS = crumbs;
        joystick->ui_help = help;
        joystick->SetSlicedBreadController(loaf);
        world->RunFrame(kFrame);
    }

    float Seam(int part) const { return loaf->parts[part].GetBlendShapesWeightsAVG(); }
    RigidBody* Body(int part) const { return loaf->parts[part].rigidbody.Get(); }
    Vec3 KnifePosition() const { return knife->GetTransform().Position(); }
    // A press made a frame or more after the control was shown, as a player makes it.
    void Press() {
        event.frame = Time::FrameCount() + 2;
        joystick->OnPointerDown(event);
    }
    void Release() { joystick->OnPointerUp(event); }
    // Runs frames until the condition holds (true) or the frames run out (false).
    template <class F>
    bool RunUntil(F&& condition, int frames = 1200) {
        for (int i = 0; i < frames; ++i) {
            if (condition()) return true;
            world->RunFrame(kFrame);
        }
        return condition();
    }

    std::unique_ptr<World> world;
    LevelManager* level = nullptr;
    SlicedBreadController* loaf = nullptr;
    UI_SlicingJoystick* joystick = nullptr;
    SceneObject* knife = nullptr;
    SceneObject* help = nullptr;
    Animator* knifeAnimator = nullptr;
    ParticleEffect* crumbs = nullptr;
    std::shared_ptr<Material> crust, crumb;
    PointerEventData event;
};

TEST_F(SlicingTest, NewMaterialsGoOnlyIntoTheAuthoredSlots) {
    Build(2);
    // A part without a skinned mesh is skipped.
    SlicedBreadPartData bare;
    bare.rigidbody = world->CreateObject("Bare")->AddComponent<RigidBody>();
    loaf->parts.push_back(bare);
    auto rye = std::make_shared<Material>("Crust_Rye", "Dough");
    auto ryeCrumb = std::make_shared<Material>("Crumb_Rye");
    loaf->SetNewMaterials(rye, ryeCrumb);
    for (int i = 0; i < 2; ++i) {
        const auto& slots = Body(i)->GetComponent<SkinnedMesh>()->sharedMaterials;
        ASSERT_EQ(slots.size(), 3u);
        EXPECT_EQ(slots[0], rye);
        EXPECT_EQ(slots[1], ryeCrumb);
        // The slot that matches no wheat material keeps its look but now holds the renderer's own
        // instance, as the suffix shows.
        EXPECT_EQ(slots[2]->name, "Other (Instance)");
    }
    // The authored slots are gone, so a second flour finds nothing more to replace.
    loaf->SetNewMaterials(nullptr, nullptr);
    // Had a slot still matched, the null passed in would now be in it.
    for (const auto& m : Body(0)->GetComponent<SkinnedMesh>()->sharedMaterials) EXPECT_NE(m, nullptr);
}

TEST_F(SlicingTest, BakedLookAndColourReachEveryPart) {
    struct Case {
        Color given, expected;
    };
    const Color grey(0.7f, 0.7f, 0.7f, 0.7f);
    // Black and clear both give way to grey, but black at half alpha is kept, so the check
    // concerns the whole colour including alpha.
    const Case cases[] = {{Color::Black(), grey},
                          {Color::Clear(), grey},
                          {Color(0.5f, 0.3f, 0.2f, 1), Color(0.5f, 0.3f, 0.2f, 1)},
                          {Color(0, 0, 0, 0.5f), Color(0, 0, 0, 0.5f)}};
    Build(2);
    // All cases run on the same loaf, so each colour must also replace the one left by the case
    // before.
    for (const Case& c : cases) {
        PropertyBlock dough;
        dough.SetFloat("_Blend", 0.3f);
        // The blend travels in each renderer's property block, while the colour is written into
        // the materials of every slot, the third one included.
        loaf->CopyPropertyBlock(dough, c.given);
        for (int i = 0; i < 2; ++i) {
            SkinnedMesh* skin = Body(i)->GetComponent<SkinnedMesh>();
            PropertyBlock block;
            skin->GetPropertyBlock(block);
            EXPECT_FLOAT_EQ(block.GetFloat("_Blend"), 0.3f);
            for (const auto& m : skin->sharedMaterials) EXPECT_EQ(m->GetColor("Color_2"), c.expected);
        }
    }
    // The authored materials themselves are never changed.
    EXPECT_FALSE(crust->HasColor("Color_2"));
}

TEST_F(SlicingTest, FillingPiecesSitAtEveryPoint) {
    Build(1);
    std::vector<Transform*> points;
    for (int i = 0; i < 4; ++i) {
        SceneObject* p = world->CreateObject("Point");
        // The points have positions of their own and a scale of 2, so a piece that keeps local
        // zero and one really follows its point.
        p->GetTransform().SetPosition({i * 1.0f, 2, 3});
        p->GetTransform().SetLocalScale({2, 2, 2});
        points.push_back(&p->GetTransform());
        loaf->fillingPoints.push_back(&p->GetTransform());
    }
    // An empty list of pieces must leave the points bare.
    loaf->SettingFilling({});
    for (Transform* p : points) EXPECT_EQ(p->ChildCount(), 0);

    // Makes a template with one object that has an offset and a quarter turn, both of which the
    // loaf must clear when it places the piece.
    auto piece = [](const char* name) {
        auto t = std::make_shared<Template>();
        t->document = Json::parse(std::string(R"({"objects": [{"id": 1, "name": ")") + name +
                                  R"(", "position": [5, 5, 5], "rotation": [0, 90, 0]}]})");
        return t;
    };
    loaf->SettingFilling({piece("Raisin"), piece("Walnut")});
    for (Transform* p : points) {
        ASSERT_EQ(p->ChildCount(), 1);
        Transform* child = p->GetChild(0);
        const std::string& name = child->GetSceneObject().name;
        // Either piece may land on a point, and only the start of the name is compared, so a
        // suffix added to a copy does no harm.
        EXPECT_TRUE(name.rfind("Raisin", 0) == 0 || name.rfind("Walnut", 0) == 0) << name;
        EXPECT_EQ(child->LocalPosition(), Vec3::Zero());
        EXPECT_EQ(child->LocalRotation(), Quat::Identity());
        EXPECT_EQ(child->LocalScale(), Vec3::One());
    }
}

TEST_F(SlicingTest, PhysicsSwitches) {
    Build(3);
    // A frozen part could not fall, so OnPhysics has to clear constraints as well as the kinematic
    // flag.
    Body(1)->SetConstraints(RigidBodyConstraints::FreezeAll);
    loaf->OnPhysics();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Body(i)->IsKinematic());
        EXPECT_FLOAT_EQ(Body(i)->Mass(), 0.5f);
        EXPECT_FLOAT_EQ(Body(i)->Drag(), 0.2f);
        EXPECT_FLOAT_EQ(Body(i)->AngularDrag(), 0.2f);
        EXPECT_EQ(Body(i)->Constraints(), RigidBodyConstraints::None);
    }
    loaf->OffPhysics();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Body(i)->IsKinematic());
}

// A loaf of N parts takes N - 1 cuts and releases its end piece; one of a single part is cut
// once, without opening a seam, since that part is the last one.
TEST_F(SlicingTest, HoldingThroughTheWholeLoaf) {
    for (int count : {1, 3}) {
        SCOPED_TRACE(count);
        Build(count);
        // Fast enough for the seam to open fully within this short saw.
        loaf->speedRiseBlendShape = 1000.0f;
        // Seams close again after a cut and speeds change as parts fall, so peaks are collected on
        // every check rather than read at the end.
        std::vector<float> maxSeam(count, 0.0f);
        std::vector<float> maxPush(count, 0.0f);
        std::vector<bool> released(count, false);
        Press();
        ASSERT_TRUE(RunUntil([&] {
            for (int i = 0; i < count; ++i) {
                maxSeam[i] = std::max(maxSeam[i], Seam(i));
                if (!Body(i)->IsKinematic()) {
                    released[i] = true;
                    // Starting from 0, this peak records only movement toward +x.
                    maxPush[i] = std::max(maxPush[i], Body(i)->Velocity().x);
                }
            }
            return level->SlicingWasDone;
        }));
        EXPECT_FALSE(joystick->SlicingStarted() && joystick->slicingCoroutine.IsRunning());
        for (int i = 0; i < count; ++i) EXPECT_TRUE(released[i]) << i;
        if (count == 1) {
            EXPECT_EQ(maxSeam[0], 0.0f);
        } else {
            // The cut parts' seams opened fully; the end piece's never did.
            EXPECT_GE(maxSeam[0], 98.0f);
            EXPECT_GE(maxSeam[1], 98.0f);
            EXPECT_EQ(maxSeam[2], 0.0f);
            // The first part falls without a push; the second is pushed toward the first (+x).
            EXPECT_LT(maxPush[0], 1e-3f);
            EXPECT_GT(maxPush[1], 0.02f);
        }
        // Seams keep closing on the level after the control is done, down to 10, not to 0.
        for (int f = 0; f < 600; ++f) world->RunFrame(kFrame);
        // Leaves out the end piece, whose seam never opened; for a single part the loop has
        // nothing to check.
        for (int i = 0; i + 1 < count; ++i) {
            // Closing stops at the first weight of 10 or less, so the final value lies a little
            // under 10, by less than one unit.
            EXPECT_LE(Seam(i), 10.0f);
            EXPECT_GT(Seam(i), 9.0f);
        }
    }
}

TEST_F(SlicingTest, LiftingTheFingerMidSawFreezesTheCutUntilPressedAgain) {
    Build(3);
    Press();
    // Waits until the knife is sawing inside the part, so that the release falls in the middle of
    // a cut.
    ASSERT_TRUE(RunUntil([&] { return joystick->isSlicing; }));
    for (int f = 0; f < 3; ++f) world->RunFrame(kFrame);
    EXPECT_TRUE(crumbs->IsPlaying());
    EXPECT_FLOAT_EQ(knifeAnimator->speed, 1.0f);
    Release();
    // Taken right after the release with no frame in between; the exact comparisons below thus
    // catch even the smallest further movement.
    const Vec3 held = KnifePosition();
    const float seam = Seam(0);
    for (int f = 0; f < 30; ++f) world->RunFrame(kFrame);
    EXPECT_EQ(KnifePosition(), held);
    EXPECT_EQ(Seam(0), seam);
    EXPECT_FALSE(crumbs->IsPlaying());
    EXPECT_FLOAT_EQ(knifeAnimator->speed, 0.0f);
    EXPECT_TRUE(help->ActiveSelf());

    Press();
    EXPECT_FALSE(help->ActiveSelf());
    for (int f = 0; f < 3; ++f) world->RunFrame(kFrame);
    // The knife goes on down from the height where it was held instead of starting the cut over.
    EXPECT_LT(KnifePosition().y, held.y);
    EXPECT_FLOAT_EQ(knifeAnimator->speed, 1.0f);
    // Crumbs and the sawing vibration come back only when the knife enters the next part.
    EXPECT_FALSE(crumbs->IsPlaying());
    // The flag stays false although the cut has resumed, so it cannot be used to tell whether the
    // knife is moving.
    EXPECT_FALSE(joystick->isSlicing);
    // The first part has to come loose before waiting for the flag, which then belongs to the cut
    // of part 1.
    ASSERT_TRUE(RunUntil([&] { return !Body(0)->IsKinematic(); }));
    ASSERT_TRUE(RunUntil([&] { return joystick->isSlicing; }));
    EXPECT_TRUE(crumbs->IsPlaying());
}

TEST_F(SlicingTest, BetweenCutsTheKnifeRisesAndWaitsAboveTheNextPart) {
    Build(3);
    Press();
    ASSERT_TRUE(RunUntil([&] { return !Body(0)->IsKinematic(); }));
    // The finger is lifted once part 0 is loose, so the rise and the move to the next part must
    // happen without a press.
    Release();
    const Vec3 begin1 = loaf->parts[1].beginSlicingPoint->Position();
    // For part 1 this is x = 0.05 - 0.025 = 0.025 at the height of the loaf's top knife point.
    const Vec3 above1(begin1.x, 0.4f, begin1.z);
    ASSERT_TRUE(RunUntil([&] { return Distance(KnifePosition(), above1) <= 0.001f; }, 300));
    // Another second without a press shows that the knife stays there and does not begin the cut.
    for (int f = 0; f < 60; ++f) world->RunFrame(kFrame);
    EXPECT_LE(Distance(KnifePosition(), above1), 0.001f);
    // A second press does not start a second chain of cuts.
    Press();
    ASSERT_TRUE(RunUntil([&] { return level->SlicingWasDone; }));
    // Two cuts separate three parts, so the index ends at 2; a second chain running alongside
    // could carry it further.
    EXPECT_EQ(joystick->indexCurrentPart, 2);
}

}  // namespace
}  // namespace knead
