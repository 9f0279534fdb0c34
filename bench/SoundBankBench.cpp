// The sound banks' per-frame upkeep with 50 live spatial sounds under the camera.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/World.h"
#include "game/services/SoundsManager.h"
#include "support/AllocCounter.h"

using namespace knead;

namespace {

constexpr int kEmitters = 50;
constexpr float kFrame = 1.0f / 60;

// A scene with the manager and 50 looping emitters that stay alive however long the benchmark
// runs; half are marked to go when their sound ends, so the upkeep checks their sources every
// frame.
struct Scene {
    World world;
    SoundsManager* manager = nullptr;
    SoundClip clip{std::make_shared<AudioClip>(44100, 1, 44100), 1.0f};

    Scene() {
        SceneObject* camera = world.CreateObject("Main Camera");
        manager = world.CreateObject("SoundsManager")->AddComponent<SoundsManager>();
        auto t = std::make_shared<Template>();
        t->document = Json::parse(R"({"objects": [{"id": 1, "name": "SoundEmitter",
            "components": [{"type": "AudioSource", "fields": {"playOnEnable": false,
            "spatialBlend": 1}}]}]})");
        manager->soundEmitterPrefab = t;
        world.RunFrame(kFrame);
        for (int i = 0; i < kEmitters; ++i) {
            auto e = SoundsManager::CreateSpatialSoundOnObject(&clip, -1, i % 2 == 0, camera);
            e->AS->loop = true;
        }
        world.RunFrame(kFrame);
    }
};

void BM_SoundBankUpkeep50Emitters(benchmark::State& state) {
    Scene scene;
    if (SoundsManager::Sounds.size() != kEmitters) state.SkipWithError("emitters were lost");
    uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        scene.manager->OnFrame();
        benchmark::DoNotOptimize(SoundsManager::Sounds.data());
    }
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(bench::AllocationCount() - before) / state.iterations());
    state.counters["emitters"] = static_cast<double>(SoundsManager::Sounds.size());
}
BENCHMARK(BM_SoundBankUpkeep50Emitters);

// The whole frame around it, audio advance included, for scale.
void BM_FrameWith50SoundEmitters(benchmark::State& state) {
    Scene scene;
    uint64_t before = bench::AllocationCount();
    for (auto _ : state) scene.world.RunFrame(kFrame);
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(bench::AllocationCount() - before) / state.iterations());
    state.counters["emitters"] = static_cast<double>(SoundsManager::Sounds.size());
}
BENCHMARK(BM_FrameWith50SoundEmitters);

}  // namespace
