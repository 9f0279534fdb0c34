// The baking control: the sweep, the one attempt, the green zone's closed ends, and the two
// seconds of baking that follow the release.
#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/Texture.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/ProgressBar.h"
#include "game/controls/UI_BakingJoystick.h"
#include "game/dough/DoughController.h"
#include "game/level/LevelManager.h"
#include "game/ui/UI_FinalWindow.h"
#include "game/ui/UI_MainManager.h"
#include "game/ui/UI_ResultCell.h"

namespace knead {
namespace {

// Drives the baking control one step at a time and checks what a press and a release leave behind
// on the dough, the result cell and the stove. The fixture wires the control, the level and the UI
// manager into one world, so the outcome of a release is read from the objects around the control
// as well as from the control itself. Tests either let the slider sweep or overwrite its value
// between press and release. Expected times are counted in steps of kStep, so changing it shifts
// the numbers in the sweep and bake tests.
constexpr float kStep = 0.02f;

class BakingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::SetFixedDeltaTime(kStep);
        level = world.CreateObject("Level")->AddComponent<LevelManager>();
        SceneObject* d = world.CreateObject("Dough");
        dough = d->AddComponent<DoughController>();
        skin = d->AddComponent<SkinnedMesh>();
        auto crust = std::make_shared<Material>("Crust_Wheat", "Dough");
        crust->SetColor("Color_2", Color(0.8f, 0.6f, 0.4f, 1));
        skin->sharedMaterials = {crust};
        dough->skinnedMeshRenderer = skin;
        dough->MaxBakingScale = 1.05f;
        result = world.CreateObject("Result")->AddComponent<DoughController>();
        level->doughBaking = dough;
        level->doughModeling = dough;
        level->doughModelingResult = result;

        // The result window's baking cell.
        SceneObject* window = world.CreateObject("FinalWindow");
        SceneObject* cellObject = world.CreateObject("BakingCell", &window->GetTransform());
        cell = cellObject->AddComponent<UI_ResultCell>();
        cell->iconItem = world.CreateObject("Icon", &cellObject->GetTransform())->AddComponent<Image>();
        right = world.CreateObject("Right", &cellObject->GetTransform());
        wrong = world.CreateObject("Wrong", &cellObject->GetTransform());
        cell->checkMark_Right = right;
        cell->checkMark_Wrong = wrong;
        window->AddComponent<UI_FinalWindow>()->bakingCell = cell;

        SceneObject* control = world.CreateObject("BakingControl");
        baking = control->AddComponent<UI_BakingJoystick>();
        indicator = world.CreateObject("Indicator", &control->GetTransform())->AddComponent<ProgressBar>();
        progress = world.CreateObject("Progress", &control->GetTransform())->AddComponent<ProgressBar>();
        help = world.CreateObject("Help", &control->GetTransform());
        fire = world.CreateObject("Fire");
        fire->SetActive(false);
        firePS = world.CreateObject("FirePS")->AddComponent<ParticleEffect>();
        firePS->playOnEnable = false;
        steamPS = world.CreateObject("SteamPS")->AddComponent<ParticleEffect>();
        baking->controlSlider = indicator;
        baking->ui_bakingProgress = progress;
        baking->ui_help = help;
        baking->stoveFire = fire;
        baking->stoveFirePS = {firePS};
        baking->steamPS = {steamPS};
        raw = std::make_shared<Texture>(2, 2);
        normal = std::make_shared<Texture>(2, 2);
        burnt = std::make_shared<Texture>(2, 2);
        baking->rawBread = raw;
        baking->normalBread = normal;
        baking->burnBread = burnt;

        SceneObject* ui = world.CreateObject("UI");
        UI_MainManager* manager = ui->AddComponent<UI_MainManager>();
        manager->bakingJoystick = baking;
        manager->finalWindow = window->GetComponent<UI_FinalWindow>();
        Steps(1);
        // The level shows the control once the camera is at the stove.
        control->SetActive(true);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.RunFrame(kStep);
    }
    // A press made a frame or more after the control was shown, as a player makes it.
    void Press() {
        event.frame = Time::FrameCount() + 2;
        baking->OnPointerDown(event);
    }
    void Release() { baking->OnPointerUp(event); }
    float Blend() const {
        PropertyBlock block;
        skin->GetPropertyBlock(block);
        return block.GetFloat("_Blend");
    }

    // The raw pointers below refer to objects created in this world and are not deleted here; they
    // must not be used once their object is gone.
    World world;
    LevelManager* level = nullptr;
    DoughController* dough = nullptr;
    DoughController* result = nullptr;
    SkinnedMesh* skin = nullptr;
    UI_BakingJoystick* baking = nullptr;
    UI_ResultCell* cell = nullptr;
    SceneObject *right = nullptr, *wrong = nullptr, *help = nullptr, *fire = nullptr;
    ProgressBar *indicator = nullptr, *progress = nullptr;
    ParticleEffect *firePS = nullptr, *steamPS = nullptr;
    std::shared_ptr<Texture> raw, normal, burnt;
    PointerEventData event;
};

// A slider value at the release and the outcome it must give; look also indexes the icons array in
// the test.
struct ZoneCase {
    float value;
    bool right;
    int look;  // 0 raw, 1 right, 2 burnt
};

class BakingZoneTest : public BakingTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(BakingZoneTest, TheZoneIsClosedAtBothEnds) {
    const ZoneCase& c = GetParam();
    Press();
    // Set after the press, because the press itself moves the slider by 0.016, and with no frame
    // before the release, so exactly this value is judged.
    indicator->SetValue(c.value);
    Release();
    EXPECT_EQ(baking->ResultRight(), c.right);
    EXPECT_EQ(right->ActiveSelf(), c.right);
    EXPECT_EQ(wrong->ActiveSelf(), !c.right);
    const std::shared_ptr<Texture> icons[] = {raw, normal, burnt};
    EXPECT_EQ(cell->iconItem->sprite, icons[c.look]);
    // A raw loaf may only blend up to 0.3 of the baked look, while right and burnt loaves go all
    // the way to 1.
    EXPECT_FLOAT_EQ(dough->maxBlendParameter, c.look == 0 ? 0.3f : 1.0f);
    EXPECT_EQ(dough->GetColorBakongFinal().r < 0.8f, c.look == 2);
}

// 0.7 and 0.8 are the ends and count as right; 0.69 and 0.81 lie just outside and must give raw
// and burnt.
INSTANTIATE_TEST_SUITE_P(Values, BakingZoneTest,
                         ::testing::Values(ZoneCase{0.0f, false, 0}, ZoneCase{0.69f, false, 0},
                                           ZoneCase{0.7f, true, 1}, ZoneCase{0.75f, true, 1},
                                           ZoneCase{0.8f, true, 1}, ZoneCase{0.81f, false, 2},
                                           ZoneCase{1.0f, false, 2}));

TEST_F(BakingTest, TheSweepStartsAtThePressAndTurnsAtTheEnds) {
    Press();
    EXPECT_FALSE(help->ActiveSelf());
    // The first sweep step runs at the press itself.
    EXPECT_NEAR(indicator->Value(), kStep * 0.8f, 1e-6f);
    Steps(62);  // 63 steps: 1.008 clamps to 1 and turns
    EXPECT_FLOAT_EQ(indicator->Value(), 1.0f);
    Steps(12);
    // Twelve steps of 0.016 back from 1 give 0.808. The wider tolerance absorbs the rounding
    // summed over the steps.
    EXPECT_NEAR(indicator->Value(), 1.0f - 12 * kStep * 0.8f, 1e-4f);
}

// Only the press's own step has run, so the slider stands at 0.016, far below the zone's lower end
// of 0.7.
TEST_F(BakingTest, AReleaseAtOnceIsRaw) {
    Press();
    Release();
    EXPECT_FALSE(baking->ResultRight());
    EXPECT_EQ(cell->iconItem->sprite, raw);
}

TEST_F(BakingTest, OneAttemptOnly) {
    Press();
    indicator->SetValue(0.75f);
    Release();
    ASSERT_TRUE(baking->ResultRight());
    EXPECT_FALSE(indicator->GetSceneObject().ActiveSelf());
    Steps(3);
    Press();
    Steps(5);
    // A value of 0.1 would be judged raw, so the result staying right shows that the second
    // release was not judged.
    indicator->SetValue(0.1f);
    Release();
    EXPECT_TRUE(baking->ResultRight());
    EXPECT_EQ(cell->iconItem->sprite, normal);
    EXPECT_FLOAT_EQ(indicator->Value(), 0.1f);  // nothing sweeps it any more
}

TEST_F(BakingTest, TwoSecondsOfBakingThenTheLevelMovesOn) {
    Press();
    indicator->SetValue(0.75f);
    Release();
    EXPECT_TRUE(fire->ActiveSelf());
    EXPECT_TRUE(firePS->IsPlaying());
    EXPECT_TRUE(steamPS->IsPlaying());
    // The first bake step ran at the release.
    EXPECT_NEAR(baking->percent, 0.01f, 1e-6f);
    // With the step at the release this makes 50 passes of 0.01, so percent is 0.5, and the blend
    // equals it because a right loaf's limit is 1.
    Steps(49);
    EXPECT_NEAR(Blend(), 0.5f, 1e-4f);
    // The growth stopped at the ceiling while the baked look went on.
    EXPECT_GE(dough->GetTransform().LocalScale().x, 1.05f);
    // Growth may overshoot the ceiling by less than one step, 0.02 × 0.1 = 0.002; the last term
    // allows for rounding.
    EXPECT_LT(dough->GetTransform().LocalScale().x, 1.05f + kStep * 0.1f + 1e-6f);
    EXPECT_TRUE(baking->GetSceneObject().ActiveSelf());
    // 100 passes in all reach 1; the routine ends on the pass after (a step or two later, as
    // the sum of the steps lands on 1 or a hair below it).
    Steps(53);
    EXPECT_FLOAT_EQ(baking->percent, 1.0f);
    EXPECT_FLOAT_EQ(Blend(), 1.0f);
    EXPECT_TRUE(baking->isReady);
    // The level hid the control; the fire particles stopped, the flame goes 0.3 s later and
    // the steam keeps rising.
    EXPECT_FALSE(baking->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(firePS->IsPlaying());
    EXPECT_TRUE(fire->ActiveSelf());
    EXPECT_TRUE(steamPS->IsPlaying());
    // 16 steps are 0.32 seconds, just past the 0.3 second delay, even if the bake ended on the
    // last step before.
    Steps(16);
    EXPECT_FALSE(fire->ActiveSelf());
    EXPECT_TRUE(steamPS->IsPlaying());
}

}  // namespace
}  // namespace knead
