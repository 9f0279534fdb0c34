// Keeps the started routines and resumes them at the frame loop's points: after each physics
// step, and in the frame's routine step. No allocation while resuming.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/routine/RoutineHost.h"

namespace knead {

enum class RoutineWait : uint8_t { None, Frame, Seconds, PhysicsStep, Until };

struct RoutineState {
    RoutineScheduler* scheduler = nullptr;
    Routine::Handle top;
    Routine::Handle leaf;
    RoutineHost* host = nullptr;
    uint32_t index = 0;
    uint32_t generation = 1;
    bool inUse = false;
    bool alive = false;
    bool running = false;
    RoutineWait wait = RoutineWait::None;
    double resumeAt = 0;
    int64_t waitFrame = 0;
    const std::function<bool()>* until = nullptr;
};

class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(RoutineHost* host, Routine routine);
    void Stop(const RoutineHandle& handle);
    void StopAllOf(RoutineHost* host);
    void StopAll();
    bool IsRunning(const RoutineHandle& handle) const;
    size_t RunningCount() const { return running_; }

    // Step 5: routines waiting for a frame, for seconds or for a condition.
    void ResumeFrameWaiters(int64_t frame, double now);
    // After a physics step.
    void ResumePhysicsWaiters();

    // The clock waits are measured against: the owner's frame counter and scaled game time,
    // read where they live so the scheduler never asks who owns it.
    void SetClock(const int64_t* frameCount, const double* gameTime) {
        frameCount_ = frameCount;
        gameTime_ = gameTime;
    }
    int64_t FrameCount() const { return frameCount_ ? *frameCount_ : 0; }
    double GameTime() const { return gameTime_ ? *gameTime_ : 0.0; }

    // Used by the awaitables.
    void Park(RoutineState* state, RoutineWait wait);

    static RoutineScheduler* Current();
    static void SetCurrent(RoutineScheduler* s);

private:
    struct Entry {
        uint32_t index;
        uint32_t generation;
    };
    RoutineState* Lookup(const Entry& e);
    void Resume(RoutineState* s);
    void Finish(RoutineState* s);

    std::deque<RoutineState> slots_;
    std::vector<uint32_t> free_;
    std::vector<Entry> frameList_, frameWork_;
    std::vector<Entry> physicsList_, physicsWork_;
    size_t running_ = 0;
    const int64_t* frameCount_ = nullptr;
    const double* gameTime_ = nullptr;
};

}  // namespace knead
