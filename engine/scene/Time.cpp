// Time reads the current world's clock.
#include "engine/scene/Time.h"

#include "engine/scene/World.h"

namespace knead {

// Forwards static reads and clamped writes to the TimeState of the current world, so the values
// change when another World becomes current. Without one, a fallback state answers and no world
// gets created.
static TimeState& T() {
    static TimeState fallback;
    return World::HasCurrent() ? World::Current().Time() : fallback;
}

float Time::DeltaTime() { return T().inPhysicsStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::UnscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::FixedDeltaTime() { return T().fixedDeltaTime; }
// RunFrame divides by this step and subtracts it in a loop, so it must stay above zero.
void Time::SetFixedDeltaTime(float step) { T().fixedDeltaTime = step > 1e-4f ? step : 1e-4f; }
float Time::TimeScale() { return T().timeScale; }
void Time::SetTimeScale(float scale) { T().timeScale = scale < 0 ? 0 : scale; }
double Time::TimeSinceStart() { return T().time; }
double Time::UnscaledTimeSinceStart() { return T().unscaledTime; }
int64_t Time::FrameCount() { return T().frameCount; }
float Time::MaximumDeltaTime() { return T().maximumDeltaTime; }
bool Time::InPhysicsStep() { return T().inPhysicsStep; }

}  // namespace knead
