// Counts heap allocations in the benchmark executable, so benchmarks can report allocations per
// iteration of a hot path (the frame loop, physics steps, animators).
#pragma once

#include <cstdint>

namespace knead::bench {

// Allocations made by this process so far.
uint64_t AllocationCount();

}  // namespace knead::bench
