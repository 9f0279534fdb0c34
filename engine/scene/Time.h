// Game time as seen by components: frame time, fixed physics step, time scale, frame count.
#pragma once

#include <cstdint>

namespace knead {

class Time {
public:
    // Scaled seconds of the current frame; the fixed step while physics steps run.
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float step);
    static float TimeScale();
    static void SetTimeScale(float scale);
    // Scaled game time since the world started.
    static double TimeSinceStart();
    static double UnscaledTimeSinceStart();
    static int64_t FrameCount();
    // At most this much game time of physics steps per frame.
    static float MaximumDeltaTime();
    static bool InPhysicsStep();
};

}  // namespace knead
