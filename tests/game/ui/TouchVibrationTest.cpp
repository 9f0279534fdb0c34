// Every press on the start window is felt: a short pulse through the haptics driver, the info
// button's too, and none once the vibration switch is off.
#include <functional>
#include <string>

#include "engine/testing/RecordingJavaBridge.h"
#include "game/services/VibrationTool.h"
#include "tests/game/ui/ScreensFixture.h"

namespace knead::testing {
namespace {

using Result = RecordingJavaBridge::Result;

// Runs the start window's presses against a recorded Java bridge and counts the one-shot effects
// the haptics driver asks for. SetUp() scripts the phone's answers before handing the bridge to
// VibrationTool, whose state is shared by the whole program and is therefore reset on both sides
// of a test. The tests compare Pulses() before and after a press, since the count never goes back.
class TouchVibrationTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        // An API 29 phone with a vibrator, as the haptics driver discovers it.
        const char* effect = "android/os/VibrationEffect";
        java.SetStaticInt("android/os/Build$VERSION", "SDK_INT", 29);
        java.AddObject("activity", VibrationTool::hostActivityClass);
        java.SetStaticObject(VibrationTool::hostActivityClass, "currentActivity", "activity");
        java.AddObject("vibrator", "android/os/SystemVibrator");
        java.SetResult("activity", "getSystemService", "(Ljava/lang/String;)Ljava/lang/Object;",
                       Result::Object("vibrator"));
        java.SetResult("vibrator", "hasVibrator", "()Z", Result::Boolean(true));
        java.SetResult("vibrator", "hasAmplitudeControl", "()Z", Result::Boolean(true));
        java.SetStaticInt(effect, "DEFAULT_AMPLITUDE", -1);
        for (const char* field : {"EFFECT_CLICK", "EFFECT_DOUBLE_CLICK", "EFFECT_TICK", "EFFECT_HEAVY_CLICK"})
            java.SetStaticInt(effect, field, 0);
        // Each request gets a new effect object, and the recorded call is what Pulses() looks for.
        java.SetResult(effect, "createOneShot", "(JI)Landroid/os/VibrationEffect;", Result::NewObject(effect));
        // Resetting comes first, so the bridge and the Android flag set next are not lost.
        VibrationTool::Reset();
        VibrationTool::SetBridge(&java);
        VibrationTool::SetAndroid(true);
    }
    void TearDown() override {
        // Done while java still exists, because VibrationTool was given its address.
        VibrationTool::Reset();
        ScreensFixture::TearDown();
    }
    // Counts every createOneShot call recorded so far, not just those since the last press.
    int Pulses() const {
        int n = 0;
        for (const auto& call : java.Calls())
            if (call.member == "createOneShot") ++n;
        return n;
    }

    RecordingJavaBridge java;
};

TEST_F(TouchVibrationTest, EveryStartWindowPressPulsesOnceWhileTheSwitchIsOn) {
    Build();
    const struct {
        const char* name;
        std::function<Button*(UI_StartWindow&)> button;
    } presses[] = {
        {"settings", [](UI_StartWindow& w) { return w.settingsButton.Get(); }},
        {"info", [](UI_StartWindow& w) { return w.infoButton.Get(); }},
        {"sound", [](UI_StartWindow& w) { return w.soundButton->button.Get(); }},
        {"start", [](UI_StartWindow& w) { return w.startButton.Get(); }},
    };
    // The presses share one scene, so order matters: settings opens the panel that holds the sound
    // switch, and start comes last because it closes the window. The sound press turns sound off,
    // yet start must still pulse.
    for (const auto& p : presses) {
        SCOPED_TRACE(p.name);
        int before = Pulses();
        ASSERT_TRUE(p.button(*start)->Click());
        EXPECT_EQ(Pulses(), before + 1);
    }
}

TEST_F(TouchVibrationTest, TheVibrationSwitchTurnsThePulsesOffFromItsOwnPress) {
    Build();
    start->settingsButton->Click();
    // Taken after the settings press, which pulses while the switch is still on.
    int before = Pulses();
    start->vibrationButton->button->Click();
    start->closeSettingsButton->Click();
    // An unchanged count means that the new setting already applies to the press that made it, as
    // well as to the close button after it.
    EXPECT_EQ(Pulses(), before);
}

}  // namespace
}  // namespace knead::testing
