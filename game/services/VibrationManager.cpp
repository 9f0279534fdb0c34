// The haptic patterns and the vibration switch.
#include "game/services/VibrationManager.h"

#include <cstdint>
#include <vector>

#include "engine/scene/TypeRegistry.h"
#include "engine/app/JavaBridge.h"
#include "game/core/GameManager.h"
#include "game/services/VibrationTool.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(VibrationManager);

namespace {
constexpr std::int64_t kShortMs = 33;
constexpr std::int64_t kMiddleMs = 40;
// -1 asks the driver for its full amplitude.
constexpr int kFullAmplitude = -1;
// Android order: delay before the first pulse, then pulse and pause alternating.
const std::vector<std::int64_t> kPattern = {33, 33, 33};
// Play the pattern once.
constexpr int kNoRepeat = -1;

// The driver passes on a Java exception from its device discovery and tries again on the next
// request. The stage controls fire these from their routines many times a second, and an
// exception there would end the routine, so a failed request is dropped here instead.
template <class F>
void Request(F&& request) {
    try {
        request();
    } catch (const JavaException&) {
    }
}
}  // namespace

bool VibrationManager::VibrationOn() {
    GameManager* gm = GameManager::Instance();
    return gm && gm->playerData.vibrationON;
}

void VibrationManager::PlayShortVibration() {
    if (!VibrationOn()) return;
    Request([] { VibrationTool::Vibrate(kShortMs, kFullAmplitude, false); });
}

void VibrationManager::PlayMiddleVibration() {
    if (!VibrationOn()) return;
    Request([] { VibrationTool::Vibrate(kMiddleMs, kFullAmplitude, false); });
}

void VibrationManager::PlayVibrationPattern() {
    if (!VibrationOn()) return;
    Request([] { VibrationTool::Vibrate(kPattern, nullptr, kNoRepeat, false); });
}

}  // namespace knead
