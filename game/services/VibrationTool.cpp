// The haptics driver's requests, its one-time device discovery and its diagnostic lines.
#include "game/services/VibrationTool.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/base/Log.h"
#include "engine/app/Platform.h"

namespace knead {

namespace {

// Turns vibration requests into calls on Android's vibrator service and writes diagnostic lines
// about them. Each vibrate request first runs the one-time discovery, which reads the API level
// and keeps global references to the service and, where supported, the effect class. It then asks
// whether there is a vibrator, optionally cancels what is playing, and picks the effect call or
// the older plain call by API level. All of it works on static state tied to the current bridge,
// so changing the bridge discards that state and makes the next request discover again.
constexpr const char* kVersionClass = "android/os/Build$VERSION";
constexpr const char* kEffectClass = "android/os/VibrationEffect";
constexpr const char* kActivitySig = "Landroid/app/Activity;";
constexpr const char* kGetSystemServiceSig = "(Ljava/lang/String;)Ljava/lang/Object;";
constexpr const char* kVibrateEffectSig = "(Landroid/os/VibrationEffect;)V";
constexpr const char* kOneShotSig = "(JI)Landroid/os/VibrationEffect;";
constexpr const char* kWaveformSig = "([JI)Landroid/os/VibrationEffect;";
constexpr const char* kWaveformAmplitudesSig = "([J[II)Landroid/os/VibrationEffect;";
constexpr const char* kPredefinedSig = "(I)Landroid/os/VibrationEffect;";

using Level = VibrationTool::logLevel;

// Whether a line of this level would be written at the current LogLevel; request lines are
// only formatted when they will be, so quiet requests cost no text.
bool Writes(Level line) {
    // Warning is the more talkative setting: it lets both kinds of line through, while Info lets
    // only Info lines through and Disabled neither.
    Level current = VibrationTool::LogLevel;
    if (line == Level::Warning) return current == Level::Warning;
    return current == Level::Info || current == Level::Warning;
}

const char* Bool(bool value) {
    return value ? "True" : "False";
}

// Puts the separator before every entry but the first, so {33, 40} gives "33, 40" and an empty
// list gives an empty string.
template <class T>
std::string Join(const std::vector<T>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out += ", ";
        out += std::to_string(values[i]);
    }
    return out;
}

// Returns a view into the caller's text, so the result is valid only as long as that text. Blank
// text leaves early, because there would be no first character to cut from.
std::string_view Trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

// A 32-bit decimal with an optional sign; anything else, and any negative value, reads as 0.
std::int64_t PatternEntry(std::string_view piece) {
    // std::from_chars accepts a minus sign but no plus, so the plus is stripped by hand. The
    // second check keeps "+-5" from then being read as -5.
    if (!piece.empty() && piece[0] == '+') {
        piece.remove_prefix(1);
        if (!piece.empty() && piece[0] == '-') return 0;
    }
    std::int32_t value = 0;
    const char* end = piece.data() + piece.size();
    auto [ptr, ec] = std::from_chars(piece.data(), end, value);
    // The whole piece has to be consumed: "12a" stops short of the end and gives 0, and
    // "2147483648" overflows 32 bits and gives 0 as well.
    if (piece.empty() || ec != std::errc() || ptr != end) return 0;
    return std::max<std::int32_t>(value, 0);
}

}  // namespace

VibrationTool::logLevel VibrationTool::LogLevel = VibrationTool::logLevel::Disabled;

int VibrationTool::PredefinedEffect::EFFECT_CLICK = 0;
int VibrationTool::PredefinedEffect::EFFECT_DOUBLE_CLICK = 0;
int VibrationTool::PredefinedEffect::EFFECT_HEAVY_CLICK = 0;
int VibrationTool::PredefinedEffect::EFFECT_TICK = 0;

// Both handles are global references owned by this class. They have to be released through the
// bridge that made them, which ReleaseHandles does.
JavaRef VibrationTool::vibrator;
JavaRef VibrationTool::vibrationEffectClass;
int VibrationTool::defaultAmplitude = 255;
// Until discovery has read the real level, 1 keeps both effect checks false.
int VibrationTool::ApiLevel = 1;
bool VibrationTool::isInitialized = false;
// Borrowed: nothing here deletes the bridge, so it must outlive its use or be replaced through
// SetBridge first.
JavaBridge* VibrationTool::bridge = nullptr;
bool VibrationTool::isAndroid = IsAndroidPlatform();

// The old handles go first, while `bridge` still points to the object that created them. Clearing
// isInitialized makes the next request learn the device again through the new bridge; LogLevel and
// isAndroid are left as they are.
void VibrationTool::SetBridge(JavaBridge* newBridge) {
    ReleaseHandles();
    defaultAmplitude = 255;
    ApiLevel = 1;
    isInitialized = false;
    PredefinedEffect::EFFECT_CLICK = 0;
    PredefinedEffect::EFFECT_DOUBLE_CLICK = 0;
    PredefinedEffect::EFFECT_HEAVY_CLICK = 0;
    PredefinedEffect::EFFECT_TICK = 0;
    bridge = newBridge;
}

void VibrationTool::SetAndroid(bool android) {
    isAndroid = android;
}

void VibrationTool::Reset() {
    SetBridge(nullptr);
    LogLevel = logLevel::Disabled;
    isAndroid = IsAndroidPlatform();
}

// Without a bridge the handles are just cleared. Emptying them afterwards also makes a second call
// harmless and lets HasVibrator answer false.
void VibrationTool::ReleaseHandles() {
    if (bridge) {
        bridge->DeleteGlobalRef(vibrator);
        bridge->DeleteGlobalRef(vibrationEffectClass);
    }
    vibrator = {};
    vibrationEffectClass = {};
}

// Only Java exceptions are caught here; isInitialized is still false after one, which is what
// allows the later retry.
void VibrationTool::InitializeOnLoad() {
    try {
        Initialize();
    } catch (const JavaException& e) {
        Log::Error(std::string("VibrationTool initialisation failed: ") + e.what());
    }
}

// Runs at the start of every vibrate request and returns at once when discovery is done or there
// is no Android host or bridge. The API level is read first because the later steps depend on it.
// The inner blocks release each local reference as soon as it has been used.
void VibrationTool::Initialize() {
    // There is no console build, so the engine's own handheld rumble has no part here.
    if (isInitialized || !isAndroid || !bridge) return;
    JavaBridge& java = *bridge;
    try {
        {
            JavaLocalRef version(java, java.FindClass(kVersionClass));
            ApiLevel = java.GetStaticIntField(version.Get(), "SDK_INT");
        }
        JavaLocalRef activity;
        {
            JavaLocalRef host(java, java.FindClass(hostActivityClass));
            activity = JavaLocalRef(
                java, java.GetStaticObjectField(host.Get(), "currentActivity", kActivitySig));
        }
        // With no running activity the vibrator handle stays empty but discovery still completes,
        // so later requests end at the HasVibrator check.
        if (activity) {
            {
                JavaLocalRef service(java, java.CallObjectMethod(activity.Get(), "getSystemService",
                                                                 kGetSystemServiceSig,
                                                                 {JavaArg::String("vibrator")}));
                // The local reference ends with this block, while the service is needed by later
                // requests, hence the global one.
                vibrator = java.NewGlobalRef(service.Get());
            }
            activity.Reset();
            if (IsEffectsSupported()) {
                JavaLocalRef effectClass(java, java.FindClass(kEffectClass));
                vibrationEffectClass = java.NewGlobalRef(effectClass.Get());
                defaultAmplitude = std::clamp(
                    java.GetStaticIntField(vibrationEffectClass, "DEFAULT_AMPLITUDE"), 1, 255);
            }
            // Level 29 and up also passes the effects check above, so the effect class is already
            // held when the ids are read from it.
            if (IsPredefinedEffectsSupported()) {
                JavaRef cls = vibrationEffectClass;
                PredefinedEffect::EFFECT_CLICK = java.GetStaticIntField(cls, "EFFECT_CLICK");
                PredefinedEffect::EFFECT_DOUBLE_CLICK =
                    java.GetStaticIntField(cls, "EFFECT_DOUBLE_CLICK");
                PredefinedEffect::EFFECT_HEAVY_CLICK =
                    java.GetStaticIntField(cls, "EFFECT_HEAVY_CLICK");
                PredefinedEffect::EFFECT_TICK = java.GetStaticIntField(cls, "EFFECT_TICK");
            }
        }
    } catch (...) {
        // Keep nothing from a half-run discovery: the next request starts it again from scratch.
        ReleaseHandles();
        throw;
    }
    logAuto("Vibration component initialized", logLevel::Info);
    // Set last, so an exception anywhere above leaves the driver uninitialized.
    isInitialized = true;
}

// Plays one pulse. From API level 26 it goes through a one-shot effect with an amplitude; below
// that the older call takes only the duration, and the amplitude is ignored.
void VibrationTool::Vibrate(std::int64_t milliseconds, int amplitude, bool cancel) {
    Initialize();
    // Captures by reference, so a line shows the amplitude as it stands when written: a request
    // for -1 is reported as 255 once the effect has been called.
    auto report = [&](const char* suffix, logLevel level) {
        if (!Writes(level)) return;
        logAuto("Vibrate (" + std::to_string(milliseconds) + ", " + std::to_string(amplitude) +
                    ", " + Bool(cancel) + ")" + suffix,
                level);
    };
    if (!isInitialized) return report(": Not initialized", logLevel::Warning);
    if (!HasVibrator()) return report(": Device doesn't have Vibrator", logLevel::Warning);
    if (cancel) Cancel();

    if (IsEffectsSupported()) {
        // Out-of-range values are pulled in first, so -7 becomes -1 and then 255, and 300 becomes
        // 255. Neither of these draws the amplitude warning below, since both mean full strength.
        amplitude = std::clamp(amplitude, -1, 255);
        const bool amplitudeControl = HasAmplitudeControl();
        if (amplitude == -1) {
            amplitude = 255;
        } else if (amplitude != 255) {
            if (!amplitudeControl) {
                report(": Device doesn't have Amplitude Control, but Amplitude was set",
                       logLevel::Warning);
            }
            // Zero stands for the default amplitude learned from the device.
            if (amplitude == 0) amplitude = defaultAmplitude;
        }
        // Comes after the other rules and overrides them: without amplitude control a request for
        // 100 is warned about and then played with 255.
        if (!amplitudeControl) amplitude = 255;
        JavaLocalRef effect(*bridge, bridge->CallStaticObjectMethod(
                                         vibrationEffectClass, "createOneShot", kOneShotSig,
                                         {JavaArg::Long(milliseconds), JavaArg::Int(amplitude)}));
        bridge->CallVoidMethod(vibrator, "vibrate", kVibrateEffectSig,
                               {JavaArg::Object(effect.Get())});
        report(": Effect called", logLevel::Info);
    } else {
        bridge->CallVoidMethod(vibrator, "vibrate", "(J)V", {JavaArg::Long(milliseconds)});
        report(": Legacy called", logLevel::Info);
    }
}

// Plays a pattern, with one amplitude per entry if the list can be used. Unusable amplitudes are
// dropped with a warning and the pattern still plays.
void VibrationTool::Vibrate(const std::vector<std::int64_t>& pattern, std::vector<int>* amplitudes,
                            int repeat, bool cancel) {
    Initialize();
    auto report = [&](const char* suffix, logLevel level) {
        if (!Writes(level)) return;
        logAuto("Vibrate ((" + Join(pattern) + "), (" + (amplitudes ? Join(*amplitudes) : "null") +
                    "), " + std::to_string(repeat) + ", " + Bool(cancel) + ")" + suffix,
                level);
    };
    if (!isInitialized) return report(": Not initialized", logLevel::Warning);
    if (!HasVibrator()) return report(": Device doesn't have Vibrator", logLevel::Warning);

    if (amplitudes) {
        if (amplitudes->size() != pattern.size()) {
            report(
                ": Length of Amplitudes array is not equal to Pattern array. Amplitudes will "
                "be ignored.",
                logLevel::Warning);
            // Clears only the local pointer; the caller's list is untouched, and later lines print
            // "null" for it.
            amplitudes = nullptr;
        } else {
            // Changes the caller's own list, for example {0, 300} to {1, 255}, even if the device
            // then turns out to lack amplitude control.
            for (int& a : *amplitudes) a = std::clamp(a, 1, 255);
        }
    }
    if (cancel) Cancel();

    if (IsEffectsSupported()) {
        if (amplitudes && !HasAmplitudeControl()) {
            report(": Device doesn't have Amplitude Control, but Amplitudes was set",
                   logLevel::Warning);
            amplitudes = nullptr;
        }
        JavaLocalRef effect;
        if (amplitudes) {
            std::span<const std::int32_t> levels(amplitudes->data(), amplitudes->size());
            effect = JavaLocalRef(
                *bridge, bridge->CallStaticObjectMethod(
                             vibrationEffectClass, "createWaveform", kWaveformAmplitudesSig,
                             {JavaArg::LongArray(pattern), JavaArg::IntArray(levels),
                              JavaArg::Int(repeat)}));
        } else {
            effect =
                JavaLocalRef(*bridge, bridge->CallStaticObjectMethod(
                                          vibrationEffectClass, "createWaveform", kWaveformSig,
                                          {JavaArg::LongArray(pattern), JavaArg::Int(repeat)}));
        }
        bridge->CallVoidMethod(vibrator, "vibrate", kVibrateEffectSig,
                               {JavaArg::Object(effect.Get())});
        report(amplitudes ? ": Effect with amplitudes called" : ": Effect called", logLevel::Info);
    } else {
        // The older call has no amplitude parameter, so only the pattern and the repeat index are
        // passed.
        bridge->CallVoidMethod(vibrator, "vibrate", "([JI)V",
                               {JavaArg::LongArray(pattern), JavaArg::Int(repeat)});
        report(": Legacy called", logLevel::Info);
    }
}

// The id is passed on unchecked. Levels 26 to 28 have effects but no predefined ones, so there the
// request ends with a warning, before any cancel.
void VibrationTool::VibratePredefined(int effectId, bool cancel) {
    Initialize();
    auto report = [&](const char* suffix, logLevel level) {
        if (!Writes(level)) return;
        logAuto("VibratePredefined (" + std::to_string(effectId) + ")" + suffix, level);
    };
    if (!isInitialized) return report(": Not initialized", logLevel::Warning);
    if (!HasVibrator()) return report(": Device doesn't have Vibrator", logLevel::Warning);
    if (!IsPredefinedEffectsSupported()) {
        return report(": Device doesn't support Predefined Effects (Api Level >= 29)",
                      logLevel::Warning);
    }
    if (cancel) Cancel();
    JavaLocalRef effect(*bridge,
                        bridge->CallStaticObjectMethod(vibrationEffectClass, "createPredefined",
                                                       kPredefinedSig, {JavaArg::Int(effectId)}));
    bridge->CallVoidMethod(vibrator, "vibrate", kVibrateEffectSig, {JavaArg::Object(effect.Get())});
    report(": Predefined effect called", logLevel::Info);
}

// Does not start discovery itself, so before the first successful one it does nothing.
void VibrationTool::Cancel() {
    if (!HasVibrator()) return;
    bridge->CallVoidMethod(vibrator, "cancel", "()V", {});
    logAuto("Cancel (): Called", logLevel::Info);
}

// The handle and bridge are tested before the Java call, which is made anew each time rather than
// remembered.
bool VibrationTool::HasVibrator() {
    if (!vibrator || !bridge) return false;
    return bridge->CallBooleanMethod(vibrator, "hasVibrator", "()Z", {});
}

bool VibrationTool::HasAmplitudeControl() {
    return HasVibrator() && IsEffectsSupported() &&
           bridge->CallBooleanMethod(vibrator, "hasAmplitudeControl", "()Z", {});
}

// Each comma ends an entry, even an empty one: " 5,,+7, -3" gives {5, 0, 7, 0}, and blank text
// gives a single 0, unlike absent text.
std::vector<std::int64_t> VibrationTool::ParsePattern(std::optional<std::string_view> pattern) {
    std::vector<std::int64_t> result;
    if (!pattern) return result;
    std::string_view text = Trim(*pattern);
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        std::string_view piece = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        result.push_back(PatternEntry(Trim(piece)));
        if (comma == std::string_view::npos) break;
        // After a trailing comma this equals the text's length, which substr still accepts; it
        // yields one last empty piece, read as 0.
        start = comma + 1;
    }
    return result;
}

// Checks the level again, since some callers come here directly without asking Writes first.
void VibrationTool::logAuto(std::optional<std::string_view> text, logLevel level) {
    if (!text || !Writes(level)) return;
    if (level == logLevel::Warning) {
        Log::Warning(*text);
    } else {
        Log::Info(*text);
    }
}

}  // namespace knead
