// Kneading and baking on the dough body: the drag cone, spring targets, the modeling progress,
// the settle toward the finished shape, the baked blend and the raw or burnt colour.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/dough/DoughController.h"
#include "tests/game/dough/BodyFixture.h"

namespace knead::test {
namespace {

class ModelingTest : public BodyFixture {
protected:
    // A dough and its finished form, bone i of each paired; one frame gives the spring records.
    void Make(const std::vector<Vec3>& bones, const std::vector<Vec3>& finished) {
        SceneObject* d = world.CreateObject("Dough");
        dough = d->AddComponent<DoughController>();
        dough->rigidbodies = Refs(Bones(d, bones));
        SceneObject* r = world.CreateObject("Result");
        result = r->AddComponent<DoughController>();
        result->rigidbodies = Refs(Bones(r, finished));
        skin = d->AddComponent<SkinnedMesh>();
        skin->sharedMesh = BodyMesh(1, {});
        auto crust = NamedMaterial("Crust_Wheat");
        crust->SetColor("Color_2", Color(0.8f, 0.4f, 0.0f, 1.0f));
        skin->sharedMaterials = {crust};
        dough->skinnedMeshRenderer = skin;
        Steps(1);
    }
    Vec3 Bone(int i) const { return dough->rigidbodies[i]->GetTransform().Position(); }

    DoughController* dough = nullptr;
    DoughController* result = nullptr;
    SkinnedMesh* skin = nullptr;
};

TEST_F(ModelingTest, ZeroOffsetDragMovesNothingAndMarksEveryBone) {
    Make({{0, 0, 0}, {1, 0, 0}}, {{0, 0, 1}, {2, 0, 0}});
    dough->ModelingDough(result, Vec3::Zero(), Vec3::Zero());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(dough->springEffectDatas[i].dragActive, true);
        EXPECT_EQ(dough->springEffectDatas[i].targetPosition, Bone(i));
    }
    EXPECT_EQ(Bone(0), Vec3(0, 0, 0));
    EXPECT_EQ(Bone(1), Vec3(1, 0, 0));
}

TEST_F(ModelingTest, TheConeLooksOnlyAtTheHorizontalWayToTheFinishedPose) {
    // Bones 0 and 1 have the same horizontal way (+x) at different heights; bone 2 lies behind.
    Make({{0, 0, 0}, {0, 0.5f, 0}, {0, 0, 0}}, {{1, 0, 0}, {1, -0.3f, 0}, {-1, 0, 0}});
    const Vec3 offset(0.4f, 0, 0);
    dough->ModelingDough(result, Vec3::Zero(), offset);
    // Each moved by at most |offset| × 0.05 toward its finished position.
    EXPECT_NEAR(Distance(Bone(0), Vec3(0, 0, 0)), 0.02f, 1e-6f);
    EXPECT_NEAR(Distance(Bone(1), Vec3(0, 0.5f, 0)), 0.02f, 1e-6f);
    EXPECT_TRUE(dough->springEffectDatas[0].dragActive);
    EXPECT_TRUE(dough->springEffectDatas[1].dragActive);
    // The spring target is where the bone stood before this full step.
    EXPECT_EQ(dough->springEffectDatas[0].targetPosition, Vec3(0, 0, 0));
    EXPECT_EQ(Bone(2), Vec3(0, 0, 0));
    EXPECT_FALSE(dough->springEffectDatas[2].dragActive);
    EXPECT_EQ(dough->springEffectDatas[2].targetPosition, Vec3(0, 0, 0));
}

TEST_F(ModelingTest, ABoneAlreadyInPlaceKeepsItsSpringTarget) {
    Make({{1, 0, 0}}, {{1, 0, 0}});
    // A stale target close enough that the spring's first pass leaves the bone where it is.
    const Vec3 stale(1, 0.0005f, 0);
    dough->springEffectDatas[0].targetPosition = stale;
    dough->ModelingDough(result, Vec3::Zero(), Vec3::Zero());
    EXPECT_TRUE(dough->springEffectDatas[0].dragActive);
    EXPECT_EQ(dough->springEffectDatas[0].targetPosition, stale);
}

TEST_F(ModelingTest, TheSpringEasesUndraggedBonesBackAndSparesDraggedOnes) {
    Make({{0, 0, 0}}, {{1, 0, 0}});
    dough->ModelingDough(result, Vec3::Zero(), Vec3(1, 0, 0));  // bone to x = 0.05
    ASSERT_NEAR(Bone(0).x, 0.05f, 1e-6f);
    Steps(1);  // the pass after the drag only clears the flag
    EXPECT_NEAR(Bone(0).x, 0.05f, 1e-6f);
    Steps(1);  // then it eases back at 0.05 units a second
    EXPECT_NEAR(Bone(0).x, 0.05f - 0.05f * kStep, 1e-6f);
    // Once the level's modeling is done the routine ends and the bone stays put.
    Level()->isModelingDoughReady = true;
    Steps(1);
    const float held = Bone(0).x;
    Steps(5);
    EXPECT_EQ(Bone(0).x, held);
}

// A slow frame runs several physics steps for the input that came before it: the dragged bone
// stays where the finger put it through all of them, and eases back from the next frame on as
// at any frame rate.
TEST_F(ModelingTest, ASlowFrameDoesNotPullADraggedBoneBackWithinItsSteps) {
    Make({{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, 2}});
    dough->ModelingDough(result, Vec3::Zero(), Vec3(1, 0, 0));  // bone 0 to x = 0.05; bone 1 is off the cone
    ASSERT_NEAR(Bone(0).x, 0.05f, 1e-6f);
    dough->rigidbodies[1]->GetTransform().SetPosition({0, 0, 1.5f});  // away from its spring target
    world.RunFrame(5 * kStep + 0.001f);  // five steps in one frame
    EXPECT_NEAR(Bone(0).x, 0.05f, 1e-6f);
    // The bone that was not dragged eased back in every one of the five steps.
    EXPECT_NEAR(Bone(1).z, 1.5f - 5 * 0.05f * kStep, 1e-5f);
    Steps(1);
    EXPECT_NEAR(Bone(0).x, 0.05f - 0.05f * kStep, 1e-6f);
}

TEST_F(ModelingTest, ProgressIsLowerByTwoHundredthsUntilEveryBoneIsClose) {
    Make({{0, 0, 0}, {1, 0, 0}}, {{0.5f, 0, 0}, {1.5f, 0, 0}});
    dough->RegisterTotalDistanceBones(result);
    ASSERT_FLOAT_EQ(dough->TotalBonesPositionDistance, 1.0f);
    dough->ModelingDough(result, Vec3::Zero(), Vec3::Zero());  // starts the spring routine
    ASSERT_TRUE(dough->springEffectCoroutine.IsRunning());
    // At the start S = D: 1 - 0.5 × (1 - 0.004) / 1, less 0.02.
    EXPECT_NEAR(dough->GetModelingProgress(result), 0.502f - 0.02f, 1e-6f);
    // One bone close, the other still 0.03 away: still lowered.
    dough->rigidbodies[0]->GetTransform().SetPosition({0.5f, 0, 0.01f});
    dough->rigidbodies[1]->GetTransform().SetPosition({1.5f, 0, 0.03f});
    EXPECT_NEAR(dough->GetModelingProgress(result), 1 - 0.5f * (0.04f - 0.004f) - 0.02f, 1e-6f);
    EXPECT_TRUE(dough->springEffectCoroutine.IsRunning());
    // Both within 0.02: the full value, and reading it stopped the spring routine.
    dough->rigidbodies[1]->GetTransform().SetPosition({1.5f, 0, 0.02f});
    EXPECT_NEAR(dough->GetModelingProgress(result), 1 - 0.5f * (0.03f - 0.004f), 1e-6f);
    EXPECT_FALSE(dough->springEffectCoroutine.IsRunning());
}

TEST_F(ModelingTest, BakingSettlesTowardTheFinishedShapeBoneCountTimesAStep) {
    Make({{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, 1}});
    result->rigidbodies[0]->GetTransform().SetLocalScale({2, 2, 2});
    dough->ModelingDough(result);
    // Two bones: two single steps of 0.02 × fixed step each.
    EXPECT_NEAR(Bone(0).x, 2 * 0.02f * kStep, 1e-6f);
    // The scale moves as a vector, so each axis takes a third of the step's square.
    EXPECT_NEAR(dough->rigidbodies[0]->GetTransform().LocalScale().x, 1 + 2 * 0.02f * kStep / std::sqrt(3.0f), 1e-6f);
    EXPECT_EQ(Bone(1), Vec3(0, 0, 1));
}

TEST_F(ModelingTest, BakedBlendFollowsTheCeiling) {
    Make({{0, 0, 0}}, {{0, 0, 0}});
    dough->BakingMaterial(0.5f);
    PropertyBlock block;
    skin->GetPropertyBlock(block);
    EXPECT_FLOAT_EQ(block.GetFloat("_Blend"), 0.5f);
    // Raw: the ceiling drops to 0.3 and the colour stays, whatever the percent.
    const Color before = dough->GetColorBakongFinal();
    dough->SetBakingMaterialFinalColor(true, 0.9f);
    EXPECT_EQ(dough->GetColorBakongFinal(), before);
    EXPECT_FLOAT_EQ(dough->maxBlendParameter, 0.3f);
    dough->BakingMaterial(1.0f);
    skin->GetPropertyBlock(block);
    EXPECT_FLOAT_EQ(block.GetFloat("_Blend"), 0.3f);
}

TEST_F(ModelingTest, BurntDarkensOncePlusOncePerSlotAndZeroBecomesSixTenths) {
    Make({{0, 0, 0}}, {{0, 0, 0}});
    dough->SetBakingMaterialFinalColor(false, 0.5f);
    // One slot: darkened twice, so a quarter; the blue channel started at 0 and reads 0.6, then
    // 0.6 - 0.3 on the second pass.
    const Color c = dough->GetColorBakongFinal();
    EXPECT_NEAR(c.r, 0.2f, 1e-6f);
    EXPECT_NEAR(c.g, 0.1f, 1e-6f);
    EXPECT_NEAR(c.b, 0.3f, 1e-6f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    EXPECT_FLOAT_EQ(dough->maxBlendParameter, 1.0f);
}

TEST_F(ModelingTest, GrowthStopsAtTheMaximumScaleExactly) {
    Make({{0, 0, 0}}, {{0, 0, 0}});
    dough->MaxBakingScale = 1.25f;
    dough->GetTransform().SetLocalScale({1.2f, 1.2f, 1.2f});
    EXPECT_FALSE(dough->IsMaxBakingScaleReady());
    dough->GetTransform().SetLocalScale({1.25f, 1, 1});
    EXPECT_TRUE(dough->IsMaxBakingScaleReady());
}

}  // namespace
}  // namespace knead::test
