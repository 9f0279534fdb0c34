// Simulation cost of one frame in the middle of mixing on the generated gameplay scene: the
// level is taken to the dough phase, then every frame the mixer is steered round the bowl while
// the frame runs (components, routines, physics steps with the dough, water and filling bodies,
// animators) and the bowl's skinned bodies are skinned. Median and 99th percentile, the bodies
// and trigger contacts, and the heap allocations of frames that make or destroy no object.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

void BM_MixingStageFrame(benchmark::State& state) {
    AssetStore::SetContentRoot(DefaultContentDir());
    Random::Seed(7);
    World world;
    if (!world.LoadSceneNow("MAIN")) {
        state.SkipWithError("MAIN did not load");
        return;
    }
    Frames(world, 2);
    LevelManager* level = LevelManager::Instance();
    UI_MainManager* ui = UI_MainManager::Instance();
    if (!level || !ui || !ui->mixingJoystick) {
        state.SkipWithError("no level or mixing control");
        return;
    }
    // Straight to the mixer: the flour and water risen, the ordered filling in, the mixer over
    // the bowl and its control shown.
    level->playerResultOrder.flour = level->originalOrder.flour;
    level->OnEndFlyFlourBox();
    level->OnRiseFlourReady();
    level->OnEndFlyJugToBowl();
    level->OnAddingWaterReady();
    level->SetupFilling(level->originalOrder.filling);
    if (!level->FillingContainer || !level->FillingContainer->GetSceneObject().ActiveSelf()) level->StartStage_2_Filling();
    Frames(world, 120);
    UI_MixingJoystick* control = ui->mixingJoystick.Get();
    control->GetSceneObject().SetActive(true);
    Stirrer stir(control);
    stir.Press();
    // The colour half and part of the dough half: about 3 s of stirring.
    for (int i = 0; i < 180 && !level->IsMixingReady(); ++i) {
        stir.Move();
        world.RunFrame(kFrame);
    }

    std::vector<SkinnedMesh*> skinned = world.FindComponents<SkinnedMesh>();
    std::vector<std::vector<Vec3>> vertices(skinned.size());
    for (size_t i = 0; i < skinned.size(); ++i) skinned[i]->ComputeWorldVertices(vertices[i]);
    std::vector<double> times;
    times.reserve(static_cast<size_t>(state.max_iterations));
    uint64_t steadyAllocations = 0;
    int steadyFrames = 0, contacts = 0;
    for (auto _ : state) {
        const uint32_t objectsBefore = ObjectRegistry::LiveCount();
        const uint64_t allocationsBefore = bench::AllocationCount();
        auto start = std::chrono::steady_clock::now();
        stir.Move();
        world.RunFrame(kFrame);
        for (size_t i = 0; i < skinned.size(); ++i)
            if (skinned[i]->GetSceneObject().ActiveInHierarchy()) skinned[i]->ComputeWorldVertices(vertices[i]);
        auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        contacts = std::max(contacts, world.System<PhysicsWorld>().TriggerContactsLastStep());
        if (ObjectRegistry::LiveCount() == objectsBefore) {
            steadyAllocations += bench::AllocationCount() - allocationsBefore;
            ++steadyFrames;
        }
    }
    std::sort(times.begin(), times.end());
    int bodies = 0;
    for (RigidBody* body : world.FindComponents<RigidBody>())
        if (body->GetSceneObject().ActiveInHierarchy()) ++bodies;
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    state.counters["bodies"] = bodies;
    state.counters["max_trigger_contacts"] = contacts;
    state.counters["steady_frames"] = steadyFrames;
    state.counters["steady_allocations"] = static_cast<double>(steadyAllocations);
    state.counters["mixing_progress"] = level->MixingDoughProgress();
    if (steadyAllocations > 0) state.SkipWithError("a frame that made or destroyed no object allocated");
}

}  // namespace

BENCHMARK(BM_MixingStageFrame)->Iterations(300)->Unit(benchmark::kMillisecond);
