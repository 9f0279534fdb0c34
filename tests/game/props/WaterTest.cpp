// The water mass: freezing, shrinking under the mixer, progress, lumps material and swirling.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "game/dough/BodyFixture.h"
#include "game/props/WaterMeshController.h"

namespace knead::test {
namespace {

// Sets up a water mesh with four bones and a level, then checks the water's physics state,
// shrinking, progress, materials and swirling. Shrinking is gated by the level's colour phase:
// after it, StartReduceBone lists a touched bone by index and StartAllBonesReduce adds the rest,
// while one routine run by the level shrinks the listed bones until none is left. Progress
// compares the bones' present scale with the total taken by RegisterTotalScaleBones, so that call
// has to come first.
class WaterTest : public BodyFixture {
protected:
    void SetUp() override {
        BodyFixture::SetUp();
        level = Level();
        SceneObject* o = world.CreateObject("Water");
        mesh = o->AddComponent<SkinnedMesh>();
        mesh->sharedMesh = BodyMesh(3, {});
        lumps = NamedMaterial("Lumps");
        // Slots 1 and 2 share one material object, so a change made to the material itself would
        // reach both slots and the test's own pointer.
        mesh->sharedMaterials = {NamedMaterial("Water"), lumps, lumps};
        water = o->AddComponent<WaterMeshController>();
        water->skinnedMeshRenderer = mesh;
        bones = Bones(o, {{0, 0, 0}, {0.1f, 0, 0}, {0, 0, 0.1f}, {-0.4f, 0, 0}}, 4);
        water->rigidbodies = Refs(bones);
        Steps(1);
    }
    bool Running() const { return water->reduceCoroutine.IsRunning(); }

    LevelManager* level = nullptr;
    SkinnedMesh* mesh = nullptr;
    std::shared_ptr<Material> lumps;
    WaterMeshController* water = nullptr;
    std::vector<RigidBody*> bones;
};

TEST_F(WaterTest, FreezingKeepsTheBonesInTheSimulationButStill) {
    water->ActivatePhysicsFreeze();
    for (RigidBody* b : bones) {
        EXPECT_FALSE(b->IsKinematic());
        // The bones are held by constraints instead of being made kinematic, so they remain
        // dynamic bodies.
        EXPECT_EQ(b->Constraints(), RigidBodyConstraints::FreezeAll);
    }
}

TEST_F(WaterTest, TouchesBeforeTheColourPhaseEndsAreIgnored) {
    water->StartReduceBone(bones[1]);
    EXPECT_TRUE(water->indexesReduceBones.empty());
    EXPECT_FALSE(Running());
}

TEST_F(WaterTest, ForeignAndRepeatedBonesAreNotListed) {
    level->SetIsMixingColorsReady(true);
    SceneObject* other = world.CreateObject("Other");
    // This bone has index 0 in its own object, but it is not among the water's rigidbodies and so
    // has no index here.
    water->StartReduceBone(Bones(other, {{0, 0, 0}})[0]);
    EXPECT_TRUE(water->indexesReduceBones.empty());
    water->StartReduceBone(bones[2]);
    water->StartReduceBone(bones[2]);
    EXPECT_EQ(water->indexesReduceBones, (std::vector<int>{2}));
    EXPECT_TRUE(bones[2]->IsKinematic());
}

TEST_F(WaterTest, AllBonesJoinAfterTheTouchedOnesInIndexOrderKeepingTheirState) {
    level->SetIsMixingColorsReady(true);
    // The freeze leaves the bones non-kinematic, so the checks below show that a touch makes its
    // bone kinematic while joining with the rest does not.
    water->ActivatePhysicsFreeze();
    water->StartReduceBone(bones[2]);
    water->StartAllBonesReduce();
    EXPECT_EQ(water->indexesReduceBones, (std::vector<int>{2, 0, 1, 3}));
    EXPECT_TRUE(bones[2]->IsKinematic());
    EXPECT_FALSE(bones[0]->IsKinematic());
    EXPECT_FALSE(bones[3]->IsKinematic());
}

TEST_F(WaterTest, TheShrinkingEndsOnlyWhenEveryBoneIsGone) {
    level->SetIsMixingColorsReady(true);
    water->StartReduceBone(bones[0]);
    // 0.7 per second: scale 1 is gone after 72 passes; the other bones were never started.
    Steps(100);
    EXPECT_EQ(bones[0]->GetTransform().LocalScale(), Vec3::Zero());
    EXPECT_EQ(bones[0]->GetTransform().LocalPosition(), Vec3::Zero());
    // The one listed bone is gone, but the routine goes on because three bones still have size.
    EXPECT_TRUE(Running());
    water->StartAllBonesReduce();
    // At 0.014 a pass, 60 steps take about 0.84 from the remaining bones, so a little is left; the
    // next 40 steps finish them.
    Steps(60);
    EXPECT_TRUE(Running());
    EXPECT_GT(bones[3]->GetTransform().LocalScale().x, 0.0f);
    Steps(40);
    EXPECT_FALSE(Running());
    for (RigidBody* b : bones) EXPECT_EQ(b->GetTransform().LocalScale(), Vec3::Zero());
    EXPECT_TRUE(water->CheckReadyReduceBones());
}

TEST_F(WaterTest, TheRoutineBelongsToTheLevelAndOutlivesTheWaterObject) {
    level->SetIsMixingColorsReady(true);
    water->StartAllBonesReduce();
    // A routine run by the water itself would stop when its object is switched off.
    water->GetSceneObject().SetActive(false);
    Steps(10);
    EXPECT_TRUE(Running());
    EXPECT_LT(bones[0]->GetTransform().LocalScale().x, 1.0f);
}

TEST_F(WaterTest, ProgressRunsFromZeroToOneAsTheBonesShrinkToATenth) {
    for (RigidBody* b : bones) b->GetTransform().SetLocalScale(Vec3::One() * 0.6f);
    water->RegisterTotalScaleBones();
    // A bone counts by what it has above 0.1: 0.6 - 0.1 = 0.5 for each of the four, 2.0 in total.
    EXPECT_FLOAT_EQ(water->TotalScaleBones, 4 * 0.5f);
    EXPECT_FLOAT_EQ(water->ReduceBonesProgress(), 0.0f);
    bones[0]->GetTransform().SetLocalScale(Vec3::One() * 0.1f);
    // One bone has lost 0.5 of the 2.0.
    EXPECT_FLOAT_EQ(water->ReduceBonesProgress(), 0.25f);
    for (RigidBody* b : bones) b->GetTransform().SetLocalScale(Vec3::One() * 0.1f);
    EXPECT_FLOAT_EQ(water->ReduceBonesProgress(), 1.0f);
    for (RigidBody* b : bones) b->GetTransform().SetLocalScale(Vec3::Zero());
    // The result is not limited to 1: at zero scale the bones have lost 4 × 0.6 = 2.4, and 2.4 /
    // 2.0 = 1.2.
    EXPECT_FLOAT_EQ(water->ReduceBonesProgress(), 1.2f);
}

TEST_F(WaterTest, ProgressBeforeRegistrationIsZeroRatherThanADivisionByZero) {
    EXPECT_EQ(water->ReduceBonesProgress(), 0.0f);
}

TEST_F(WaterTest, OnlyTheLumpsSlotsTakeTheFloursMaterial) {
    auto rye = NamedMaterial("Dough_Rye");
    water->ResetLumpsMaterial(rye);
    ASSERT_EQ(mesh->sharedMaterials.size(), 3u);
    // The first slot keeps its material under an instance name, while the lumps slots hold the
    // passed material itself.
    EXPECT_EQ(mesh->sharedMaterials[0]->name, "Water (Instance)");
    EXPECT_EQ(mesh->sharedMaterials[1], rye);
    EXPECT_EQ(mesh->sharedMaterials[2], rye);
    EXPECT_EQ(lumps->name, "Lumps");  // the shared asset is left as it was
}

TEST_F(WaterTest, SwirlingTurnsTheBonesWithinTheRadiusAboutTheCentre) {
    // Bone 1 stands exactly 0.2 from the centre, bones 0 and 2 nearer, bone 3 farther.
    water->RotateBones({-0.1f, 0, 0}, 0.2f, 90.0f);
    EXPECT_EQ(bones[3]->GetTransform().Position(), (Vec3{-0.4f, 0, 0}));
    Vec3 p1 = bones[1]->GetTransform().Position();
    EXPECT_NEAR(Distance(p1, {-0.1f, 0, 0}), 0.2f, 1e-5f);
    EXPECT_NEAR(p1.y, 0.0f, 1e-6f);
    // A quarter turn at radius 0.2 moves the bone 0.2 × √2, about 0.283, in a straight line.
    EXPECT_GT(Distance(p1, {0.1f, 0, 0}), 0.2f);  // it moved a quarter turn
    // The bone also turns about itself by the same angle instead of just sliding along the circle.
    EXPECT_NEAR(Angle(bones[1]->GetTransform().Forward(), Vec3::Forward()), 90.0f, 1e-3f);
}

TEST_F(WaterTest, RemovingPhysicsLeavesFrozenKinematicBonesWithoutColliders) {
    water->ActivatePhysicsFreeze();
    // Coming after the freeze, this has to make the bones kinematic while leaving their
    // constraints in place.
    water->RemovePhysics();
    // Removed components are destroyed later, not within the call, so a step passes before the
    // colliders are looked for.
    Steps(1);
    for (RigidBody* b : bones) {
        EXPECT_TRUE(b->IsKinematic());
        EXPECT_EQ(b->Constraints(), RigidBodyConstraints::FreezeAll);
        EXPECT_EQ(b->GetComponent<Collider>(), nullptr);
    }
}

}  // namespace
}  // namespace knead::test
