// Heap allocations made by this test executable so far, counted by the global operator new
// that tests/support/AllocationCounter.cpp puts into every test executable.
#pragma once

namespace knead::test {
long AllocationCount();
}
