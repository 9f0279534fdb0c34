// The bowl's routines and contacts in the middle of mixing allocate nothing once warm: the rise
// and shrink passes, the mixer's contacts, the beaters, the lid and the normal-map flip-book.
#include <gtest/gtest.h>

#include "engine/assets/Texture.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/dough/BodyFixture.h"
#include "game/dough/DoughController.h"
#include "game/props/DynamicFlourBoxController.h"
#include "game/props/MaterialAnimator.h"
#include "game/props/Mixer.h"
#include "game/props/WaterMeshController.h"
#include "support/AllocationCounter.h"

namespace knead::test {
namespace {

class BowlNoAllocationTest : public BodyFixture {
protected:
    DoughController* Body(const std::string& name, int n, float y, int layer) {
        SceneObject* o = world.CreateObject(name);
        std::vector<Vec3> positions;
        for (int i = 0; i < n; ++i) positions.push_back({0.03f * i, y, 0});
        auto* d = o->AddComponent<DoughController>();
        d->rigidbodies = Refs(Bones(o, positions, layer));
        return d;
    }
};

TEST_F(BowlNoAllocationTest, AMixingFrameAllocatesNothing) {
    LevelManager* level = Level();
    level->MixingWaterEffect = OneObjectTemplate("MixingEffect");
    DoughController* heap = Body("Heap", 20, 0, 6);
    DoughController* ready = Body("Ready", 20, 0, 8);
    DoughController* target = Body("Target", 20, 0.3f, 0);
    SceneObject* w = world.CreateObject("Water");
    auto* water = w->AddComponent<WaterMeshController>();
    water->rigidbodies = Refs(Bones(w, {{0, 0, 0}, {0.1f, 0, 0}, {0.2f, 0, 0}}, 4));
    level->doughMixingStart = heap;
    level->doughMixingReady = ready;
    level->doughMixingTarget = target;
    level->waterController = water;
    SceneObject* m = world.CreateObject("MixerHead");
    m->layer = Mixer::kLooseLayer;
    auto* mixer = m->AddComponent<Mixer>();
    SceneObject* beater = world.CreateObject("Beater");
    auto* rotator = beater->AddComponent<MixerRotator>();
    mixer->rotators = {rotator};

    SceneObject* box = world.CreateObject("Box");
    auto* boxMesh = box->AddComponent<SkinnedMesh>();
    boxMesh->sharedMesh = BodyMesh(1, {{"Close 1", 100}, {"Close 2", 100}});
    auto* lid = box->AddComponent<DynamicFlourBoxController>();
    lid->skinnedMeshRenderer = boxMesh;
    SceneObject* jugWater = world.CreateObject("JugWater");
    auto* renderer = jugWater->AddComponent<MeshRenderer>();
    renderer->sharedMaterials = {NamedMaterial("JugWater")};
    auto* frames = jugWater->AddComponent<MaterialAnimator>();
    frames->skinnedMeshRenderer = renderer;
    frames->frames = {std::make_shared<Texture>(1, 1), std::make_shared<Texture>(1, 1)};
    Steps(2);

    // Warm up: the colours are mixed, a few bones are touched, the routines start.
    level->mixingColorsReady = true;
    mixer->StartRotation();
    // The renderer keeps its weights from the first write of each shape on.
    lid->SetWeightBS("Close 2", 100);
    lid->OpenBoxAnimation();
    for (int i = 0; i < 5; ++i) mixer->OnTriggerContact(*heap->Bone(i)->GetComponent<Collider>());
    mixer->OnTriggerContact(*water->rigidbodies[1]->GetComponent<Collider>());
    Steps(3);

    const long before = AllocationCount();
    for (int i = 0; i < 20; ++i) {
        mixer->OnTriggerContact(*heap->Bone(i % 5)->GetComponent<Collider>());
        mixer->OnTriggerContact(*water->rigidbodies[1]->GetComponent<Collider>());
        Steps(1);
    }
    EXPECT_EQ(AllocationCount() - before, 0);
    // The frames did real work: bones rose and shrank, the lid opened, the beater turned.
    EXPECT_GT(ready->Bone(0)->GetTransform().Position().y, 0.1f);
    EXPECT_LT(water->rigidbodies[1]->GetTransform().LocalScale().x, 1.0f);
    EXPECT_LT(lid->GetWeightBS("Close 1"), 100.0f);
    EXPECT_NE(beater->GetTransform().LocalRotation().z, 0.0f);
}

}  // namespace
}  // namespace knead::test
