// Stages 4 to 6 on the generated gameplay scene: the cost of a kneading frame (one drag event
// over the dough a frame) and of a slicing frame (the knife sawing, parts falling, seams
// closing), with the heap allocations of frames that make or destroy no object; a whole level
// played by the perfect bot headless (wall time, and its ratio to the level's game time); and
// the cold start of a headless run to the level's first frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/AppRunner.h"
#include "engine/assets/Asset.h"
#include "engine/base/Random.h"
#include "engine/io/PrefStore.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/scene/Time.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Screen.h"
#include "game/bot/Bot.h"
#include "game/bot/BotStage.h"
#include "game/controls/UI_BakingJoystick.h"
#include "game/controls/UI_ModelingJoystick.h"
#include "game/controls/UI_SlicingJoystick.h"
#include "game/dough/DoughController.h"
#include "game/level/LevelManager.h"
#include "game/ui/UI_MainManager.h"
#include "support/AllocCounter.h"
#include "tests/game/level/LevelFinishPlay.h"

using namespace knead;

namespace {

constexpr float kFrame = 1.0f / 60;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

void Frames(World& world, int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
}

template <class F>
bool FramesUntil(World& world, F&& done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) world.RunFrame(kFrame);
    return done();
}

// A fresh data folder for the runs that load the loader scene.
std::string FreshDataDir() {
    auto dir = std::filesystem::temp_directory_path() / "knead-bench-finish";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Prefs::Open((dir / "prefs.json").string());
    return dir.string();
}

// MAIN taken straight to the modeling board: the order's picks made, mixing declared done.
bool ToModeling(World& world) {
    if (!world.LoadSceneNow("MAIN")) return false;
    Frames(world, 2);
    LevelManager* level = LevelManager::Instance();
    UI_MainManager* ui = UI_MainManager::Instance();
    if (!level || !ui || !ui->modelingJoystick) return false;
    level->playerResultOrder.flour = level->originalOrder.flour;
    level->playerResultOrder.filling = level->originalOrder.filling;
    level->OnMixingReady();
    return FramesUntil(world, [&] { return ui->modelingJoystick->GetSceneObject().ActiveSelf(); }, 600);
}

// The same start for the per-frame figures: seed 7, a phone-sized screen, the modeling board.
bool StartAtModeling(benchmark::State& state, World& world) {
    AssetStore::SetContentRoot(DefaultContentDir());
    Screen::SetSize(1080, 1920);
    Random::Seed(7);
    if (ToModeling(world)) return true;
    state.SkipWithError("MAIN did not reach the modeling board");
    return false;
}

void Report(benchmark::State& state, std::vector<double>& times, uint64_t steadyAllocations, int steadyFrames) {
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    state.counters["max_ms"] = times.back();
    state.counters["steady_frames"] = steadyFrames;
    state.counters["steady_allocations"] = static_cast<double>(steadyAllocations);
    if (steadyAllocations > 0 && !std::getenv("KNEAD_BENCH_ALLOW_ALLOC"))
        state.SkipWithError("a frame that made or destroyed no object allocated");
}

// Runs `frame` once per iteration and times it with the skinning of every shown skinned mesh.
// `eventful` tells after a frame whether it started routines of its own (a new cut, a seam
// closing, the level's end): their coroutine frames are allocated once per event, not per frame.
template <class F, class E>
void TimeFrames(benchmark::State& state, World& world, F&& frame, E&& eventful) {
    std::vector<SkinnedMesh*> skinned = world.FindComponents<SkinnedMesh>();
    std::vector<std::vector<Vec3>> vertices(skinned.size());
    for (size_t i = 0; i < skinned.size(); ++i) skinned[i]->ComputeWorldVertices(vertices[i]);
    std::vector<double> times;
    times.reserve(static_cast<size_t>(state.max_iterations));
    uint64_t steadyAllocations = 0;
    int steadyFrames = 0;
    for (auto _ : state) {
        const uint32_t objectsBefore = ObjectRegistry::LiveCount();
        const uint64_t allocationsBefore = bench::AllocationCount();
        auto start = Clock::now();
        frame();
        for (size_t i = 0; i < skinned.size(); ++i)
            if (skinned[i]->GetSceneObject().ActiveInHierarchy()) skinned[i]->ComputeWorldVertices(vertices[i]);
        times.push_back(Ms(start, Clock::now()));
        if (ObjectRegistry::LiveCount() == objectsBefore && !eventful()) {
            steadyAllocations += bench::AllocationCount() - allocationsBefore;
            ++steadyFrames;
        }
    }
    Report(state, times, steadyAllocations, steadyFrames);
}

void BM_KneadingFrame(benchmark::State& state) {
    World world;
    if (!StartAtModeling(state, world)) return;
    LevelManager* level = LevelManager::Instance();
    UI_ModelingJoystick* control = UI_MainManager::Instance()->modelingJoystick.Get();
    DoughController* dough = level->doughModeling.Get();
    Camera* camera = Camera::Main();
    if (!dough || !camera || dough->rigidbodies.empty()) {
        state.SkipWithError("no modeling dough");
        return;
    }
    // A finger pushing from the dough's middle outward, back and forth across it.
    const Vec3 centre = dough->rigidbodies[0]->GetTransform().Position();
    PointerEventData e;
    const Vec3 p = camera->WorldToScreenPoint(centre, Screen::Size());
    e.position = {p.x, p.y};
    // A press the player makes on the shown control (a frame or more after it shows).
    Frames(world, 2);
    e.frame = Time::FrameCount();
    control->OnBeginDrag(e);
    // The first drags start the dough's spring routine (once a level) and warm the buffers.
    float angle = 0;
    for (int i = 0; i < 60; ++i) {
        angle += 0.2f;
        e.position = {p.x + 90 * std::cos(angle), p.y + 40 * std::sin(angle)};
        control->OnDrag(e);
        world.RunFrame(kFrame);
    }
    uint64_t dragAllocations = 0;
    TimeFrames(state, world, [&] {
        angle += 0.2f;
        e.position = {p.x + 90 * std::cos(angle), p.y + 40 * std::sin(angle)};
        const uint64_t a0 = bench::AllocationCount();
        control->OnDrag(e);
        dragAllocations += bench::AllocationCount() - a0;
        world.RunFrame(kFrame);
    }, [] { return false; });
    state.counters["drag_allocations"] = static_cast<double>(dragAllocations);
    state.counters["progress"] = control->ui_modelingProgress ? control->ui_modelingProgress->Value() : 0;
}

void BM_SlicingFrame(benchmark::State& state) {
    World world;
    if (!StartAtModeling(state, world)) return;
    LevelManager* level = LevelManager::Instance();
    UI_MainManager* ui = UI_MainManager::Instance();
    level->SetIsModelingDoughReady(true);
    UI_BakingJoystick* baking = ui->bakingJoystick.Get();
    if (!baking || !FramesUntil(world, [&] { return baking->GetSceneObject().ActiveSelf(); }, 900)) {
        state.SkipWithError("the baking control never showed");
        return;
    }
    // Presses the player makes once the control is on the screen.
    Frames(world, 2);
    PointerEventData e;
    e.frame = Time::FrameCount();
    baking->OnPointerDown(e);
    Frames(world, 56);
    baking->OnPointerUp(e);
    UI_SlicingJoystick* slicing = ui->slicingJoystick.Get();
    if (!slicing || !FramesUntil(world, [&] { return slicing->GetSceneObject().ActiveSelf(); }, 900)) {
        state.SkipWithError("the slicing control never showed");
        return;
    }
    Frames(world, 2);
    e.frame = Time::FrameCount();
    slicing->OnPointerDown(e);
    // Into the first cut, so the measured frames saw, drop parts and close seams.
    Frames(world, 20);
    int lastPart = slicing->indexCurrentPart;
    bool lastSlicing = slicing->isSlicing;
    TimeFrames(state, world, [&] { world.RunFrame(kFrame); },
               [&] {
                   const bool changed = slicing->indexCurrentPart != lastPart || slicing->isSlicing != lastSlicing ||
                                        level->SlicingWasDone;
                   lastPart = slicing->indexCurrentPart;
                   lastSlicing = slicing->isSlicing;
                   return changed;
               });
    state.counters["parts_cut"] = slicing->indexCurrentPart;
}

// The perfect bot through one level from the loader scene; mixing is declared done after 12 s if
// it has not ended by then, as in the level's scene test.
void BM_BotWholeLevel(benchmark::State& state) {
    AssetStore::SetContentRoot(DefaultContentDir());
    Screen::SetSize(1080, 1920);
    std::vector<double> wall, ratio;
    for (auto _ : state) {
        FreshDataDir();
        Random::Seed(1);
        auto start = Clock::now();
        int64_t frame = 0;
        {
            World world;
            world.LoadSceneNow("Loader");
            Bot bot(Bot::Config{BotStrategy::Perfect, 1, 1});
            bot.SetOutput([](const std::string&) {});
            MixingFallback mixing;
            while (!bot.Done() && frame < 60 * 300) {
                world.RunFrame(kFrame);
                bot.AfterFrame(world, ++frame);
                mixing.AfterFrame(world, frame * kFrame);
            }
            if (!bot.Done() || bot.Stuck()) state.SkipWithError("the level did not end");
        }
        const double ms = Ms(start, Clock::now());
        wall.push_back(ms);
        ratio.push_back(ms / 1000.0 / (frame * kFrame));
        state.counters["game_seconds"] = frame * kFrame;
        Prefs::Close();
    }
    std::sort(wall.begin(), wall.end());
    std::sort(ratio.begin(), ratio.end());
    state.counters["median_wall_ms"] = wall[wall.size() / 2];
    state.counters["median_wall_per_game_second"] = ratio[ratio.size() / 2];
}

void BM_ColdStartToLevel(benchmark::State& state) {
    Screen::SetSize(1080, 1920);
    std::vector<double> times;
    for (auto _ : state) {
        FreshDataDir();
        AssetStore::Clear();
        AssetStore::SetContentRoot(DefaultContentDir());
        Random::Seed(1);
        auto start = Clock::now();
        {
            World world;
            world.LoadSceneNow("Loader");
            // The level's first frame has drawn the order.
            FramesUntil(world, [] { return LevelManager::Instance() && LevelManager::Instance()->originalOrder.flour; }, 600);
            times.push_back(Ms(start, Clock::now()));
        }
        Prefs::Close();
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
}

}  // namespace

BENCHMARK(BM_KneadingFrame)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlicingFrame)->Iterations(120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BotWholeLevel)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdStartToLevel)->Iterations(5)->Unit(benchmark::kMillisecond);
