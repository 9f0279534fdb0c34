// Keeps the started routines and resumes them at the frame loop's points: after each physics
// step, and in the frame's routine step. No allocation while resuming.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/routine/Routine.h"

namespace knead {

enum class RoutineWait : uint8_t { None, Frame, Seconds, PhysicsStep, Until };

struct RoutineState {
    RoutineScheduler* scheduler = nullptr;
    Routine::Handle top;
    Routine::Handle leaf;
    Component* host = nullptr;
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

    RoutineHandle Start(Component* host, Routine routine);
    void Stop(const RoutineHandle& handle);
    void StopAllOf(Component* host);
    void StopAll();
    bool IsRunning(const RoutineHandle& handle) const;
    size_t RunningCount() const { return running_; }

    // Step 5: routines waiting for a frame, for seconds or for a condition.
    void ResumeFrameWaiters(int64_t frame, double now);
    // After a physics step.
    void ResumePhysicsWaiters();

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
};

}  // namespace knead
