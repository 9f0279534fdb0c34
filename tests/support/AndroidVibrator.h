// An API 29 phone with a vibrator and amplitude control, scripted on a recording Java bridge
// and handed to the haptics driver, and the one-shot pulses that reached it.
#pragma once

#include "engine/testing/RecordingJavaBridge.h"
#include "game/services/VibrationTool.h"

namespace knead::testing {

class AndroidVibrator {
public:
    AndroidVibrator() {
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
        VibrationTool::Reset();
        VibrationTool::SetBridge(&java);
        VibrationTool::SetAndroid(true);
    }
    ~AndroidVibrator() { VibrationTool::Reset(); }
    AndroidVibrator(const AndroidVibrator&) = delete;
    AndroidVibrator& operator=(const AndroidVibrator&) = delete;

    int Pulses() const {
        int n = 0;
        for (const auto& call : java.Calls())
            if (call.member == "createOneShot") ++n;
        return n;
    }

    RecordingJavaBridge java;
};

}  // namespace knead::testing
