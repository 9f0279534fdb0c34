// The game's three haptic patterns, played through the haptics driver while the player's
// vibration switch is on.
#pragma once

#include "engine/scene/Component.h"

namespace knead {

// Stateless: the switch is read at every call, so a change in the settings applies to the very
// next vibration. Nothing ever fails towards the caller.
class VibrationManager : public Component {
public:
    // A 33 ms pulse at full strength.
    void PlayShortVibration();
    // A 40 ms pulse at full strength.
    void PlayMiddleVibration();
    // 33 ms pause, 33 ms pulse, 33 ms pause, once, at the device's own strength.
    void PlayVibrationPattern();

private:
    static bool VibrationOn();
};

}  // namespace knead
