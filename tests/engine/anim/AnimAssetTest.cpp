// Clip and controller files: curve evaluation, and one clear error for each kind of bad file.
#include <cmath>

#include "AnimTestSupport.h"

using namespace knead;
using knead::test::AnimFixture;

namespace {
// Checks clip and controller JSON by two routes. The curve tests parse text in memory with
// AnimationClip::FromJson and evaluate the result; ClipFrom records a failure but still returns
// null, so its caller has to assert. The format tests write files into the fixture's temporary
// content folder and load them through AssetStore, which brings the log messages and the
// remembered failures into play. A file must be written before the first load of its path, since a
// failed load is not tried afresh.
std::shared_ptr<AnimationClip> ClipFrom(const char* text) {
    std::string error;
    auto clip = AnimationClip::FromJson(Json::parse(text), &error);
    EXPECT_NE(clip, nullptr) << error;
    return clip;
}
}  // namespace

TEST(AnimationCurveTest, SegmentsInterpolateAsTheirKeysSay) {
    // The cases below pick a curve by its place in this list, so a new curve belongs at the end.
    auto clip = ClipFrom(R"({"curves": [
        {"property": "material._A", "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 10}]},
        {"property": "material._B", "interpolation": "constant",
         "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 10}]},
        {"property": "material._C", "interpolation": "smooth",
         "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 1}]},
        {"property": "material._D", "interpolation": "cubic",
         "keys": [{"t": 0, "v": 0, "out": 1}, {"t": 2, "v": 2, "in": 1}]},
        {"property": "material._E",
         "keys": [{"t": 0, "v": 5, "interpolation": "constant"}, {"t": 1, "v": 6},
                  {"t": 2, "v": 8}]}
        ]})");
    ASSERT_NE(clip, nullptr);
    // The smooth curve follows 3t^2 - 2t^3: at 0.25 that is 0.1875 - 0.03125 = 0.15625. In the
    // last curve the first key holds 5 up to t = 1, and then the default linear blend runs from 6
    // to 8, giving 7 at 1.5.
    struct Case {
        int curve;
        float time;
        float expected;
    } cases[] = {
        {0, -1, 0},      {0, 0.25f, 2.5f},     {0, 1, 10}, {0, 5, 10},  // linear, held outside
        {1, 0.99f, 0},   {1, 1, 10},                                    // stepped
        {2, 0.5f, 0.5f}, {2, 0.25f, 0.15625f},                          // flat ends: ease in/out
        {3, 0.6f, 0.6f}, {3, 1.5f, 1.5f},                               // slope 1 tangents: a line
        {4, 0.5f, 5},    {4, 1.5f, 7},                                  // per-key override
    };
    for (const Case& c : cases)
        EXPECT_NEAR(clip->curves[static_cast<size_t>(c.curve)].curve.Evaluate(c.time), c.expected,
                    1e-5f)
            << "curve " << c.curve << " at " << c.time;
    // Three of the curves end at 1 and two at 2; the clip must last as long as the longest.
    EXPECT_FLOAT_EQ(clip->length, 2.0f);  // the last key, when no length is given
}

TEST(AnimationCurveTest, QuaternionKeysBlendTheShortWay) {
    // q and -q are the same rotation; the second key is given on the far side.
    Quat a = Euler(0, 10, 0), b = Euler(0, 30, 0);
    Json k0 = {{"t", 0}, {"v", Json::array({a.x, a.y, a.z, a.w})}};
    // Negating all four components keeps the rotation but makes the dot product with the first key
    // negative. A plain blend of the two would end up half a turn away from the expected middle,
    // so Evaluate has to flip one of them first.
    Json k1 = {{"t", 1}, {"v", Json::array({-b.x, -b.y, -b.z, -b.w})}};
    Json curve = {{"property", "localRotation"}, {"keys", Json::array({k0, k1})}};
    Json doc = {{"curves", Json::array({curve})}};
    std::string error;
    auto clip = AnimationClip::FromJson(doc, &error);
    ASSERT_NE(clip, nullptr) << error;
    float v[4];
    // A rotation curve fills four floats, in the order x, y, z, w that the keys use.
    clip->curves[0].curve.Evaluate(0.5f, v);
    // A blend of two unit quaternions can come out shorter than 1, so it is normalised before the
    // angle is measured.
    Quat mid = Quat(v[0], v[1], v[2], v[3]).Normalized();
    EXPECT_NEAR(Angle(mid, Euler(0, 20, 0)), 0.0f, 0.05f);
}

// Adds nothing to the fixture; it gives the format tests a suite name of their own.
class AnimFormatTest : public AnimFixture {};

TEST_F(AnimFormatTest, MalformedFilesGiveOneErrorNamingFileAndKey) {
    Write("anim/ok.clip.json", R"({"length": 1})");
    // Most fragments start with the path to the bad value, counted from 0, so the second key of
    // the first curve is curves[0].keys[1]. The range cases use 3e9, above the 2147483647 of a
    // 32-bit int, and 1e300, above the roughly 3.4e38 of a float.
    struct Case {
        const char* path;
        const char* text;
        const char* fragment;  // what the error must say besides the file
    } cases[] = {
        {"anim/syntax.clip.json", R"({"length": 1,)", "not valid JSON"},
        {"anim/type.clip.json", R"({"length": "long"})", "length: expected a number"},
        {"anim/prop.clip.json",
         R"({"curves": [{"property": "colour", "keys": [{"t": 0, "v": 1}]}]})",
         "curves[0].property: unknown property"},
        {"anim/order.clip.json",
         R"({"curves": [{"property": "localPosition",
                         "keys": [{"t": 1, "v": [0,0,0]}, {"t": 0, "v": [1,1,1]}]}]})",
         "curves[0].keys[1].t: keys must be in time order"},
        {"anim/dims.clip.json",
         R"({"curves": [{"property": "localScale", "keys": [{"t": 0, "v": [1, 1]}]}]})",
         "curves[0].keys[0].v: expected 3 numbers"},
        {"anim/event.clip.json", R"({"length": 1, "events": [{"time": 2, "handler": "X"}]})",
         "events[0].time: outside the clip"},
        {"anim/typo.clip.json", R"({"lenght": 1})", "lenght: unknown key"},
        // Numbers beyond their field's range are refused, never converted.
        {"anim/slot.clip.json",
         R"({"curves": [{"property": "material._A", "slot": 3e9, "keys": [{"t": 0, "v": 1}]}]})",
         "curves[0].slot: is out of range"},
        {"anim/far.clip.json", R"({"length": 1e300})", "length: expected a finite number"},
        {"anim/syntax.controller.json", R"({"states": [)", "not valid JSON"},
        {"anim/nostates.controller.json", R"({"parameters": []})",
         "states: a controller needs at least one state"},
        {"anim/to.controller.json",
         R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})",
         "transitions[0].to: no state named \"B\""},
        {"anim/cond.controller.json",
         R"({"parameters": [{"name": "Go", "type": "trigger"}], "states": [{"name": "A"}],
             "transitions": [{"from": "Any State", "to": "A",
                 "conditions": [{"parameter": "Stop"}]}]})",
         "transitions[0].conditions[0].parameter: no parameter named \"Stop\""},
        {"anim/always.controller.json", R"({"states": [{"name": "A"}, {"name": "B"}],
             "transitions": [{"from": "A", "to": "B"}]})",
         "transitions[0]: a transition needs conditions or an exitTime"},
        {"anim/mult.controller.json", R"({"parameters": [{"name": "On", "type": "bool"}],
             "states": [{"name": "A", "speedParameter": "On"}]})",
         "states[0].speedParameter: \"On\" is not a float parameter"},
        {"anim/bind.controller.json",
         R"({"parameters": [{"name": "W", "type": "float"}], "states": [{"name": "A"}],
             "bindings": [{"parameter": "W", "path": "Body"}]})",
         "bindings[0]: give exactly one of blendShape, material, materialColor"},
        {"anim/twice.controller.json", R"({"states": [{"name": "A"}, {"name": "A"}]})",
         "states[1].name: \"A\" is given twice"},
        {"anim/default.controller.json",
         R"({"parameters": [{"name": "N", "type": "int", "default": 1e300}], "states": [{"name": "A"}]})",
         "parameters[0].default: is out of range"},
    };
    for (const Case& c : cases) {
        // Each case needs a path of its own: a path that has failed before would load as null
        // without a message, and the count of 1 would not be met.
        Write(c.path, c.text);
        // A new capture for each case starts the count from zero again.
        LogCapture log;
        // The file name picks the asset type, so a clip case must have ".clip." in its path;
        // anything else loads as a controller.
        const bool isClip = std::string(c.path).find(".clip.") != std::string::npos;
        // Comparing with nullptr inside each branch gives both the type bool, as the two pointer
        // types do not mix in one conditional.
        const bool loaded = isClip ? AssetStore::Load<AnimationClip>(c.path) != nullptr
                                   : AssetStore::Load<AnimatorController>(c.path) != nullptr;
        EXPECT_FALSE(loaded) << c.path;
        // Exactly one error: a bad value must not set off further messages about the same file.
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.path;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.path)) << c.path;
        // Path and fragment are looked for separately, which leaves the wording between them free.
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.fragment))
            << c.path << " should say: " << c.fragment;
        // Asked again, the store remembers the failure without another message.
        if (isClip)
            AssetStore::Load<AnimationClip>(c.path);
        else
            AssetStore::Load<AnimatorController>(c.path);
        // Still 1 after the second request, which shows that the failure was kept and the file not
        // reported anew.
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.path;
    }
}

TEST_F(AnimFormatTest, ControllerWithABadClipLoadsAndItsStatePlaysNothing) {
    // The number 1 is not accepted as the boolean that loop needs, so this clip fails to load.
    Write("anim/broken.clip.json", R"({"loop": 1})");
    Write("anim/c.controller.json",
          R"({"states": [{"name": "A", "clip": "anim/broken.clip.json"}]})");
    LogCapture log;
    // Loading the controller also loads the clips its states name, so both files have to exist by
    // now.
    auto c = AssetStore::Load<AnimatorController>("anim/c.controller.json");
    ASSERT_NE(c, nullptr);
    // A state may therefore have a null clip even in a controller that loaded; code that plays
    // states must allow for it.
    EXPECT_EQ(c->states[0].clip, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);  // the clip's, naming it
    EXPECT_TRUE(log.Contains(LogLevel::Error, "anim/broken.clip.json"));
    // The controller adds a warning under its own name, so the log shows who asked for the broken
    // clip.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "anim/c.controller.json"));
}

TEST_F(AnimFormatTest, ControllerReadsEveryPart) {
    // The clip loops so that the state's "loop": false has something to override.
    Write("anim/pour.clip.json", R"({"length": 2, "loop": true})");
    Write("anim/jug.controller.json", R"({
        "parameters": [{"name": "Pour", "type": "trigger"},
                       {"name": "SpeedMultiplier", "type": "float", "default": 1},
                       {"name": "Full", "type": "bool", "default": true},
                       {"name": "Step", "type": "int", "default": 3}],
        "defaultState": "Idle",
        "states": [{"name": "Pour", "clip": "anim/pour.clip.json", "speed": 0.5,
                    "speedParameter": "SpeedMultiplier", "loop": false},
                   {"name": "Idle"}],
        "transitions": [{"from": "Idle", "to": "Pour", "duration": 0.25,
                         "conditions": [{"parameter": "Pour"}]},
                        {"from": "Any State", "to": "Idle",
                         "conditions": [{"parameter": "Full", "equals": false},
                                        {"parameter": "Step", "greater": 2}]}],
        "bindings": [{"parameter": "SpeedMultiplier", "path": "Water/", "blendShape": "Rise",
                      "scale": 100},
                     {"parameter": "SpeedMultiplier", "materialColor": "_Color",
                      "from": "#000000", "to": [1, 0.5, 0]}]})");
    auto c = AssetStore::Load<AnimatorController>("anim/jug.controller.json");
    ASSERT_NE(c, nullptr);
    // Idle is listed second on purpose of the check: index 1 can come from looking up the name,
    // while a fallback to the first state would give 0.
    EXPECT_EQ(c->defaultState, 1);
    EXPECT_EQ(c->parameters[1].defaultFloat, 1.0f);
    EXPECT_TRUE(c->parameters[2].defaultBool);
    EXPECT_EQ(c->parameters[3].defaultInt, 3);
    const AnimatorState& pour = c->states[0];
    EXPECT_NE(pour.clip, nullptr);
    EXPECT_FLOAT_EQ(pour.speed, 0.5f);
    // Parameters are referred to by index, and SpeedMultiplier is the second in the list.
    EXPECT_EQ(pour.speedParameter, 1);
    EXPECT_FALSE(pour.Loops());  // the state overrides the clip's loop flag
    ASSERT_EQ(c->transitions.size(), 2u);
    // A state holds indexes into the controller's transitions, not copies. The one from "Any
    // State" belongs to no single state and goes into a list of its own.
    EXPECT_EQ(c->states[1].transitions, std::vector<int>{0});
    EXPECT_EQ(c->anyStateTransitions, std::vector<int>{1});
    EXPECT_FLOAT_EQ(c->transitions[0].duration, 0.25f);
    // The keys of a condition choose its mode: "equals": false becomes IfNot, and "greater"
    // becomes Greater.
    EXPECT_EQ(c->transitions[1].conditions[0].mode, ConditionMode::IfNot);
    EXPECT_EQ(c->transitions[1].conditions[1].mode, ConditionMode::Greater);
    // The slash at the end of "Water/" is dropped on reading.
    EXPECT_EQ(c->bindings[0].path, "Water");
    EXPECT_FLOAT_EQ(c->bindings[0].scale, 100.0f);
    // The target follows from which key is present, here materialColor. Its colours may be given
    // as a hex string or as an array of numbers.
    EXPECT_EQ(c->bindings[1].target, BindingTarget::MaterialColor);
    EXPECT_EQ(c->bindings[1].to, Color(1, 0.5f, 0));
}
