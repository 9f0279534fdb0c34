// The dough body: rise list and chains, the rise and shrink routines, physics switches,
// materials, the colour-phase morph, progress and the nearest bone for a filling piece.
#include <gtest/gtest.h>

#include <cmath>

#include "game/dough/BodyFixture.h"
#include "game/dough/DoughController.h"
#include "game/props/FillingAdhesive.h"

namespace knead::test {
namespace {

// Drives the dough body frame by frame and checks its bones, materials and blend shapes. Body
// builds a controller whose bones lie 0.1 apart along x, so expected positions and distances can
// be worked out by hand. Rising and shrinking each keep a list of bone indexes, and a routine then
// works through the listed bones, one pass per frame of 0.02 s. The level manager's mixingReady
// flag ends the rise and decides how the bones are left when the spin stops. Bones of two bodies
// are matched by index.
class DoughTest : public BodyFixture {
protected:
    // A body of `n` bones in a row along x at height y.
    DoughController* Body(const std::string& name, int n, float y,
                          std::vector<RigidBody*>* bonesOut = nullptr) {
        SceneObject* o = world.CreateObject(name);
        auto* mesh = o->AddComponent<SkinnedMesh>();
        // Two slots let the material test see that each one is filled, and the morph test starts
        // from these weights of 30 and 0.
        mesh->sharedMesh = BodyMesh(2, {{"Pile", 30}, {"Default", 0}});
        mesh->sharedMaterials = {NamedMaterial("Flour_Wheat"), NamedMaterial("Flour_Wheat")};
        std::vector<Vec3> positions;
        for (int i = 0; i < n; ++i) positions.push_back({0.1f * i, y, 0});
        std::vector<RigidBody*> bones = Bones(o, positions);
        auto* dough = o->AddComponent<DoughController>();
        // The references a scene would normally supply are set by hand, and before the first
        // frame, because the controller builds its spring records from the bones then.
        dough->skinnedMeshRenderer = mesh;
        dough->rigidbodies = Refs(bones);
        if (bonesOut) *bonesOut = bones;
        return dough;
    }
    std::vector<int> RiseIndexes(const DoughController* d) const {
        std::vector<int> out;
        // Keeps the order in which bones were listed, which the chain tests compare.
        for (const DoughRiseData& r : d->dataRiseBones) out.push_back(r.indexBone);
        return out;
    }
};

TEST_F(DoughTest, FirstFrameMakesOneSpringRecordPerBoneAtItsStartPosition) {
    DoughController* d = Body("Dough", 3, 0.5f);
    Steps(1);
    ASSERT_EQ(d->springEffectDatas.size(), 3u);
    // Bone 2 stands at x = 2 * 0.1, at the height given to Body.
    EXPECT_EQ(d->springEffectDatas[2].targetPosition, (Vec3{0.2f, 0.5f, 0}));
    EXPECT_FALSE(d->springEffectDatas[2].dragActive);
    EXPECT_EQ(d->maxBlendParameter, 1.0f);
}

TEST_F(DoughTest, SetMaterialFillsEverySlot) {
    DoughController* d = Body("Dough", 1, 0);
    auto rye = NamedMaterial("Dough_Rye");
    d->SetMaterial(rye);
    ASSERT_EQ(d->skinnedMeshRenderer->sharedMaterials.size(), 2u);
    for (const auto& m : d->skinnedMeshRenderer->sharedMaterials) EXPECT_EQ(m, rye);
    // GetMaterial answers with an instance under its own name, while the slots checked above hold
    // the very material that was passed in.
    EXPECT_EQ(d->GetMaterial()->name, "Dough_Rye (Instance)");
}

TEST_F(DoughTest, ChainsJoinTheRiseListFromTheSecondBoneOn) {
    std::vector<RigidBody*> bones;
    DoughController* ready = Body("Ready", 6, 0, &bones);
    DoughController* target = Body("Target", 6, 1);
    SceneObject* other = world.CreateObject("Other");
    // This body is not among the bones of "Ready", so it has no index there.
    RigidBody* foreign = Bones(other, {{0, 0, 0}})[0];
    ready->bonesChains.resize(2);
    // Bone 4 sits in both chains. Asking for it lists 4 first, then goes through this chain: 1 is
    // added and 2 is already listed. Bone 5 is not pulled in, because the second chain is not
    // looked at.
    ready->bonesChains[0].chain = {bones[1], foreign, bones[2], bones[4]};
    ready->bonesChains[1].chain = {bones[4], bones[5]};
    Steps(1);

    // The very first bone rises alone, though it belongs to a chain.
    ready->StartRiseAndMoveToPosition(2, target);
    EXPECT_EQ(RiseIndexes(ready), (std::vector<int>{2}));
    // The goal is the position of the bone with the same index in the target body.
    EXPECT_EQ(ready->dataRiseBones[0].targetPosition, (Vec3{0.2f, 1, 0}));
    // The next one brings the first chain that holds it; the foreign member is skipped and
    // the second chain does not count for bone 4.
    ready->StartRiseAndMoveToPosition(4, target);
    EXPECT_EQ(RiseIndexes(ready), (std::vector<int>{2, 4, 1}));
    // Asking again for a listed bone changes nothing.
    ready->StartRiseAndMoveToPosition(4, target);
    EXPECT_EQ(RiseIndexes(ready), (std::vector<int>{2, 4, 1}));
    ready->StartRiseAndMoveToPosition(5, target);
    EXPECT_EQ(RiseIndexes(ready), (std::vector<int>{2, 4, 1, 5}));
    // The share is a fraction from 0 to 1: four of the six bones are listed.
    EXPECT_FLOAT_EQ(ready->GetPercentRiseBones(), 4.0f / 6.0f);
}

TEST_F(DoughTest, RiseShareRunsFromNoneToAll) {
    DoughController* ready = Body("Ready", 5, 0);
    DoughController* target = Body("Target", 5, 1);
    Steps(1);
    EXPECT_EQ(ready->GetPercentRiseBones(), 0.0f);
    ready->StartRiseAllBones(target);
    EXPECT_EQ(ready->GetPercentRiseBones(), 1.0f);
}

TEST_F(DoughTest, ARisingBoneMovesToItsTargetThenTurnsSimulatedAndGrowsToExactlyReadyScale) {
    std::vector<RigidBody*> bones;
    DoughController* ready = Body("Ready", 2, 0, &bones);
    // The height is 0.105 rather than 0.1 so that after ten passes of 0.01 the bone is 0.005
    // short, inside the 0.01 at which it counts as arrived.
    DoughController* target = Body("Target", 2, 0.105f);
    bones[0]->GetTransform().SetLocalScale(Vec3::One() * 0.001f);
    Steps(1);
    // The first pass runs within this call, so n frames later n + 1 passes are done.
    ready->StartRiseAndMoveToPosition(0, target);
    // 0.5 per second: after the first pass and 9 more it has climbed 0.1, within 0.01.
    Steps(9);
    EXPECT_NEAR(bones[0]->GetTransform().Position().y, 0.1f, 1e-4f);
    EXPECT_TRUE(bones[0]->IsKinematic());
    Steps(1);
    EXPECT_FALSE(bones[0]->IsKinematic());
    EXPECT_EQ(bones[0]->Constraints(), RigidBodyConstraints::FreezeRotation);
    // The scale moves as a vector, 4 per second along the diagonal: 0.08 / sqrt(3) a pass
    // per axis, so from 0.001 it reaches 1.5 in 33 passes and stops there.
    Steps(10);
    // 20 frames have gone by, hence 21 passes: the bone has been growing since the first one, also
    // while it was still climbing.
    EXPECT_NEAR(bones[0]->GetTransform().LocalScale().x, 0.001f + 21 * 0.08f / std::sqrt(3.0f), 1e-4f);
    Steps(12);
    // 32 passes give about 1.479 and one more would give 1.525, so the last step is cut to the
    // goal. The exact value matters, as CheckReadyMixingDough refuses a bone at 1.4999.
    EXPECT_EQ(bones[0]->GetTransform().LocalScale().x, 1.5f);
    EXPECT_EQ(bones[1]->GetTransform().LocalScale().x, 1.0f);  // never listed
}

TEST_F(DoughTest, TheEndOfMixingLeavesEveryBoneKinematicAndStopsTheRise) {
    LevelManager* level = Level();
    std::vector<RigidBody*> bones;
    DoughController* ready = Body("Ready", 3, 0, &bones);
    DoughController* target = Body("Target", 3, 0.5f);
    Steps(1);
    ready->StartRiseAndMoveToPosition(0, target);
    Steps(2);
    // Released by hand, so that finding them kinematic again can only come from the end of mixing,
    // also for bones that never rose.
    for (RigidBody* b : bones) b->SetKinematic(false);
    // The flag is polled by the running routine, which is why a frame has to pass before the bones
    // change.
    level->mixingReady = true;
    Steps(1);
    for (RigidBody* b : bones) EXPECT_TRUE(b->IsKinematic());
    EXPECT_FALSE(ready->riseReadyDoughCoroutine.IsRunning());
    // Later requests still list the bone, but nothing moves it.
    ready->StartRiseAndMoveToPosition(2, target);
    EXPECT_EQ(RiseIndexes(ready), (std::vector<int>{0, 2}));
    Vec3 before = bones[2]->GetTransform().Position();
    Steps(5);
    EXPECT_EQ(bones[2]->GetTransform().Position(), before);
}

TEST_F(DoughTest, TheShrinkingEndsOnlyWhenEveryBoneHasBeenStartedAndIsGone) {
    std::vector<RigidBody*> bones;
    DoughController* heap = Body("Heap", 3, 0, &bones);
    Steps(1);
    heap->StartReduceBone(1);
    // The second request for the same bone must not list it twice.
    heap->StartReduceBone(1);
    EXPECT_EQ(heap->indexesReduceBones, (std::vector<int>{1}));
    EXPECT_TRUE(bones[1]->IsKinematic());
    Steps(100);
    EXPECT_EQ(bones[1]->GetTransform().LocalScale(), Vec3::Zero());
    EXPECT_EQ(bones[1]->GetTransform().LocalPosition(), Vec3::Zero());
    // Bone 1 is gone, but two bones have not been started, so the routine keeps waiting for them.
    EXPECT_TRUE(heap->reduceCoroutine.IsRunning());
    heap->StartReduceAllBone();
    // The remaining bones are appended behind the one already listed, not put in index order.
    EXPECT_EQ(heap->indexesReduceBones, (std::vector<int>{1, 0, 2}));
    Steps(60);
    // After 60 frames the late bones are still shrinking; by 80 they are gone and the routine ends
    // by itself.
    EXPECT_TRUE(heap->reduceCoroutine.IsRunning());
    Steps(20);
    EXPECT_FALSE(heap->reduceCoroutine.IsRunning());
    for (RigidBody* b : bones) EXPECT_EQ(b->GetTransform().LocalScale(), Vec3::Zero());
}

TEST_F(DoughTest, ShrinkingEverythingFromScratchStartsEveryBone) {
    DoughController* heap = Body("Heap", 4, 0);
    Steps(1);
    // No single bone was started before, so this call has to fill the list and start the routine
    // on its own.
    heap->StartReduceAllBone();
    EXPECT_EQ(heap->indexesReduceBones, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(heap->reduceCoroutine.IsRunning());
}

TEST_F(DoughTest, PhysicsSwitches) {
    std::vector<RigidBody*> bones;
    DoughController* d = Body("Dough", 2, 0, &bones);
    d->ActivatePhysicsFreeze();
    for (RigidBody* b : bones) {
        EXPECT_FALSE(b->IsKinematic());
        // The bones are simulated yet fully locked, so they take part in the physics without
        // moving.
        EXPECT_EQ(b->Constraints(), RigidBodyConstraints::FreezeAll);
    }
    // Loosens one bone to show that DeactivatePhysics sets the full lock itself and does not just
    // keep what it finds.
    bones[0]->SetConstraints(RigidBodyConstraints::FreezeRotation);
    d->DeactivatePhysics();
    for (RigidBody* b : bones) {
        EXPECT_TRUE(b->IsKinematic());
        EXPECT_EQ(b->Constraints(), RigidBodyConstraints::FreezeAll);
    }
}

TEST_F(DoughTest, IndexOfABoneOrMinusOne) {
    std::vector<RigidBody*> bones;
    DoughController* d = Body("Dough", 3, 0, &bones);
    DoughController* other = Body("Other", 1, 0);
    EXPECT_EQ(d->IndexBone(bones[2]), 2);
    EXPECT_EQ(d->IndexBone(other->Bone(0)), -1);
    EXPECT_EQ(d->IndexBone(nullptr), -1);
}

TEST_F(DoughTest, RegisteringDistancesSumsOverTheCommonBones) {
    DoughController* a = Body("A", 3, 0);
    DoughController* b = Body("B", 2, 0.5f);
    // Only bones 0 and 1 exist in both bodies. Each pair is 0.5 apart, which makes 1.0; the scales
    // differ by 0 and by 2, which makes 2.0. The third bone of the larger body adds nothing.
    b->Bone(1)->GetTransform().SetLocalScale({1, 1, 3});
    a->RegisterTotalDistanceBones(b);
    EXPECT_FLOAT_EQ(a->TotalBonesPositionDistance, 1.0f);
    EXPECT_FLOAT_EQ(a->TotalBonesScaleDistance, 2.0f);
}

TEST_F(DoughTest, TheColourPhaseMorphsTowardTheDefaultShape) {
    DoughController* heap = Body("Heap", 1, 0);
    SkinnedMesh* mesh = heap->skinnedMeshRenderer.Get();
    const int pile = mesh->BlendShapeIndex("Pile"), def = mesh->BlendShapeIndex("Default");
    // "Default" gains 0.5 a call, so 60 calls bring it to 30 and 200 to the full 100. "Pile" has
    // lost its 30 by the first check.
    for (int i = 0; i < 60; ++i) heap->MixingColorDough({}, {}, 0);
    EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(pile), 0);
    EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(def), 30);
    for (int i = 60; i < 200; ++i) heap->MixingColorDough({}, {}, 0);
    EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(def), 100);
    // Further calls must neither overshoot 100 nor push "Pile" below zero.
    for (int i = 0; i < 10; ++i) heap->MixingColorDough({}, {}, 0);
    EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(def), 100);
    EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(pile), 0);
}

TEST_F(DoughTest, ReadinessAndProgressOfTheFormedDough) {
    std::vector<RigidBody*> bones;
    DoughController* ready = Body("Ready", 4, 0, &bones);
    DoughController* heap = Body("Heap", 4, 0);
    for (RigidBody* b : bones) b->GetTransform().SetLocalScale(Vec3::One() * 1.5f);
    EXPECT_TRUE(ready->CheckReadyMixingDough());
    // Progress is measured from the starting scale of 0.001 but divided by the full 1.5, so a
    // finished dough gives about 0.9993 and not 1.
    EXPECT_FLOAT_EQ(ready->GetMixingDoughProgress(heap), (1.5f - 0.001f) / 1.5f);
    // A single bone just short of full size is enough to hold back the whole dough.
    bones[3]->GetTransform().SetLocalScale(Vec3::One() * 1.4999f);
    EXPECT_FALSE(ready->CheckReadyMixingDough());
    for (RigidBody* b : bones) b->GetTransform().SetLocalScale(Vec3::One() * 0.001f);
    EXPECT_NEAR(ready->GetMixingDoughProgress(heap), 0.0f, 1e-7f);
}

TEST_F(DoughTest, StoppingTheSpinAfterMixingLeavesTheBonesKinematic) {
    LevelManager* level = Level();
    std::vector<RigidBody*> bones;
    DoughController* ready = Body("Ready", 2, 0, &bones);
    Steps(1);
    // The handle goes into the controller's own field, because StopMixingReadyDough ends the
    // routine through it.
    ready->mixingReadyDoughCoroutine = ready->StartRoutine(ready->MixingReadyDough_Coroutine(nullptr));
    Steps(5);
    // The spin is 150 degrees per second, 3 a pass; the pass made at the start and five frames
    // give 18 degrees.
    EXPECT_NEAR(ready->GetTransform().EulerAngles().y, 150.0f * 0.02f * 6, 1e-3f);
    level->mixingReady = true;
    EXPECT_TRUE(ready->StartMixingReadyDough(nullptr));
    ready->StopMixingReadyDough();
    EXPECT_FALSE(ready->mixingReadyDoughCoroutine.IsRunning());
    for (RigidBody* b : bones) EXPECT_TRUE(b->IsKinematic());
    level->mixingReady = false;
    // Nothing is spinning any more, yet the call still sets the bones: simulated while mixing goes
    // on, kinematic once it is over.
    ready->StopMixingReadyDough();
    for (RigidBody* b : bones) EXPECT_FALSE(b->IsKinematic());
}

TEST_F(DoughTest, AFillingPieceGoesToTheNearestBoneOnlyFromTheContainer) {
    LevelManager* level = Level();
    DoughController* dough = Body("Dough", 3, 0);
    SceneObject* container = world.CreateObject("FillingContainer");
    level->FillingContainer = &container->GetTransform();
    SceneObject* piece = world.CreateObject("Piece", &container->GetTransform());
    piece->GetTransform().SetPosition({0.05f, 0, 0});  // as near bone 0 as bone 1
    // On a tie the lower index wins.
    EXPECT_EQ(dough->GlueFilling(piece), dough->Bone(0));
    piece->GetTransform().SetPosition({0.16f, 0, 0});
    // At x = 0.16 the piece is 0.04 from bone 2 and 0.06 from bone 1.
    EXPECT_EQ(dough->GlueFilling(piece), dough->Bone(2));
    // The piece has not moved; leaving the container alone makes the answer null.
    piece->GetTransform().SetParent(nullptr);
    EXPECT_EQ(dough->GlueFilling(piece), nullptr);
}

TEST_F(DoughTest, AddingAFillingKeepsItsLocalPlaceUnderTheBone) {
    Level();
    DoughController* dough = Body("Dough", 2, 0);
    SceneObject* o = world.CreateObject("Piece");
    o->GetTransform().SetLocalPosition({0.01f, 0.02f, 0});
    auto* piece = o->AddComponent<FillingAdhesive>();
    Steps(1);
    // The body has two bones, so index 5 is out of range and the piece is left without a parent.
    dough->AddFilling(5, piece);
    EXPECT_EQ(o->GetTransform().Parent(), nullptr);
    dough->AddFilling(1, piece);
    EXPECT_EQ(o->GetTransform().Parent(), &dough->Bone(1)->GetTransform());
    // The local position is kept rather than the place in the world, so the piece jumps along with
    // its new parent, here to x = 0.11.
    EXPECT_EQ(o->GetTransform().LocalPosition(), (Vec3{0.01f, 0.02f, 0}));
    EXPECT_EQ(o->GetTransform().LocalScale(), (Vec3{0.6f, 0.6f, 0.6f}));
}

TEST(DoughRecordsTest, ListLookups) {
    World world;
    std::vector<DoughRiseData> rise{{3, {}}, {7, {}}};
    EXPECT_TRUE(DoughRiseDataExtension::ContainsIndex(rise, 7));
    EXPECT_FALSE(DoughRiseDataExtension::ContainsIndex(rise, 4));
    SceneObject* o = world.CreateObject("Bone");
    o->GetTransform().SetPosition({1, 2, 3});
    RigidBody* a = o->AddComponent<RigidBody>();
    RigidBody* b = world.CreateObject("Other")->AddComponent<RigidBody>();
    // A contact record takes the position of its body when it is built, which is why the bone is
    // placed beforehand.
    std::vector<DoughData> contacts{DoughData(a)};
    EXPECT_EQ(contacts[0].beginContactPosition, (Vec3{1, 2, 3}));
    EXPECT_TRUE(DoughDataExtension::ContainsRigidbody(contacts, a));
    EXPECT_FALSE(DoughDataExtension::ContainsRigidbody(contacts, b));
}

}  // namespace
}  // namespace knead::test
