// Every press on the start window is felt: a short pulse through the haptics driver, the info
// button's too, and none once the vibration switch is off.
#include <functional>
#include <string>

#include "tests/support/AndroidVibrator.h"
#include "tests/game/ui/ScreensFixture.h"

namespace knead::testing {
namespace {

class TouchVibrationTest : public ScreensFixture {
protected:
    int Pulses() const { return vibrator.Pulses(); }

    AndroidVibrator vibrator;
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
