// What the routine scheduler knows of the component a routine runs on: a count of the routines
// it hosts, so stopping all of a host's routines is free when it has none.
#pragma once

#include <cstdint>

namespace knead {

class RoutineHost {
protected:
    RoutineHost() = default;
    ~RoutineHost() = default;

private:
    friend class RoutineScheduler;
    uint32_t hostedRoutines_ = 0;
};

}  // namespace knead
