// Simulation cost of one frame in the middle of mixing on the generated gameplay scene: the
// level is taken to the dough phase, then every frame the mixer is steered round the bowl while
// the frame runs (components, routines, physics steps with the dough, water and filling bodies,
// animators) and the bowl's skinned bodies are skinned. Median and 99th percentile, the bodies
// and trigger contacts, and the heap allocations of frames that make or destroy no object.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cmath>
#include <cstdio>
#include <vector>

#include "support/AllocCounter.h"
#include "engine/app/AppRunner.h"
#include "engine/assets/Asset.h"
#include "engine/base/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/PointerEventData.h"
#include "game/controls/UI_MixingJoystick.h"
#include "game/level/LevelManager.h"
#include "game/ui/UI_MainManager.h"

using namespace knead;

namespace {

constexpr float kFrame = 1.0f / 60;

// One drag event a frame round a circle of 80 pixels, as a finger stirring.
class Stirrer {
public:
    explicit Stirrer(UI_MixingJoystick* control) : control_(control) {}
    void Press() {
        PointerEventData e = At();
        control_->OnPointerDown(e);
        control_->OnBeginDrag(e);
    }
    void Move() {
        angle_ += 0.26f;
        PointerEventData e = At();
        control_->OnDrag(e);
    }

private:
    PointerEventData At() const {
        PointerEventData e;
        e.position = {540 + 80 * std::cos(angle_), 860 + 80 * std::sin(angle_)};
        return e;
    }
    UI_MixingJoystick* control_;
    float angle_ = 0;
};

void Frames(World& world, int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
}

// A fresh level taken to the dough phase of mixing: the flour and water risen, the ordered
// filling in, the mixer over the bowl and stirred through the colour half (125 drags) and a
// little into the dough half. Null when the scene does not hold what it needs.
struct MixingScene {
    std::unique_ptr<World> world;
    LevelManager* level = nullptr;
    std::unique_ptr<Stirrer> stir;
    std::vector<SkinnedMesh*> skinned;
    std::vector<std::vector<Vec3>> vertices;

    bool Start(uint64_t seed) {
        world.reset();
        Random::Seed(seed);
        world = std::make_unique<World>();
        if (!world->LoadSceneNow("MAIN")) return false;
        Frames(*world, 2);
        level = LevelManager::Instance();
        UI_MainManager* ui = UI_MainManager::Instance();
        if (!level || !ui || !ui->mixingJoystick) return false;
        level->playerResultOrder.flour = level->originalOrder.flour;
        level->OnEndFlyFlourBox();
        level->OnRiseFlourReady();
        level->OnEndFlyJugToBowl();
        level->OnAddingWaterReady();
        level->SetupFilling(level->originalOrder.filling);
        Frames(*world, 120);
        UI_MixingJoystick* control = ui->mixingJoystick.Get();
        control->GetSceneObject().SetActive(true);
        stir = std::make_unique<Stirrer>(control);
        stir->Press();
        for (int i = 0; i < kWarmDrags && !level->IsMixingReady(); ++i) {
            stir->Move();
            world->RunFrame(kFrame);
        }
        skinned = world->FindComponents<SkinnedMesh>();
        vertices.assign(skinned.size(), {});
        for (size_t i = 0; i < skinned.size(); ++i) skinned[i]->ComputeWorldVertices(vertices[i]);
        return !level->IsMixingReady();
    }

    static constexpr int kWarmDrags = 140;
};

// The dough half lasts about two seconds of steady stirring, so each level gives this many
// frames from its middle, and the benchmark takes several levels.
constexpr int kFramesPerLevel = 40;

void BM_MixingStageFrame(benchmark::State& state) {
    AssetStore::SetContentRoot(DefaultContentDir());
    MixingScene scene;
    std::vector<double> times;
    times.reserve(static_cast<size_t>(state.max_iterations));
    // The objects before each frame, to tell frames that made or destroyed one (a mixing effect
    // spawned, a sound object gone) from the steady ones; room enough that copying never allocates.
    std::vector<SceneObject*> objectsBefore;
    uint64_t steadyAllocations = 0;
    int steadyFrames = 0, allocatingFrames = 0, contacts = 0, bodies = 0, levels = 0, inLevel = kFramesPerLevel;
    double progress = 0;
    for (auto _ : state) {
        if (inLevel == kFramesPerLevel) {
            state.PauseTiming();
            if (!scene.Start(7 + static_cast<uint64_t>(levels))) {
                state.SkipWithError("MAIN has no level, mixing control or dough phase");
                return;
            }
            objectsBefore.reserve(scene.world->Objects().size() * 2 + 256);
            ++levels;
            inLevel = 0;
            state.ResumeTiming();
        }
        World& world = *scene.world;
        objectsBefore.assign(world.Objects().begin(), world.Objects().end());
        const uint64_t allocationsBefore = bench::AllocationCount();
        auto start = std::chrono::steady_clock::now();
        scene.stir->Move();
        world.RunFrame(kFrame);
        for (size_t i = 0; i < scene.skinned.size(); ++i)
            if (scene.skinned[i]->GetSceneObject().ActiveInHierarchy())
                scene.skinned[i]->ComputeWorldVertices(scene.vertices[i]);
        auto end = std::chrono::steady_clock::now();
        const uint64_t allocationsAfter = bench::AllocationCount();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        contacts = std::max(contacts, world.System<PhysicsWorld>().TriggerContactsLastStep());
        if (world.Objects() == objectsBefore) {
            const uint64_t made = allocationsAfter - allocationsBefore;
            steadyAllocations += made;
            if (made) ++allocatingFrames;
            ++steadyFrames;
        }
        if (++inLevel == kFramesPerLevel) {
            state.PauseTiming();
            int active = 0;
            for (RigidBody* body : world.FindComponents<RigidBody>())
                if (body->GetSceneObject().ActiveInHierarchy()) ++active;
            bodies = std::max(bodies, active);
            progress += scene.level->MixingDoughProgress();
            // The frames measured must all lie inside the dough phase.
            if (scene.level->IsMixingReady()) {
                state.SkipWithError("mixing ended before the measured frames did");
                return;
            }
            state.ResumeTiming();
        }
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    state.counters["bodies"] = bodies;
    state.counters["max_trigger_contacts"] = contacts;
    state.counters["levels"] = levels;
    state.counters["dough_progress_at_end"] = levels ? progress / levels : 0;
    state.counters["steady_frames"] = steadyFrames;
    state.counters["steady_allocations"] = static_cast<double>(steadyAllocations);
    state.counters["allocating_frames"] = allocatingFrames;
    // Reported, not fatal, so the timings still show: the counters say how many steady frames
    // allocated and how much.
    if (steadyAllocations > 0)
        std::fprintf(stderr, "BM_MixingStageFrame: %llu allocations in %d of %d frames that made or destroyed no object\n",
                     static_cast<unsigned long long>(steadyAllocations), allocatingFrames, steadyFrames);
}

}  // namespace

BENCHMARK(BM_MixingStageFrame)->Iterations(8 * kFramesPerLevel)->Unit(benchmark::kMillisecond);
