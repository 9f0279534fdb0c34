// Heap allocations made by this test executable so far (a counting global operator new).
#pragma once

namespace knead::test {
long AllocationCount();
}
