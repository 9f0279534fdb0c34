// The mixing step on real bodies: a flour bone touched after the colour phase raises the
// matching dough bone, and the risen share brings the rest along at 0.5 and 0.8.
#include <gtest/gtest.h>

#include "game/dough/BodyFixture.h"
#include "game/dough/DoughController.h"
#include "game/props/WaterMeshController.h"

namespace knead::test {
namespace {

class MixDoughTest : public BodyFixture {
protected:
    void SetUp() override {
        BodyFixture::SetUp();
        level = Level();
        // The flour heap has one bone more than the ready dough: index 10 has no partner.
        heap = Body("Heap", 11);
        ready = Body("Ready", 10);
        target = Body("Target", 10);
        SceneObject* w = world.CreateObject("Water");
        water = w->AddComponent<WaterMeshController>();
        water->rigidbodies = Refs(Bones(w, {{0, 0, 0}, {0.1f, 0, 0}, {0.2f, 0, 0}}, 4));
        level->doughMixingStart = heap;
        level->doughMixingReady = ready;
        level->doughMixingTarget = target;
        level->waterController = water;
        Steps(1);
    }
    DoughController* Body(const std::string& name, int n) {
        SceneObject* o = world.CreateObject(name);
        std::vector<Vec3> positions;
        for (int i = 0; i < n; ++i) positions.push_back({0.05f * i, 0, 0});
        auto* d = o->AddComponent<DoughController>();
        d->rigidbodies = Refs(Bones(o, positions));
        return d;
    }
    // Raises the first `count` dough bones as the mixer would.
    void Risen(int count) {
        for (int i = 0; i < count; ++i) level->MixDough(heap->Bone(i));
    }

    LevelManager* level = nullptr;
    DoughController *heap = nullptr, *ready = nullptr, *target = nullptr;
    WaterMeshController* water = nullptr;
};

TEST_F(MixDoughTest, AForeignBodyChangesNothing) {
    Risen(6);
    SceneObject* o = world.CreateObject("Stray");
    RigidBody* stray = Bones(o, {{0, 0, 0}})[0];
    size_t reduced = heap->indexesReduceBones.size();
    level->MixDough(stray);
    EXPECT_FLOAT_EQ(ready->GetPercentRiseBones(), 0.6f);
    EXPECT_EQ(heap->indexesReduceBones.size(), reduced);
}

TEST_F(MixDoughTest, BelowHalfOnlyTheTouchedBonesMove) {
    Risen(4);
    EXPECT_EQ(heap->indexesReduceBones, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(water->indexesReduceBones.empty());
}

// Flour bone 10 has no dough partner: nothing rises for it, but the shares are still checked.
struct PartnerlessCase {
    int risen;         // dough bones already rising
    float shareAfter;  // the risen share after the touch
};

class PartnerlessTest : public MixDoughTest, public ::testing::WithParamInterface<PartnerlessCase> {};

TEST_P(PartnerlessTest, ShrinksEverythingAndRaisesTheRestOnlyFromEightTenths) {
    for (int i = 0; i < GetParam().risen; ++i) ready->StartRiseAndMoveToPosition(i, target);
    level->MixDough(heap->Bone(10));
    EXPECT_FLOAT_EQ(ready->GetPercentRiseBones(), GetParam().shareAfter);
    EXPECT_EQ(heap->indexesReduceBones.size(), 11u);
    EXPECT_EQ(water->indexesReduceBones.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Shares, PartnerlessTest,
                         ::testing::Values(PartnerlessCase{6, 0.6f}, PartnerlessCase{8, 1.0f}));

}  // namespace
}  // namespace knead::test
