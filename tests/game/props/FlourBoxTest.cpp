// The flour box: clamped blend-shape writes, the lid routine and the material swap.
#include <gtest/gtest.h>

#include "game/dough/BodyFixture.h"
#include "game/props/DynamicFlourBoxController.h"

namespace knead::test {
namespace {

// Sets up a box with three blend shapes and three materials, then checks weight writes, the lid
// routine and the material swap through the mesh. A flap is closed at 100 and open at 0, so
// opening the lid lowers the weights. One step runs before the tests touch the box, so its first
// frame is behind it.
class FlourBoxTest : public BodyFixture {
protected:
    void SetUp() override {
        BodyFixture::SetUp();
        SceneObject* o = world.CreateObject("FlourBox");
        mesh = o->AddComponent<SkinnedMesh>();
        mesh->sharedMesh = BodyMesh(3, {{"Close 1", 100}, {"Close 2", 100}, {"FlourFall 2", 0}});
        mesh->sharedMaterials = {NamedMaterial("Box"), NamedMaterial("Label"), NamedMaterial("Flour")};
        box = o->AddComponent<DynamicFlourBoxController>();
        box->skinnedMeshRenderer = mesh;
        Steps(1);  // first frame
    }
    float Weight(const std::string& name) const { return box->GetWeightBS(name); }

    SkinnedMesh* mesh = nullptr;
    DynamicFlourBoxController* box = nullptr;
};

TEST_F(FlourBoxTest, WeightWritesAreClampedToTheRange) {
    struct Case {
        bool progress;  // SetProgressBS, else SetWeightBS
        float value;
        float expected;
    };
    // Progress is a fraction that is multiplied by 100, so 0.35 gives 35 and 1.2 gives 120, cut to
    // 100. A weight is taken as it stands and cut to the same range.
    const Case cases[] = {{true, 1.2f, 100}, {true, -0.1f, 0}, {true, 0.35f, 35},
                          {false, 140, 100}, {false, -3, 0},   {false, 62.5f, 62.5f}};
    for (const Case& c : cases) {
        if (c.progress) box->SetProgressBS("FlourFall 2", c.value);
        else box->SetWeightBS("FlourFall 2", c.value);
        EXPECT_FLOAT_EQ(Weight("FlourFall 2"), c.expected) << c.progress << " " << c.value;
    }
}

TEST_F(FlourBoxTest, MaximumOnlyAtExactlyTheTop) {
    // A comparison with a tolerance could accept 99.999; progress 1.0 gives exactly 100.
    box->SetWeightBS("FlourFall 2", 99.999f);
    EXPECT_FALSE(box->IsMaximumWeightBS("FlourFall 2"));
    box->SetProgressBS("FlourFall 2", 1.0f);
    EXPECT_TRUE(box->IsMaximumWeightBS("FlourFall 2"));
}

TEST_F(FlourBoxTest, LidFlapsOpenOneAfterTheOther) {
    box->OpenBoxAnimation();
    // The first pass runs at once: 300 per second at 0.02 s a step.
    EXPECT_FLOAT_EQ(Weight("Close 1"), 94);
    EXPECT_FLOAT_EQ(Weight("Close 2"), 100);
    Steps(16);
    EXPECT_FLOAT_EQ(Weight("Close 1"), 0);  // 100 - 17 × 6 clamps at 0
    EXPECT_FLOAT_EQ(Weight("Close 2"), 100);
    // The second flap waits for the pass after the one that brought the first to 0.
    Steps(1);
    EXPECT_FLOAT_EQ(Weight("Close 2"), 94);
    // From 94, 16 passes of 6 are enough; the last step is spare.
    Steps(17);
    EXPECT_FLOAT_EQ(Weight("Close 2"), 0);
}

TEST_F(FlourBoxTest, AnOpenFirstFlapStartsOnTheSecondAtOnce) {
    box->SetWeightBS("Close 1", 0);
    box->OpenBoxAnimation();
    // A flap that is already open costs no pass, so the second moves within the call itself.
    EXPECT_FLOAT_EQ(Weight("Close 2"), 94);
}

TEST_F(FlourBoxTest, AnOpenBoxLeavesItsWeightsAlone) {
    box->SetWeightBS("Close 1", 0);
    box->SetWeightBS("Close 2", 0);
    box->OpenBoxAnimation();
    // Someone else closing a flap afterwards is not undone by a lingering routine.
    box->SetWeightBS("Close 2", 50);
    Steps(3);
    EXPECT_FLOAT_EQ(Weight("Close 1"), 0);
    EXPECT_FLOAT_EQ(Weight("Close 2"), 50);
}

TEST_F(FlourBoxTest, AShortMaterialListReplacesOnlyTheFirstSlots) {
    auto rye = NamedMaterial("FlourBox_Rye");
    box->ResetFlourBoxMaterials({rye});
    ASSERT_EQ(mesh->sharedMaterials.size(), 3u);
    // The slot holds the very material passed in, not a copy of it.
    EXPECT_EQ(mesh->sharedMaterials[0], rye);
    EXPECT_EQ(mesh->sharedMaterials[1]->name, "Label");
    EXPECT_EQ(mesh->sharedMaterials[2]->name, "Flour");
}

}  // namespace
}  // namespace knead::test
