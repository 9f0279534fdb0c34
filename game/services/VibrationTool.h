// The haptics driver: renders pulses, patterns and predefined effects on the Android vibrator.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/app/JavaBridge.h"

namespace knead {

// A static driver that reaches the vibrator service only through the Java bridge set at start-up.
// It picks the richest Android call the device's API level allows and never reports failure to
// its callers: requests that cannot be played end with a diagnostic line (off by default).
// Java exceptions while learning the device pass to the caller, and the next request retries.
class VibrationTool {
public:
    enum class logLevel { Disabled = 0, Info = 1, Warning = 2 };

    // Android's predefined effect ids, read from the device on API level 29 and up.
    class PredefinedEffect {
    public:
        static int EFFECT_CLICK;
        static int EFFECT_DOUBLE_CLICK;
        static int EFFECT_HEAVY_CLICK;
        static int EFFECT_TICK;
    };

    // The host activity class whose static "currentActivity" names the running activity.
    static constexpr const char* hostActivityClass = "com/knead/game/KneadActivity";

    static logLevel LogLevel;

    // Start-up wiring. Setting a bridge releases what was learned through the previous one.
    static void SetBridge(JavaBridge* bridge);
    static void SetAndroid(bool isAndroid);
    // The after-load hook: initialises once; a Java exception is logged as the engine would log
    // a failing load hook, and the first request tries again.
    static void InitializeOnLoad();
    // Releases the held Java handles and restores every class default, detaching the bridge.
    static void Reset();

    static void Vibrate(std::int64_t milliseconds, int amplitude, bool cancel);
    // `amplitudes` may be null; when kept, its entries are clamped in place.
    static void Vibrate(const std::vector<std::int64_t>& pattern, std::vector<int>* amplitudes,
                        int repeat, bool cancel);
    static void VibratePredefined(int effectId, bool cancel);
    static void Cancel();

    static bool HasVibrator();
    static bool HasAmplitudeControl();
    static int GetApiLevel() { return ApiLevel; }
    static int GetDefaultAmplitude() { return defaultAmplitude; }

    // "10, 20,x" -> {10, 20, 0}; no text gives an empty pattern.
    static std::vector<std::int64_t> ParsePattern(std::optional<std::string_view> pattern);

private:
    static void Initialize();
    static bool IsEffectsSupported() { return ApiLevel > 25; }
    static bool IsPredefinedEffectsSupported() { return ApiLevel > 28; }
    static void ReleaseHandles();
    static void logAuto(std::optional<std::string_view> text, logLevel level);

    static JavaRef vibrator;
    static JavaRef vibrationEffectClass;
    static int defaultAmplitude;
    static int ApiLevel;
    static bool isInitialized;

    static JavaBridge* bridge;
    static bool isAndroid;
};

}  // namespace knead
