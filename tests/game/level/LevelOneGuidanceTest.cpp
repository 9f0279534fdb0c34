// The first level's guidance as the player sees it, stage by stage, drawn by the game's renderer
// on SDL's offscreen driver and measured with the visibility probe: while a stage control waits
// for its press, with its hint and the first level's helper both up, the player perceives one
// line of text and one pointing hand, never a hint and a helper side by side, and the hand lies
// clear of the control's pictures (the instruction's pill, the timing bar), not under or over
// them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/backends/sdl/SdlFrontEnd.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/testing/VisibilityProbe.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/LevelAtStage.h"

namespace knead {
namespace {

struct ScreenShape {
    const char* name;
    int width, height;
};

// The stage controls in the order the level shows them.
constexpr const char* kControls[] = {"Canvas/AddFlourJoystick", "Canvas/AddWaterJoystick", "Canvas/MixingJoystick",
                                     "Canvas/ModelingJoystick", "Canvas/BakingJoystick",   "Canvas/SlicingJoystick"};

// Pixels of a line of text or a hand below which the player does not make it out.
constexpr int64_t kPerceived = 60;

class LevelOneGuidanceTest : public ::testing::TestWithParam<ScreenShape> {
protected:
    void SetUp() override {
        std::string why;
        if (!VisibilityProbe::OpenOffscreen(frontEnd, GetParam().width, GetParam().height, why))
            GTEST_SKIP() << "no GL context can be made on this machine: " << why;
        opened = true;
    }
    void TearDown() override {
        if (opened) frontEnd.Close();
    }
    SdlFrontEnd frontEnd;
    bool opened = false;
};

bool Up(const SceneObject* o) { return o && o->ActiveInHierarchy(); }

// The control's own object, its hint and its helper, once the level shows it.
struct Guidance {
    SceneObject* control = nullptr;
    SceneObject* hint = nullptr;
    SceneObject* helper = nullptr;
};

Guidance Find(const World& world, const std::string& path) {
    Guidance g;
    g.control = FindObjectByPath(world, path);
    g.hint = FindObjectByPath(world, path + "/Hint");
    g.helper = FindObjectByPath(world, path + "/FirstLevelHelper");
    return g;
}

// Each of the control's lines of text and hands that the player perceives now, by name.
struct Seen {
    std::vector<std::string> texts, hands;
    std::vector<SceneObject*> handObjects;
};

Seen Perceived(SdlFrontEnd& frontEnd, const World& world,
                                                                        SceneObject& control) {
    Seen seen;
    VisibilityProbe probe(frontEnd);
    std::vector<SceneObject*> below;
    std::vector<SceneObject*> stack{&control};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->ActiveInHierarchy()) continue;
        below.push_back(o);
        for (Transform* child : o->GetTransform().Children()) stack.push_back(&child->GetSceneObject());
    }
    for (SceneObject* o : below) {
        const bool text = o->GetComponent<Text>() != nullptr;
        const bool hand = o->name == "Hand";
        if (!text && !hand) continue;
        const Visibility v = probe.Measure(world, *o);
        std::string name = o->GetTransform().Parent() ? o->GetTransform().Parent()->GetSceneObject().name + "/" : "";
        name += o->name + " (" + std::to_string(v.pixels) + " px)";
        if (v.pixels < kPerceived) continue;
        (text ? seen.texts : seen.hands).push_back(name);
        if (hand) seen.handObjects.push_back(o);
    }
    return seen;
}

// The control's active pictures whose laid-out rectangles meet the hand's, by name.
std::vector<std::string> UnderTheHand(SceneObject& control, SceneObject& hand) {
    std::vector<std::string> met;
    const RectTransform* h = hand.GetComponent<RectTransform>();
    if (!h) return {"the hand has no rectangle"};
    const UiRect at = h->ScreenRect();
    for (Image* image : control.GetComponentsInChildren<Image>()) {
        SceneObject& o = image->GetSceneObject();
        if (&o == &control || &o == &hand || !o.ActiveInHierarchy()) continue;
        const RectTransform* r = o.GetComponent<RectTransform>();
        if (!r) continue;
        const UiRect other = r->ScreenRect();
        if (at.XMin() < other.XMax() && other.XMin() < at.XMax() && at.YMin() < other.YMax() && other.YMin() < at.YMax())
            met.push_back(o.name);
    }
    return met;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

TEST_P(LevelOneGuidanceTest, OneLineAndOneHandWhileAStageWaits) {
    test::LevelAtStage::Config config;
    config.screenWidth = GetParam().width;
    config.screenHeight = GetParam().height;
    test::LevelAtStage level(config);
    for (const char* path : kControls) {
        SCOPED_TRACE(path);
        // The control waiting for its press with its hint shown: the frame it comes up in, and
        // the next when the hint is still there (the bowl's controls take the bot's press at
        // once; the others have run their own first frame by then).
        ASSERT_TRUE(level.PlayUntil([&](World& world) {
            const Guidance g = Find(world, path);
            return Up(g.control) && Up(g.hint);
        })) << "the level never showed " << path << " (at " << level.Stage() << ")";
        Seen seen = Perceived(frontEnd, level.GetWorld(), *Find(level.GetWorld(), path).control);
        level.Step();
        const Guidance g = Find(level.GetWorld(), path);
        if (Up(g.control) && Up(g.hint)) seen = Perceived(frontEnd, level.GetWorld(), *g.control);
        ASSERT_TRUE(Up(g.helper)) << "level 1 shows the first level's helper";
        EXPECT_EQ(seen.texts.size(), 1u) << "lines of text seen: " << Joined(seen.texts);
        EXPECT_EQ(seen.hands.size(), 1u) << "hands seen: " << Joined(seen.hands);
        for (SceneObject* hand : seen.handObjects)
            EXPECT_TRUE(UnderTheHand(*g.control, *hand).empty()) << "the hand meets " << Joined(UnderTheHand(*g.control, *hand));
        // On to the next stage.
        ASSERT_TRUE(level.PlayUntil([&](World& world) { return !Up(FindObjectByPath(world, path)); })) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, LevelOneGuidanceTest,
                         ::testing::Values(ScreenShape{"Tall9x16", 540, 960}, ScreenShape{"Phone19x9", 540, 1170},
                                           ScreenShape{"Phone20x9", 540, 1200}, ScreenShape{"Tablet4x3", 768, 1024}),
                         [](const ::testing::TestParamInfo<ScreenShape>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace knead
