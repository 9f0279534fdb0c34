// The frame loop and routine resumption allocate nothing once warm.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/scene/World.h"
#include "support/AllocationCounter.h"

using namespace knead;

namespace {
class Busy : public Component {
public:
    int frames = 0, steps = 0;
    void OnPhysicsStep() override { ++steps; }
    void OnFrame() override { ++frames; }
};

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
    long before = knead::test::AllocationCount();
    for (int i = 0; i < 120; ++i) world.RunFrame(1.0f / 60);
    EXPECT_EQ(knead::test::AllocationCount() - before, 0);
    EXPECT_GT(n, 1000);
    EXPECT_GT(busy[0]->steps, 50);
}
