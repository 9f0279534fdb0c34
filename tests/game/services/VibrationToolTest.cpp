// Tests of the haptics driver on a recording Java bridge scripted as an Android device.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/testing/RecordingJavaBridge.h"
#include "game/services/VibrationTool.h"

namespace knead {
namespace {

using VT = VibrationTool;
using Result = RecordingJavaBridge::Result;

// Drives VibrationTool against a recorded Java side and checks which calls it makes, what it logs
// and which references it holds. A Device describes a phone, Script turns it into bridge answers,
// and Start also runs discovery and discards its calls. Actions and Lines then reduce the
// recording and the captured log to lists that can be compared with a table row. The driver is
// static, so SetUp and TearDown reset it, and table loops over devices call Fresh so that one
// row's discovery does not serve the next.
constexpr const char* kVersion = "android/os/Build$VERSION";
constexpr const char* kEffect = "android/os/VibrationEffect";

// The defaults describe a phone on which every request can play; a test changes just the fields it
// is about. The default amplitude of -1 lies outside the driver's range and is raised to 1 by
// discovery.
struct Device {
    int api = 29;
    bool activity = true;
    bool service = true;
    bool vibrator = true;
    bool amplitudeControl = true;
    int defaultAmplitude = -1;
};

// Holds the two parts of a captured log line that the tests compare, so whole lists can be checked
// with one EXPECT_EQ.
struct Line {
    LogLevel level;
    std::string text;
    bool operator==(const Line&) const = default;
};

// GoogleTest finds this operator through the type's namespace and prints readable lines when a
// comparison fails, rather than raw bytes.
std::ostream& operator<<(std::ostream& out, const Line& line) {
    return out << LogLevelName(line.level) << " \"" << line.text << "\"";
}

Line Info(std::string text) {
    return {LogLevel::Info, std::move(text)};
}
Line Warn(std::string text) {
    return {LogLevel::Warning, std::move(text)};
}

class VibrationToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        VT::Reset();
        VT::SetBridge(java.get());
        VT::SetAndroid(true);
    }

    void TearDown() override {
        // Reset has to come before the counts, because the driver keeps global references for as
        // long as it knows the device.
        VT::Reset();
        ExpectAllReleased();
    }

    void ExpectAllReleased() {
        EXPECT_EQ(java->LiveLocalRefs(), 0) << "a local reference was not released";
        EXPECT_EQ(java->LiveGlobalRefs(), 0) << "the held handles were not released";
        EXPECT_EQ(java->Misuse(), std::vector<std::string>{});
    }

    // A new, empty Java side for the next case; the driver forgets the previous device.
    void Fresh() {
        // The old bridge must still be alive when the driver releases its handles, so it is
        // detached and checked before the assignment below destroys it.
        VT::SetBridge(nullptr);
        ExpectAllReleased();
        java = std::make_unique<RecordingJavaBridge>();
        VT::SetBridge(java.get());
    }

    // Scripts the Java side of a device. Below API 26 the effect class does not exist there.
    void Script(const Device& d) {
        java->SetStaticInt(kVersion, "SDK_INT", d.api);
        java->AddObject("activity", VT::hostActivityClass);
        // A missing activity or service is not an error to the driver: such a device is reported
        // as one without a vibrator.
        java->SetStaticObject(VT::hostActivityClass, "currentActivity",
                              d.activity ? "activity" : "");
        java->AddObject("vibrator", "android/os/SystemVibrator");
        java->SetResult("activity", "getSystemService", "(Ljava/lang/String;)Ljava/lang/Object;",
                        Result::Object(d.service ? "vibrator" : ""));
        java->SetResult("vibrator", "hasVibrator", "()Z", Result::Boolean(d.vibrator));
        java->SetResult("vibrator", "hasAmplitudeControl", "()Z",
                        Result::Boolean(d.amplitudeControl));
        if (d.api < 26) return;
        java->SetStaticInt(kEffect, "DEFAULT_AMPLITUDE", d.defaultAmplitude);
        // Levels 26 to 28 have the effect class but not these constants. The four values differ,
        // so a constant stored in the wrong field is noticed.
        if (d.api >= 29) {
            java->SetStaticInt(kEffect, "EFFECT_CLICK", 0);
            java->SetStaticInt(kEffect, "EFFECT_DOUBLE_CLICK", 1);
            java->SetStaticInt(kEffect, "EFFECT_TICK", 2);
            java->SetStaticInt(kEffect, "EFFECT_HEAVY_CLICK", 5);
        }
        // Each signature is scripted for both creators, including pairs that Android does not
        // have. This keeps the script short; CallsUseAndroidsSignatures checks which pairs the
        // driver really uses.
        for (const char* sig :
             {"(JI)Landroid/os/VibrationEffect;", "([JI)Landroid/os/VibrationEffect;",
              "([J[II)Landroid/os/VibrationEffect;"}) {
            java->SetResult(kEffect, "createWaveform", sig, Result::NewObject(kEffect));
            java->SetResult(kEffect, "createOneShot", sig, Result::NewObject(kEffect));
        }
        if (d.api >= 29) {
            java->SetResult(kEffect, "createPredefined", "(I)Landroid/os/VibrationEffect;",
                            Result::NewObject(kEffect));
        }
    }

    // Scripts the device, runs discovery, and forgets its calls and lines.
    void Start(const Device& d) {
        Script(d);
        // Discovery runs here, before a test opens its LogCapture, so the line "Vibration
        // component initialized" is missing from the expected lines of tests that use Start.
        VT::InitializeOnLoad();
        // Only the record of calls is dropped; the scripted answers and the driver's handles stay
        // in use.
        java->ClearCalls();
    }

    // Calls that act on the device: everything but the capability queries.
    std::vector<std::string> Actions() const {
        std::vector<std::string> out;
        for (const auto& call : java->Calls()) {
            // The capability queries are left out so that the expected lists do not depend on how
            // often the driver asks.
            if (call.member == "hasVibrator" || call.member == "hasAmplitudeControl") continue;
            out.push_back(call.Text());
        }
        return out;
    }

    static std::vector<Line> Lines(const LogCapture& log) {
        std::vector<Line> out;
        for (const LogLine& l : log.Lines()) out.push_back({l.level, l.text});
        return out;
    }

    std::unique_ptr<RecordingJavaBridge> java = std::make_unique<RecordingJavaBridge>();
};

using Strings = std::vector<std::string>;

TEST_F(VibrationToolTest, ClassDefaultsBeforeInitialisation) {
    // The bridge is attached but not scripted, and no request has been made, so these are the
    // values Reset leaves behind. The getters and Cancel do not start discovery, as the empty call
    // list at the end shows.
    EXPECT_EQ(VT::GetApiLevel(), 1);
    EXPECT_EQ(VT::GetDefaultAmplitude(), 255);
    EXPECT_EQ(VT::LogLevel, VT::logLevel::Disabled);
    EXPECT_FALSE(VT::HasVibrator());
    EXPECT_FALSE(VT::HasAmplitudeControl());
    VT::Cancel();
    EXPECT_TRUE(java->Calls().empty());
}

// One call of Vibrate with a duration of 33: the device and arguments, then the Java calls and log
// lines expected from it, both in order.
struct OneShotCase {
    int api;
    bool amplitudeControl;
    int amplitude;
    bool cancel;
    Strings actions;
    std::vector<Line> lines;  // at LogLevel Warning
};

// Below API 26 the amplitude is not passed on, and the log shows it as given. From 26 a negative
// value becomes 255, 0 becomes the device default and 300 is cut to 255. Without amplitude control
// the effect gets 255 in each row; the rows asking for 0 and 254 also warn, while -5 and 300 do
// not. The warning quotes the requested amplitude, the info line the one used.
TEST_F(VibrationToolTest, OneShotPicksTheCallAndAmplitude) {
    const std::string effect = "vibrate(VibrationEffect#1)";
    const std::string noControl = "Device doesn't have Amplitude Control, but Amplitude was set";
    // clang-format off
    const OneShotCase cases[] = {
        {25, true, -1, false, {"vibrate(33)"}, {Info("Vibrate (33, -1, False): Legacy called")}},
        {25, true, 300, false, {"vibrate(33)"}, {Info("Vibrate (33, 300, False): Legacy called")}},
        {26, true, -1, false, {"createOneShot(33, 255)", effect},
            {Info("Vibrate (33, 255, False): Effect called")}},
        {26, true, -5, false, {"createOneShot(33, 255)", effect},
            {Info("Vibrate (33, 255, False): Effect called")}},
        {26, true, 0, false, {"createOneShot(33, 120)", effect},
            {Info("Vibrate (33, 120, False): Effect called")}},
        {26, true, 1, false, {"createOneShot(33, 1)", effect},
            {Info("Vibrate (33, 1, False): Effect called")}},
        {26, true, 254, false, {"createOneShot(33, 254)", effect},
            {Info("Vibrate (33, 254, False): Effect called")}},
        {26, true, 255, false, {"createOneShot(33, 255)", effect},
            {Info("Vibrate (33, 255, False): Effect called")}},
        {26, true, 300, false, {"createOneShot(33, 255)", effect},
            {Info("Vibrate (33, 255, False): Effect called")}},
        {26, false, 0, false, {"createOneShot(33, 255)", effect},
            {Warn("Vibrate (33, 0, False): " + noControl),
             Info("Vibrate (33, 255, False): Effect called")}},
        {26, false, 254, false, {"createOneShot(33, 255)", effect},
            {Warn("Vibrate (33, 254, False): " + noControl),
             Info("Vibrate (33, 255, False): Effect called")}},
        {26, false, -5, false, {"createOneShot(33, 255)", effect},
            {Info("Vibrate (33, 255, False): Effect called")}},
        {26, false, 300, false, {"createOneShot(33, 255)", effect},
            {Info("Vibrate (33, 255, False): Effect called")}},
        {28, true, -1, true, {"cancel()", "createOneShot(33, 255)", effect},
            {Info("Cancel (): Called"), Info("Vibrate (33, 255, True): Effect called")}},
        {25, true, -1, true, {"cancel()", "vibrate(33)"},
            {Info("Cancel (): Called"), Info("Vibrate (33, -1, True): Legacy called")}},
    };
    // clang-format on
    for (const OneShotCase& c : cases) {
        SCOPED_TRACE("api " + std::to_string(c.api) + ", control " +
                     std::to_string(c.amplitudeControl) + ", amplitude " +
                     std::to_string(c.amplitude));
        // A new bridge restarts the effect numbers at 1 and makes the driver read this row's API
        // level.
        Fresh();
        Device d;
        d.api = c.api;
        d.amplitudeControl = c.amplitudeControl;
        // 120 differs from both ends of the range, so a request for amplitude 0 shows whether the
        // device default was used.
        d.defaultAmplitude = 120;
        Start(d);
        // At this level the driver writes info lines as well as warnings, so the rows can list
        // both.
        VT::LogLevel = VT::logLevel::Warning;
        LogCapture log;
        VT::Vibrate(33, c.amplitude, c.cancel);
        EXPECT_EQ(Actions(), c.actions);
        EXPECT_EQ(Lines(log), c.lines);
        // Checked while the bridge is still attached: the effect object must be released by the
        // request itself, not only at Reset.
        EXPECT_EQ(java->LiveLocalRefs(), 0);
    }
}

// One call of the pattern overload. The amplitudes are optional because a caller may pass none,
// and they appear a second time because the driver writes into the caller's array.
struct PatternCase {
    const char* name;
    int api;
    bool amplitudeControl;
    std::vector<std::int64_t> pattern;
    std::optional<std::vector<int>> amplitudes;
    int repeat;
    bool cancel;
    Strings actions;
    std::vector<Line> lines;
    std::optional<std::vector<int>> amplitudesAfter;  // the caller's array afterwards
};

// The length check comes first: {100, 400} against three pattern entries is dropped with a warning
// and keeps its 400. Arrays of equal length are then clamped to 1 to 255 in the caller's memory,
// so {10, 300, 0} turns into {10, 255, 1}. This happens even where the amplitudes go unused, on
// API 25 or without amplitude control. Unlike in a one-shot, 0 becomes 1 here and not the device
// default.
TEST_F(VibrationToolTest, PatternPicksTheCallAndKeepsOrDropsAmplitudes) {
    const std::string effect = "vibrate(VibrationEffect#1)";
    const std::string mismatch =
        "Length of Amplitudes array is not equal to Pattern array. Amplitudes will be ignored.";
    const std::string noControl = "Device doesn't have Amplitude Control, but Amplitudes was set";
    using Amps = std::vector<int>;
    // clang-format off
    const PatternCase cases[] = {
        {"amplitudes clamped in place", 26, true, {0, 33, 33}, Amps{10, 300, 0}, -1, false,
            {"createWaveform([0, 33, 33], [10, 255, 1], -1)", effect},
            {Info("Vibrate ((0, 33, 33), (10, 255, 1), -1, False): Effect with amplitudes called")},
            Amps{10, 255, 1}},
        {"length mismatch", 26, true, {33, 33, 33}, Amps{100, 400}, -1, false,
            {"createWaveform([33, 33, 33], -1)", effect},
            {Warn("Vibrate ((33, 33, 33), (100, 400), -1, False): " + mismatch),
             Info("Vibrate ((33, 33, 33), (null), -1, False): Effect called")},
            Amps{100, 400}},
        {"no amplitude control", 29, false, {33, 33, 33}, Amps{0, 300, 5}, -1, false,
            {"createWaveform([33, 33, 33], -1)", effect},
            {Warn("Vibrate ((33, 33, 33), (1, 255, 5), -1, False): " + noControl),
             Info("Vibrate ((33, 33, 33), (null), -1, False): Effect called")},
            Amps{1, 255, 5}},
        {"no amplitudes", 26, true, {33, 33, 33}, std::nullopt, -1, false,
            {"createWaveform([33, 33, 33], -1)", effect},
            {Info("Vibrate ((33, 33, 33), (null), -1, False): Effect called")},
            std::nullopt},
        {"repeat and cancel", 28, true, {0, 50}, std::nullopt, 1, true,
            {"cancel()", "createWaveform([0, 50], 1)", effect},
            {Info("Cancel (): Called"), Info("Vibrate ((0, 50), (null), 1, True): Effect called")},
            std::nullopt},
        {"legacy ignores amplitudes", 25, true, {33, 33, 33}, Amps{0, 300, 5}, -1, false,
            {"vibrate([33, 33, 33], -1)"},
            {Info("Vibrate ((33, 33, 33), (1, 255, 5), -1, False): Legacy called")},
            Amps{1, 255, 5}},
        {"legacy length mismatch", 25, true, {33, 33, 33}, Amps{7}, -1, false,
            {"vibrate([33, 33, 33], -1)"},
            {Warn("Vibrate ((33, 33, 33), (7), -1, False): " + mismatch),
             Info("Vibrate ((33, 33, 33), (null), -1, False): Legacy called")},
            Amps{7}},
    };
    // clang-format on
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Device d;
        d.api = c.api;
        d.amplitudeControl = c.amplitudeControl;
        Start(d);
        VT::LogLevel = VT::logLevel::Warning;
        LogCapture log;
        // A copy, because the table is const and the driver may change the values.
        std::optional<std::vector<int>> amplitudes = c.amplitudes;
        // A null pointer stands for no amplitudes and is logged as (null), without a warning.
        VT::Vibrate(c.pattern, amplitudes ? &*amplitudes : nullptr, c.repeat, c.cancel);
        EXPECT_EQ(Actions(), c.actions);
        EXPECT_EQ(Lines(log), c.lines);
        EXPECT_EQ(amplitudes, c.amplitudesAfter);
    }
}

// The constants are filled by discovery from API 29 on, so they are checked only after Start. The
// second half repeats the request at 28, the last level without them.
TEST_F(VibrationToolTest, PredefinedEffectsNeedApi29) {
    Device d;
    d.api = 29;
    Start(d);
    EXPECT_EQ(VT::PredefinedEffect::EFFECT_CLICK, 0);
    EXPECT_EQ(VT::PredefinedEffect::EFFECT_DOUBLE_CLICK, 1);
    EXPECT_EQ(VT::PredefinedEffect::EFFECT_HEAVY_CLICK, 5);
    EXPECT_EQ(VT::PredefinedEffect::EFFECT_TICK, 2);
    VT::LogLevel = VT::logLevel::Warning;
    {
        // The block closes this capture before the second half opens its own.
        LogCapture log;
        VT::VibratePredefined(VT::PredefinedEffect::EFFECT_HEAVY_CLICK, true);
        EXPECT_EQ(Actions(),
                  (Strings{"cancel()", "createPredefined(5)", "vibrate(VibrationEffect#1)"}));
        EXPECT_EQ(Lines(log), (std::vector<Line>{Info("Cancel (): Called"),
                                                 Info("VibratePredefined (5): Predefined "
                                                      "effect called")}));
    }

    Fresh();
    // Reusing d changes only the level. The driver still had 5 for the heavy click from the first
    // half, so the 0 expected below also shows that Fresh clears the constants.
    d.api = 28;
    Start(d);
    EXPECT_EQ(VT::PredefinedEffect::EFFECT_HEAVY_CLICK, 0) << "not read below 29";
    VT::LogLevel = VT::logLevel::Warning;
    LogCapture log;
    // The literal 5 is needed because the constant is 0 on this level. Although cancel is true, a
    // vibration already running is left alone when the effect is unsupported.
    VT::VibratePredefined(5, true);
    EXPECT_EQ(Actions(), Strings{}) << "no vibration and, with the checks first, no cancel";
    EXPECT_EQ(Lines(log), (std::vector<Line>{Warn("VibratePredefined (5): Device doesn't "
                                                  "support Predefined Effects (Api Level >= "
                                                  "29)")}));
}

// The device is what Java would answer; android and bridge decide whether the driver asks it at
// all. The suffix is the reason that ends each of the three warnings.
struct UnplayableCase {
    const char* name;
    Device device;
    bool android;
    bool bridge;
    const char* suffix;
};

// Cancel is true in all three requests, yet neither a cancel call nor a "Cancel (): Called" line
// is expected, because the playability checks come first.
TEST_F(VibrationToolTest, RequestsThatCannotPlayEndWithAWarning) {
    Device noVibrator;
    noVibrator.vibrator = false;
    Device noService;
    noService.service = false;
    Device noActivity;
    noActivity.activity = false;
    const UnplayableCase cases[] = {
        {"not Android", Device{}, false, true, ": Not initialized"},
        {"no bridge", Device{}, true, false, ": Not initialized"},
        {"no vibrator", noVibrator, true, true, ": Device doesn't have Vibrator"},
        {"no vibrator service", noService, true, true, ": Device doesn't have Vibrator"},
        {"no activity", noActivity, true, true, ": Device doesn't have Vibrator"},
    };
    for (const UnplayableCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        if (!c.bridge) VT::SetBridge(nullptr);
        VT::SetAndroid(c.android);
        // Only Script is called, not Start, so discovery happens inside the first request and its
        // line falls into the capture. In the row without a bridge the device is scripted too,
        // which makes its empty call list meaningful.
        Script(c.device);
        VT::LogLevel = VT::logLevel::Warning;
        LogCapture log;
        // Both values lie outside 1 to 255 and the length matches the pattern, so clamping would
        // change them to 1 and 255 if it ran before the checks.
        std::vector<int> amplitudes = {0, 300};
        VT::Vibrate(33, -1, true);
        VT::Vibrate({0, 33}, &amplitudes, -1, true);
        VT::VibratePredefined(1, true);
        std::string s = c.suffix;
        std::vector<Line> expected = {Warn("Vibrate (33, -1, True)" + s),
                                      Warn("Vibrate ((0, 33), (0, 300), -1, True)" + s),
                                      Warn("VibratePredefined (1)" + s)};
        // Discovery counts as complete even when it finds no vibrator, activity or service, so its
        // line comes once, ahead of the three warnings.
        if (c.android && c.bridge)
            expected.insert(expected.begin(), Info("Vibration component initialized"));
        EXPECT_EQ(Lines(log), expected);
        EXPECT_EQ(amplitudes, (std::vector<int>{0, 300})) << "untouched before the checks";
        // Discovery itself makes Java calls in these rows, so only the calls that would act on the
        // vibrator are ruled out.
        if (c.android && c.bridge) {
            for (const char* action :
                 {"cancel", "vibrate", "createOneShot", "createWaveform", "createPredefined"}) {
                EXPECT_TRUE(java->CallsTo(action).empty()) << action;
            }
        } else {
            EXPECT_TRUE(java->Calls().empty()) << "nothing reached Java";
        }
        // Discovery never ran here, so the getters still return their starting values although the
        // script says API 29.
        if (!c.android || !c.bridge) {
            EXPECT_EQ(VT::GetApiLevel(), 1);
            EXPECT_EQ(VT::GetDefaultAmplitude(), 255);
        }
        VT::SetAndroid(true);
    }
}

TEST_F(VibrationToolTest, DiscoveryRunsOnceAndClampsTheDefaultAmplitude) {
    // Pairs of the value the device reports and the value the driver keeps, clamped to 1 to 255:
    // -1 and 0 become 1, 300 becomes 255, and 120 stays.
    const std::pair<int, int> cases[] = {{-1, 1}, {0, 1}, {120, 120}, {255, 255}, {300, 255}};
    for (auto [deviceValue, expected] : cases) {
        SCOPED_TRACE(deviceValue);
        Fresh();
        Device d;
        d.api = 26;
        d.defaultAmplitude = deviceValue;
        Script(d);
        // The first request runs discovery and the second reuses the result; the counts of 1 below
        // hold only if nothing is looked up again.
        VT::Vibrate(33, -1, false);
        VT::Vibrate(33, -1, false);
        EXPECT_EQ(VT::GetApiLevel(), 26);
        EXPECT_EQ(VT::GetDefaultAmplitude(), expected);
        EXPECT_EQ(java->CallsTo("SDK_INT").size(), 1u);
        EXPECT_EQ(java->CallsTo("getSystemService").size(), 1u);
        // These handles are meant to be alive at this point; the driver gives them up when Fresh
        // or TearDown detaches it.
        EXPECT_EQ(java->LiveGlobalRefs(), 2) << "the vibrator and the effect class";
    }

    Fresh();
    // Below 26 there is no effect class to hold and no default amplitude to read, so the starting
    // value of 255 remains.
    Device old;
    old.api = 25;
    Script(old);
    VT::Vibrate(33, -1, false);
    EXPECT_EQ(VT::GetDefaultAmplitude(), 255);
    EXPECT_EQ(java->CallsTo("DEFAULT_AMPLITUDE").size(), 0u);
    EXPECT_EQ(java->LiveGlobalRefs(), 1) << "only the vibrator";
}

TEST_F(VibrationToolTest, CallsUseAndroidsSignatures) {
    // Play every kind of request at both ends of the API range and check each Java member
    // that was touched against the platform's declarations.
    const std::set<std::string> android = {
        "getSystemService (Ljava/lang/String;)Ljava/lang/Object;",
        "currentActivity Landroid/app/Activity;",
        "SDK_INT I",
        "DEFAULT_AMPLITUDE I",
        "EFFECT_CLICK I",
        "EFFECT_DOUBLE_CLICK I",
        "EFFECT_HEAVY_CLICK I",
        "EFFECT_TICK I",
        "hasVibrator ()Z",
        "hasAmplitudeControl ()Z",
        "cancel ()V",
        "vibrate (J)V",
        "vibrate ([JI)V",
        "vibrate (Landroid/os/VibrationEffect;)V",
        "createOneShot (JI)Landroid/os/VibrationEffect;",
        "createWaveform ([JI)Landroid/os/VibrationEffect;",
        "createWaveform ([J[II)Landroid/os/VibrationEffect;",
        "createPredefined (I)Landroid/os/VibrationEffect;",
    };
    // Collected over both API levels and compared as whole sets: a wrong signature fails, and so
    // does a listed member that was never touched.
    std::set<std::string> used;
    std::set<std::string> classes;
    // Level 25 brings out the two legacy vibrate signatures, level 29 the effect creators, the
    // constants and the vibrate call that takes an effect.
    for (int api : {25, 29}) {
        Fresh();
        Device d;
        d.api = api;
        Script(d);
        std::vector<int> amplitudes = {100, 200};
        // The four requests reach different overloads on 29: a one-shot, a waveform with
        // amplitudes, one without, and a predefined effect. The amplitude array has as many
        // entries as the pattern, since a mismatch would drop it and leave the three-argument
        // waveform unused.
        VT::Vibrate(33, 100, true);
        VT::Vibrate({0, 33}, &amplitudes, -1, false);
        VT::Vibrate({0, 33}, nullptr, -1, false);
        VT::VibratePredefined(VT::PredefinedEffect::EFFECT_CLICK, false);
        EXPECT_EQ(java->CallsTo("getSystemService").at(0).args, Strings{"\"vibrator\""});
        for (const auto& call : java->Calls()) {
            // A class lookup carries its class name as the receiver, so it goes into a set of its
            // own. Only three classes are looked up by name; the activity and the vibrator are
            // reached as objects.
            if (call.kind == RecordingJavaBridge::Call::Kind::FindClass) {
                classes.insert(call.receiver);
            } else {
                used.insert(call.member + " " + call.signature);
            }
        }
    }
    EXPECT_EQ(used, android);
    EXPECT_EQ(classes, (std::set<std::string>{kVersion, kEffect, VT::hostActivityClass}));
}

// Names one point of discovery at which the bridge is told to throw.
struct ThrowingStep {
    const char* receiver;
    const char* member;
};

// Whichever step fails, discovery must end as if it had not begun: no references, no log line and
// no request to the vibrator. The next request then starts it over on the same bridge.
TEST_F(VibrationToolTest, JavaExceptionInDiscoveryReachesTheCallerAndIsRetried) {
    const ThrowingStep steps[] = {
        {kVersion, ""},
        {kVersion, "SDK_INT"},
        {VT::hostActivityClass, ""},
        {VT::hostActivityClass, "currentActivity"},
        {"activity", "getSystemService"},
        {kEffect, ""},
        {kEffect, "DEFAULT_AMPLITUDE"},
        {kEffect, "EFFECT_TICK"},
    };
    for (const ThrowingStep& step : steps) {
        SCOPED_TRACE(std::string(step.receiver) + "." + step.member);
        Fresh();
        Script(Device{});
        // The count of 1 makes only the first attempt fail, so the second request can succeed
        // without scripting the device again.
        java->ThrowOn(step.receiver, step.member,
                      JavaException("java.lang.SecurityException", "denied"), 1);
        VT::LogLevel = VT::logLevel::Info;
        LogCapture log;
        // The try block is used instead of EXPECT_THROW so that the exception's message can be
        // checked. ADD_FAILURE records a missing exception without ending the test, so the checks
        // that follow still run.
        try {
            VT::Vibrate(33, -1, false);
            ADD_FAILURE() << "no exception";
        } catch (const JavaException& e) {
            EXPECT_EQ(e.Message(), "denied");
        }
        EXPECT_EQ(java->LiveLocalRefs(), 0);
        EXPECT_EQ(java->LiveGlobalRefs(), 0) << "a half-done discovery keeps nothing";
        EXPECT_EQ(Lines(log), std::vector<Line>{});
        EXPECT_TRUE(java->CallsTo("createOneShot").empty());

        // The initialization line comes only now, because the first attempt never completed.
        VT::Vibrate(33, -1, false);
        EXPECT_EQ(java->CallsTo("createOneShot").size(), 1u);
        EXPECT_EQ(Lines(log), (std::vector<Line>{Info("Vibration component initialized"),
                                                 Info("Vibrate (33, 255, False): Effect "
                                                      "called")}));
    }
}

// The load hook has no caller that could handle the exception, so it logs it and returns, whereas
// a request passes it on.
TEST_F(VibrationToolTest, LoadHookLogsAJavaExceptionAndLeavesTheRetryToRequests) {
    Script(Device{});
    java->ThrowOn("activity", "getSystemService", JavaException("java.lang.Error", "early"), 1);
    {
        LogCapture log;
        EXPECT_NO_THROW(VT::InitializeOnLoad());
        // LogLevel is still Disabled after Reset, so this error line does not depend on that
        // setting.
        EXPECT_TRUE(log.Contains(LogLevel::Error, "java.lang.Error: early"));
    }
    VT::Vibrate(33, -1, false);
    // One lookup is the hook's failed attempt, the other the retry made by the request.
    EXPECT_EQ(java->CallsTo("getSystemService").size(), 2u);
    EXPECT_EQ(java->CallsTo("createOneShot").size(), 1u);
}

TEST_F(VibrationToolTest, LogLevelChoosesWhichLinesAreWritten) {
    // One request that writes every kind of line: a warning and three info lines.
    const std::vector<Line> all = {
        Info("Vibration component initialized"),
        Info("Cancel (): Called"),
        Warn("Vibrate (33, 0, True): Device doesn't have Amplitude Control, but Amplitude was "
             "set"),
        Info("Vibrate (33, 255, True): Effect called"),
    };
    // The levels widen from Disabled through Info to Warning: Info leaves the warning out, and
    // Warning writes both kinds. This is the reverse of a usual severity threshold, where choosing
    // warnings would hide the info lines.
    const std::pair<VT::logLevel, std::vector<Line>> cases[] = {
        {VT::logLevel::Disabled, {}},
        {VT::logLevel::Info, {all[0], all[1], all[3]}},
        {VT::logLevel::Warning, all},
    };
    for (const auto& [level, expected] : cases) {
        SCOPED_TRACE(static_cast<int>(level));
        Fresh();
        Device d;
        d.api = 26;
        d.amplitudeControl = false;
        Script(d);
        // Set before the first request, because discovery runs inside it and its line is subject
        // to the level too.
        VT::LogLevel = level;
        LogCapture log;
        VT::Vibrate(33, 0, true);
        EXPECT_EQ(Lines(log), expected);
    }
}

// An absent text and an empty one are different inputs: the first gives an empty pattern, the
// second a single 0.
struct ParseCase {
    std::optional<std::string_view> text;
    std::vector<std::int64_t> pattern;
};

TEST(VibrationToolParsePattern, ReadsCommaSeparatedMilliseconds) {
    // The text is split at commas, and each entry is trimmed and read as a signed decimal number.
    // An entry that is negative, malformed or beyond 32 bits becomes 0 instead of being dropped,
    // so later entries keep their place: " 10,x,-5 ,20" gives 10, 0, 0, 20. Position matters
    // because Android reads a pattern as alternating pauses and vibrations. 2147483647 is still
    // accepted and 2147483648 gives 0, although the elements are 64 bits wide.
    const ParseCase cases[] = {
        {" 10,x,-5 ,20", {10, 0, 0, 20}},
        {std::nullopt, {}},
        {"", {0}},
        {"   ", {0}},
        {"7", {7}},
        {"1,,2", {1, 0, 2}},
        {"10,", {10, 0}},
        {"\t4 ,\n5 ", {4, 5}},
        {"+5, 2147483647, 2147483648, -2147483649", {5, 2147483647, 0, 0}},
        {"3.5, 0x10, 1e3, 1 2, --1, +-1", {0, 0, 0, 0, 0, 0}},
        {"007, -0", {7, 0}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text ? std::string(*c.text) : "null");
        EXPECT_EQ(VibrationTool::ParsePattern(c.text), c.pattern);
    }
}

}  // namespace
}  // namespace knead
