// A phone with a vibrator as the haptics driver discovers it (API 29, amplitude control), on a
// recording Java bridge, for tests that count the pulses the game asks for.
//
//   RecordingJavaBridge java;
//   test::VibratingPhone phone(java);
//   ...;  phone.OneShots(33)  // pulses of 33 ms asked for so far
//
// Header only: tests/support is compiled into every test executable.
#pragma once

#include <cstdint>
#include <string>

#include "engine/testing/RecordingJavaBridge.h"
#include "game/services/VibrationTool.h"

namespace knead::test {

class VibratingPhone {
public:
    explicit VibratingPhone(RecordingJavaBridge& java) : java_(java) {
        using Result = RecordingJavaBridge::Result;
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
        java.SetResult(effect, "createOneShot", "(JI)Landroid/os/VibrationEffect;", Result::NewObject(effect));
        java.SetResult(effect, "createWaveform", "([JI)Landroid/os/VibrationEffect;", Result::NewObject(effect));
        VibrationTool::Reset();
        VibrationTool::SetBridge(&java);
        VibrationTool::SetAndroid(true);
    }
    ~VibratingPhone() { VibrationTool::Reset(); }
    VibratingPhone(const VibratingPhone&) = delete;
    VibratingPhone& operator=(const VibratingPhone&) = delete;

    // One-shot pulses asked for so far; of this length in ms, or of any length with 0.
    int OneShots(std::int64_t milliseconds = 0) const {
        int n = 0;
        for (const auto& call : java_.Calls())
            if (call.member == "createOneShot" &&
                (milliseconds == 0 || (!call.args.empty() && call.args[0] == std::to_string(milliseconds))))
                ++n;
        return n;
    }
    // Waveforms (the sawing pattern) asked for so far.
    int Waveforms() const {
        int n = 0;
        for (const auto& call : java_.Calls())
            if (call.member == "createWaveform") ++n;
        return n;
    }

private:
    RecordingJavaBridge& java_;
};

}  // namespace knead::test
