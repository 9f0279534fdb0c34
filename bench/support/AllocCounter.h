// Heap allocations of the benchmark executable, counted by the same global operator new the
// tests use (tests/support/AllocationCounter.cpp is built into the benchmarks too).
#pragma once

#include <cstdint>

#include "tests/support/AllocationCounter.h"

namespace knead::bench {
inline uint64_t AllocationCount() { return static_cast<uint64_t>(knead::test::AllocationCount()); }
}  // namespace knead::bench
