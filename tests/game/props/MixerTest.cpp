// The mixer's contact rules, its beaters, and the lumps it dissolves.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "game/dough/BodyFixture.h"
#include "game/dough/DoughController.h"
#include "game/props/FillingController.h"
#include "game/props/LumpController.h"
#include "game/props/Mixer.h"
#include "game/props/WaterMeshController.h"

namespace knead::test {
namespace {

// Builds a level with a flour heap, two further dough bodies, a water mass and a mixer, then hands
// colliders to the mixer's OnTriggerContact. The layer of the touched object and the level's two
// flags, mixingColorsReady and mixingReady, decide what happens: bones shrink, are listed for
// reduction or are left alone, items break, and loose bodies are pulled. Results are read from the
// bones, the index lists and the effect clones the level holds. The lump tests need none of this
// and use the plain body fixture.
class MixerTest : public BodyFixture {
protected:
    void SetUp() override {
        BodyFixture::SetUp();
        level = Level();
        level->MixingWaterEffect = OneObjectTemplate("MixingEffect");
        container = world.CreateObject("FillingContainer");
        level->FillingContainer = &container->GetTransform();

        // The heap's bones are on layer 6, which marks them as flour for the mixer; the other two
        // bodies are on layer 0.
        heap = Body("Heap", 4, 6);
        ready = Body("Ready", 4, 0);
        target = Body("Target", 4, 0);
        SceneObject* w = world.CreateObject("Water");
        water = w->AddComponent<WaterMeshController>();
        waterBones = Bones(w, {{0, 0, 0}, {0.1f, 0, 0}}, Mixer::kWaterLayer);
        water->rigidbodies = Refs(waterBones);
        // The level gets its bodies before the first step, so they are there when the mixer runs
        // its first frame.
        level->doughMixingStart = heap;
        level->doughMixingReady = ready;
        level->doughMixingTarget = target;
        level->waterController = water;

        SceneObject* m = world.CreateObject("MixerHead");
        m->layer = Mixer::kLooseLayer;
        m->GetTransform().SetPosition({0, 0.5f, 0});
        mixer = m->AddComponent<Mixer>();
        Steps(1);
    }
    DoughController* Body(const std::string& name, int n, int layer) {
        SceneObject* o = world.CreateObject(name);
        std::vector<Vec3> positions;
        for (int i = 0; i < n; ++i) positions.push_back({0.05f * i, 0, 0});
        auto* d = o->AddComponent<DoughController>();
        // Bones are numbered in creation order, 0.05 apart, and the tests expect these numbers in
        // the index lists.
        d->rigidbodies = Refs(Bones(o, positions, layer));
        return d;
    }
    Collider& ColliderOf(RigidBody* body) { return *body->GetComponent<Collider>(); }
    Collider& Loose(int layer) {
        SceneObject* o = world.CreateObject("Loose");
        o->layer = layer;
        return *o->AddComponent<SphereCollider>();
    }
    size_t Effects() const { return level->effectsClones.size(); }

    LevelManager* level = nullptr;
    SceneObject* container = nullptr;
    DoughController *heap = nullptr, *ready = nullptr, *target = nullptr;
    WaterMeshController* water = nullptr;
    std::vector<RigidBody*> waterBones;
    Mixer* mixer = nullptr;
};

TEST_F(MixerTest, AfterMixingNothingReactsNotEvenTheEffect) {
    level->mixingColorsReady = true;
    level->mixingReady = true;
    RigidBody* bone = heap->Bone(0);
    mixer->OnTriggerContact(ColliderOf(bone));
    mixer->OnTriggerContact(ColliderOf(waterBones[0]));
    // The bone is as it was made: full size and still kinematic, which a flour contact during
    // mixing would have changed.
    EXPECT_EQ(bone->GetTransform().LocalScale(), Vec3::One());
    EXPECT_TRUE(bone->IsKinematic());
    EXPECT_TRUE(water->indexesReduceBones.empty());
    EXPECT_EQ(Effects(), 0u);
}

TEST_F(MixerTest, TouchingAFillingItemBreaksItAndRemovesOnlyTheTouchedCollider) {
    SceneObject* o = world.CreateObject("Walnut");
    // Two colliders on one object let the test tell the touched one from the object's others.
    Collider* shell = o->AddComponent<SphereCollider>();
    Collider* other = o->AddComponent<SphereCollider>();
    auto* item = o->AddComponent<FillingController>();
    std::vector<RigidBody*> pieces = Bones(o, {{0.02f, 0, 0}});
    item->partsRigidbodies = Refs(pieces);
    mixer->OnTriggerContact(*shell);
    EXPECT_TRUE(shell->IsDestroyPending());
    EXPECT_FALSE(other->IsDestroyPending());
    EXPECT_FALSE(o->ActiveSelf());
    EXPECT_EQ(pieces[0]->GetTransform().Parent(), &container->GetTransform());
    // The pieces are let go at rest; breaking the item gives them no push.
    EXPECT_EQ(pieces[0]->Velocity(), Vec3::Zero());
    EXPECT_EQ(Effects(), 1u);
}

// What the mixer acts on is all it is tested against: the fillings' items, the lumps, the
// flour and the water, not the bowl (layer 0), the forming dough (8) or the mixing surface (9).
TEST_F(MixerTest, HearsTheLayersItActsOn) {
    const uint32_t layers = mixer->TriggerContactLayers();
    for (int layer : {mixer->layerFilling, Mixer::kLooseLayer, mixer->layerDough, Mixer::kWaterLayer})
        EXPECT_TRUE((layers >> layer) & 1u) << "layer " << layer;
    for (int layer : {0, 8, 9}) EXPECT_FALSE((layers >> layer) & 1u) << "layer " << layer;
}

TEST_F(MixerTest, AFlourBoneBeforeTheColourPhaseEndsOnlyShrinksALittle) {
    RigidBody* bone = heap->Bone(1);
    mixer->OnTriggerContact(ColliderOf(bone));
    // A contact takes 2 per second for one step: 2 × 0.02 = 0.04, so a scale of 1 becomes 0.96.
    EXPECT_NEAR(bone->GetTransform().LocalScale().x, 1.0f - 2 * kStep, 1e-6f);
    EXPECT_FALSE(bone->IsKinematic());
    EXPECT_EQ(bone->Constraints(), RigidBodyConstraints::FreezeRotation);
    // Before the colour phase ends the bone is not passed on: nothing is listed to rise in the
    // ready body or to shrink in the heap.
    EXPECT_TRUE(ready->dataRiseBones.empty());
    EXPECT_TRUE(heap->indexesReduceBones.empty());
    EXPECT_EQ(Effects(), 1u);
}

TEST_F(MixerTest, BeforeTheColourPhaseEndsAFlourBoneKeepsEnoughToBeTouchedAgain) {
    RigidBody* bone = heap->Bone(1);
    // Forty contacts of 0.04 would take 1.6 from a scale of 1, so the bone must have been stopped
    // at the floor.
    for (int i = 0; i < 40; ++i) mixer->OnTriggerContact(ColliderOf(bone));
    EXPECT_FLOAT_EQ(bone->GetTransform().LocalScale().x, Mixer::kFlourFloorBeforeColours);
    level->mixingColorsReady = true;
    mixer->OnTriggerContact(ColliderOf(bone));
    // The bone was still large enough to react, so the first contact after the colour phase lists
    // it.
    EXPECT_EQ(heap->indexesReduceBones, (std::vector<int>{1}));
}

TEST_F(MixerTest, AFlourBoneWithNothingLeftIsNotShrunkFurther) {
    RigidBody* bone = heap->Bone(1);
    for (bool colours : {false, true}) {
        level->mixingColorsReady = colours;
        // Taking a further 0.04 would push 0 below zero, and raising to the floor would bring a
        // vanished bone back. Both values must stay exactly as they are, in either phase.
        for (float x : {0.0f, -0.01f}) {
            bone->GetTransform().SetLocalScale(Vec3::One() * x);
            mixer->OnTriggerContact(ColliderOf(bone));
            EXPECT_EQ(bone->GetTransform().LocalScale().x, x) << colours;
        }
    }
}

TEST_F(MixerTest, AfterTheColourPhaseAContactShrinksPastTheFloor) {
    level->mixingColorsReady = true;
    // A stray body on the flour layer: the mixing step ignores it, so only the contact acts.
    Collider& stray = Loose(6);
    stray.GetSceneObject().AddComponent<RigidBody>()->SetUseGravity(false);
    stray.GetTransform().SetLocalScale(Vec3::One() * 0.05f);
    mixer->OnTriggerContact(stray);
    // One contact takes 0.05 down to 0.01.
    EXPECT_NEAR(stray.GetTransform().LocalScale().x, 0.05f - 2 * kStep, 1e-6f);
}

TEST_F(MixerTest, AfterTheColourPhaseAFlourBoneIsHandedToTheMixingStep) {
    level->mixingColorsReady = true;
    mixer->OnTriggerContact(ColliderOf(heap->Bone(2)));
    ASSERT_EQ(ready->dataRiseBones.size(), 1u);
    // The same index goes to both bodies: bone 2 shrinks in the heap while bone 2 of the ready
    // body is listed to rise.
    EXPECT_EQ(ready->dataRiseBones[0].indexBone, 2);
    EXPECT_EQ(heap->indexesReduceBones, (std::vector<int>{2}));
}

TEST_F(MixerTest, WaterBonesShrinkOnlyAfterTheColourPhaseButAlwaysMakeTheEffect) {
    // Released first, so that a change back to kinematic can be seen as the work of a contact.
    waterBones[1]->SetKinematic(false);
    mixer->OnTriggerContact(ColliderOf(waterBones[1]));
    EXPECT_FALSE(waterBones[1]->IsKinematic());
    EXPECT_TRUE(water->indexesReduceBones.empty());
    EXPECT_EQ(Effects(), 1u);

    level->mixingColorsReady = true;
    mixer->OnTriggerContact(ColliderOf(waterBones[1]));
    EXPECT_TRUE(waterBones[1]->IsKinematic());
    EXPECT_EQ(waterBones[1]->Constraints(), RigidBodyConstraints::FreezeRotation);
    EXPECT_EQ(water->indexesReduceBones, (std::vector<int>{1}));
}

TEST_F(MixerTest, ObjectsOnOtherLayersAreIgnored) {
    mixer->OnTriggerContact(Loose(5));
    EXPECT_EQ(Effects(), 0u);
}

TEST_F(MixerTest, LooseObjectsArePulledTowardTheMixer) {
    Collider& loose = Loose(Mixer::kLooseLayer);
    // At the mixer's own height, so the pull has no vertical part and points along negative x.
    loose.GetTransform().SetPosition({1, 0.5f, 0});
    RigidBody* body = loose.GetSceneObject().AddComponent<RigidBody>();
    body->SetUseGravity(false);
    Steps(1);
    mixer->OnTriggerContact(loose);
    EXPECT_EQ(Effects(), 1u);
    // The velocity is read only after a step has let the pull act on the body.
    Steps(1);
    EXPECT_LT(body->Velocity().x, 0.0f);
    EXPECT_NEAR(body->Velocity().y, 0.0f, 1e-6f);
}

TEST_F(MixerTest, BeatersSpinOnlyBetweenStartAndStop) {
    SceneObject* o = world.CreateObject("Beater");
    auto* rotator = o->AddComponent<MixerRotator>();
    rotator->speed = 100;
    SceneObject* m = world.CreateObject("Mixer2");
    auto* second = m->AddComponent<Mixer>();
    second->rotators = {rotator};
    Steps(3);
    // The beater is off although StopRotation has not been called.
    EXPECT_FALSE(rotator->IsEnabled());
    EXPECT_EQ(o->GetTransform().LocalRotation(), Quat::Identity());
    second->StartRotation();
    Steps(5);
    // 100 degrees per second over five steps of 0.02 s makes 10 degrees.
    EXPECT_NEAR(o->GetTransform().LocalEulerAngles().z, 100 * kStep * 5, 1e-3f);
    second->StopRotation();
    Vec3 held = o->GetTransform().LocalEulerAngles();
    Steps(3);
    EXPECT_EQ(o->GetTransform().LocalEulerAngles(), held);
}

class LumpTest : public BodyFixture {};

TEST_F(LumpTest, ATouchedLumpShrinksOnceAndIsGoneASecondAfterReachingTheThreshold) {
    SceneObject* lump = world.CreateObject("Lump");
    lump->GetTransform().SetLocalScale(Vec3::One() * 0.2f);
    auto* controller = lump->AddComponent<LumpController>();
    SceneObject* head = world.CreateObject("MixerHead");
    head->layer = 0;
    Collider* headCollider = head->AddComponent<SphereCollider>();
    Steps(1);
    controller->OnTriggerContact(*headCollider);
    EXPECT_FALSE(controller->fadeCoroutine.IsRunning());
    // The same object is moved to the mixer's layer, so the layer alone explains why this contact
    // starts the fade and the one before did not.
    head->layer = LumpController::kMixerLayer;
    controller->OnTriggerContact(*headCollider);
    // 4 per second, the first pass at once.
    EXPECT_NEAR(lump->GetTransform().LocalScale().x, 0.2f - 4 * kStep, 1e-5f);
    Steps(1);
    controller->OnTriggerContact(*headCollider);  // a second touch starts nothing new
    EXPECT_NEAR(lump->GetTransform().LocalScale().x, 0.2f - 2 * 4 * kStep, 1e-5f);
    // Each pass takes 0.08: 0.2, 0.12, 0.04, and this third one brings the scale under the 0.01
    // threshold.
    Steps(1);
    EXPECT_LE(lump->GetTransform().LocalScale().x, 0.01f);
    Steps(1);  // the pass that sees it and starts the one-second wait
    // The reference turns false once the object is destroyed, whereas the raw pointer could no
    // longer be used to ask.
    Ref<SceneObject> alive(lump);
    Steps(40);  // 0.8 s
    EXPECT_TRUE(alive);
    // Now 55 steps, or 1.1 s, have passed since the wait began.
    Steps(15);
    EXPECT_FALSE(alive);
}

}  // namespace
}  // namespace knead::test
