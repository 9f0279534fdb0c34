// Frame-loop overhead with many idle components, and resuming many routines.
#include <benchmark/benchmark.h>

#include "engine/scene/World.h"
#include "support/AllocCounter.h"

using namespace knead;

namespace {
// Two worlds are filled, run briefly untimed, and then timed one frame per iteration while heap
// allocations are counted. The first holds components that override nothing, leaving only the
// loop's own cost; the second holds routines that wait for physics steps.
class Idle : public Component {};

class Host : public Component {};

// Never returns, so the number of running routines stays constant during the measurement.
Routine WaitSteps() {
    for (;;) co_await WaitPhysicsStep();
}

void BM_FrameWith10kIdleComponents(benchmark::State& state) {
    World world;
    for (int i = 0; i < 100; ++i) {
        SceneObject* parent = world.CreateObject("p");
        for (int j = 0; j < 100; ++j) world.CreateObject("c", &parent->GetTransform())->AddComponent<Idle>();
    }
    world.RunFrame(1.0f / 60);
    world.RunFrame(1.0f / 60);
    uint64_t before = bench::AllocationCount();
    for (auto _ : state) world.RunFrame(1.0f / 60);
    // The right side of an assignment is evaluated first, so creating the counter's entry is not
    // counted.
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(bench::AllocationCount() - before) / state.iterations());
}
BENCHMARK(BM_FrameWith10kIdleComponents);

void BM_Resume10kRoutinesOnPhysicsStep(benchmark::State& state) {
    World world;
    Host* host = world.CreateObject("host")->AddComponent<Host>();
    for (int i = 0; i < 10000; ++i) host->StartRoutine(WaitSteps());
    world.RunFrame(0.02f);
    uint64_t before = bench::AllocationCount();
    // Each frame of exactly one fixed step resumes every routine once.
    for (auto _ : state) world.RunFrame(0.02f);
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(bench::AllocationCount() - before) / state.iterations());
    // This is the number of running routines, which equals the resumes only while a frame is
    // exactly one fixed step.
    state.counters["resumes/frame"] = benchmark::Counter(static_cast<double>(world.Routines().RunningCount()));
}
BENCHMARK(BM_Resume10kRoutinesOnPhysicsStep);
}  // namespace

