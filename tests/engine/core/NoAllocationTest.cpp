// The frame loop and routine resumption allocate nothing once warm.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/World.h"

namespace {
// Counts heap allocations by replacing the global operator new for the whole test program. The
// test fills a world with components and looping routines, runs frames until its lists have grown,
// then requires the counter to stand still over 120 more. The replaced forms all end in malloc and
// free, so memory from one can be released by another.
std::atomic<long> g_allocs{0};
}

void* operator new(std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    // malloc may return null for zero bytes, which must not be taken for exhaustion.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// The no-throw forms (std::stable_sort's buffer uses them) must pair with the ones above.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        // The standard array form calls the replaced operator new, so arrays are counted too.
        return ::operator new[](n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { ::operator delete[](p); }


using namespace knead;

namespace {
class Busy : public Component {
public:
    int frames = 0, steps = 0;
    void OnPhysicsStep() override { ++steps; }
    void OnFrame() override { ++frames; }
};

// Each pass goes through all three kinds of wait, so resuming from each is measured.
Routine Loop(int* n) {
    for (;;) {
        co_await WaitPhysicsStep();
        co_await WaitFrame();
        co_await WaitSeconds(0.05f);
        ++*n;
    }
}
}  // namespace

TEST(NoAllocation, FrameLoopAndRoutinesOnceWarm) {
    World world;
    int n = 0;
    std::vector<Busy*> busy;
    for (int i = 0; i < 200; ++i) {
        SceneObject* o = world.CreateObject("o");
        Busy* b = o->AddComponent<Busy>();
        busy.push_back(b);
        for (int k = 0; k < 5; ++k) b->StartRoutine(Loop(&n));
    }
    for (int i = 0; i < 30; ++i) world.RunFrame(1.0f / 60);  // warm: lists reach their size
    long before = g_allocs.load();
    for (int i = 0; i < 120; ++i) world.RunFrame(1.0f / 60);
    EXPECT_EQ(g_allocs.load() - before, 0);
    // There are 200 x 5 = 1000 routines, so the total proves that some finished more than one
    // pass.
    EXPECT_GT(n, 1000);
    EXPECT_GT(busy[0]->steps, 50);
}
