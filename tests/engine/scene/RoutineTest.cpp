// Timed routines resume where the frame loop says, and stop with their host.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/scene/Time.h"

using namespace knead;
using knead::test::Calls;

namespace {
class Host : public Component {};

struct RoutineTest : ::testing::Test {
    void SetUp() override {
        Calls().clear();
        obj = world.CreateObject("host");
        host = obj->AddComponent<Host>();
        marker = obj->AddComponent<knead::test::Recorder>();
        marker->label = "m";
        world.RunFrame(1.0f / 60);
        Calls().clear();
    }
    World world;
    SceneObject* obj = nullptr;
    Host* host = nullptr;
    knead::test::Recorder* marker = nullptr;
};

Routine Steps(std::vector<std::string>* log) {
    log->push_back("start");
    co_await WaitFrame();
    log->push_back("frame " + std::to_string(Time::FrameCount()));
    co_await WaitPhysicsStep();
    log->push_back(std::string("physics ") + (Time::InPhysicsStep() ? "in-step" : "outside"));
    co_await WaitSeconds(0.1f);
    log->push_back("seconds");
}

Routine Child(std::vector<std::string>* log) {
    log->push_back("child start");
    co_await WaitFrame();
    log->push_back("child end");
}

Routine Parent(std::vector<std::string>* log) {
    co_await Child(log);
    log->push_back("parent after child");
}

Routine Forever(int* counter) {
    for (;;) {
        ++*counter;
        co_await WaitFrame();
    }
}
}  // namespace

TEST_F(RoutineTest, StartRunsToFirstWaitAndEachWaitResumesInItsStep) {
    std::vector<std::string> log;
    RoutineHandle h = host->StartRoutine(Steps(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    EXPECT_TRUE(h.IsRunning());
    int64_t startFrame = Time::FrameCount();
    world.RunFrame(1.0f / 60);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "frame " + std::to_string(startFrame + 1));
    world.RunFrame(0.021f);  // one physics step
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2], "physics in-step");
    double waitStart = Time::TimeSinceStart();
    int frames = 0;
    while (log.size() < 4 && frames < 100) {
        world.RunFrame(1.0f / 60);
        ++frames;
    }
    EXPECT_GE(Time::TimeSinceStart() - waitStart + 1e-6, 0.1);
    EXPECT_EQ(frames, 6);
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, WaitSecondsUsesScaledTime) {
    std::vector<std::string> log;
    Time::SetTimeScale(0.5f);
    host->StartRoutine([](std::vector<std::string>* l) -> Routine {
        co_await WaitSeconds(0.1f);
        l->push_back("done");
    }(&log));
    int frames = 0;
    while (log.empty() && frames < 100) {
        world.RunFrame(1.0f / 60);
        ++frames;
    }
    EXPECT_EQ(frames, 12);
}

TEST_F(RoutineTest, NestedRoutineResumesCaller) {
    std::vector<std::string> log;
    host->StartRoutine(Parent(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"child start"}));
    world.RunFrame(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"child start", "child end", "parent after child"}));
}

TEST_F(RoutineTest, StopsOnDeactivationNotOnDisable) {
    int n = 0;
    RoutineHandle h = host->StartRoutine(Forever(&n));
    host->SetEnabled(false);
    world.RunFrame(1.0f / 60);
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(h.IsRunning());
    obj->SetActive(false);
    EXPECT_FALSE(h.IsRunning());
    obj->SetActive(true);
    world.RunFrame(1.0f / 60);
    EXPECT_EQ(n, 2);
}

TEST_F(RoutineTest, StopsOnDestructionAndStoppedHandlesAreHarmless) {
    int n = 0;
    RoutineHandle h = host->StartRoutine(Forever(&n));
    host->StopRoutine(h);
    EXPECT_FALSE(h.IsRunning());
    host->StopRoutine(h);  // again: nothing happens
    h.Stop();
    RoutineHandle h2 = host->StartRoutine(Forever(&n));
    world.Destroy(obj);
    world.RunFrame(1.0f / 60);
    EXPECT_FALSE(h2.IsRunning());
    RoutineHandle empty;
    EXPECT_FALSE(empty.IsRunning());
    empty.Stop();
}

TEST_F(RoutineTest, RoutineHostedOnAnotherComponentLivesWithThatHost) {
    SceneObject* other = world.CreateObject("other");
    auto* otherHost = other->AddComponent<Host>();
    int n = 0;
    RoutineHandle h = otherHost->StartRoutine(Forever(&n));
    obj->SetActive(false);  // the component whose code started it goes away
    world.RunFrame(1.0f / 60);
    EXPECT_TRUE(h.IsRunning());
    otherHost->StopAllRoutines();
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, RoutineStoppingItselfEndsAtItsNextWait) {
    std::vector<std::string> log;
    RoutineHandle self;
    self = host->StartRoutine([](Host* h, RoutineHandle* me, std::vector<std::string>* l) -> Routine {
        co_await WaitFrame();
        h->StopRoutine(*me);
        l->push_back("after stop");
        co_await WaitFrame();
        l->push_back("never");
    }(host, &self, &log));
    world.RunFrame(1.0f / 60);
    world.RunFrame(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"after stop"}));
    EXPECT_FALSE(self.IsRunning());
}

TEST_F(RoutineTest, WaitUntilChecksEachFrame) {
    bool flag = false;
    bool done = false;
    host->StartRoutine([](bool* f, bool* d) -> Routine {
        co_await WaitUntil([f] { return *f; });
        *d = true;
    }(&flag, &done));
    world.RunFrame(1.0f / 60);
    EXPECT_FALSE(done);
    flag = true;
    world.RunFrame(1.0f / 60);
    EXPECT_TRUE(done);
}

TEST_F(RoutineTest, InactiveHostStartsNothing) {
    obj->SetActive(false);
    int n = 0;
    RoutineHandle h = host->StartRoutine(Forever(&n));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(n, 0);
}
