// One physics step with 200 bone bodies (a 10 x 10 x 2 lattice of spheres, each rescaled every
// step as the dough's routines do) and a trigger sweeping through them; reports the time per
// step, the trigger contacts per step and the allocations per step (there must be none).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/scene/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "support/AllocCounter.h"

using namespace knead;

namespace {

constexpr int kSide = 10;
constexpr int kLayers = 2;
constexpr float kStep = 0.02f;
constexpr int kSweepSteps = 200;  // one pass across the lattice and back

class ContactCounter : public Component {
  public:
    long contacts = 0;
    void OnTriggerContact(Collider&) override { ++contacts; }
};

// Arg 0: kinematic bones; arg 1: simulated bones with every axis frozen (the mixing stage's
// flour and water after the freeze).
void BM_PhysicsStep200Bones(benchmark::State& state) {
    const bool frozen = state.range(0) == 1;
    World world;
    PhysicsWorld& physics = world.System<PhysicsWorld>();
    SceneObject* dough = world.CreateObject("dough");
    std::vector<Transform*> bones;
    for (int x = 0; x < kSide; ++x)
        for (int z = 0; z < kSide; ++z)
            for (int y = 0; y < kLayers; ++y) {
                SceneObject* bone = world.CreateObject("bone", &dough->GetTransform());
                bone->layer = 6;
                bone->GetTransform().SetLocalPosition({x * 1.0f, y * 1.0f, z * 1.0f});
                auto* body = bone->AddComponent<RigidBody>();
                body->isKinematic = !frozen;
                if (frozen) body->constraints = RigidBodyConstraints::FreezeAll;
                bone->AddComponent<SphereCollider>()->radius = 0.45f;
                bones.push_back(&bone->GetTransform());
            }
    SceneObject* mixer = world.CreateObject("mixer");
    mixer->AddComponent<RigidBody>()->isKinematic = true;
    auto* trigger = mixer->AddComponent<SphereCollider>();
    trigger->radius = 1.0f;
    trigger->isTrigger = true;
    auto* counter = mixer->AddComponent<ContactCounter>();

    long stepIndex = 0;
    auto step = [&] {
        ++stepIndex;
        float phase = static_cast<float>(stepIndex) * 0.1f;
        for (size_t i = 0; i < bones.size(); ++i)
            bones[i]->SetLocalScale(
                Vec3::One() * (1.0f + 0.1f * std::sin(phase + 0.05f * static_cast<float>(i))));
        float sweep = static_cast<float>(stepIndex % kSweepSteps) / kSweepSteps;  // 0..1
        float x = -1.5f + 12.0f * (sweep < 0.5f ? 2 * sweep : 2 - 2 * sweep);
        mixer->GetTransform().SetPosition({x, 0.5f, 4.5f + 2.0f * std::sin(phase * 0.3f)});
        physics.OnPhysicsStep(kStep);
    };

    for (int i = 0; i < 2 * kSweepSteps; ++i) step();  // warm: every pair the sweep makes, once
    const uint64_t heapBefore = bench::AllocationCount();
    const uint64_t libraryBefore = PhysicsWorld::LibraryAllocationCount();
    const long contactsBefore = counter->contacts;
    for (auto _ : state) step();
    const uint64_t heap = bench::AllocationCount() - heapBefore;
    const uint64_t library = PhysicsWorld::LibraryAllocationCount() - libraryBefore;
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs/step"] = benchmark::Counter(static_cast<double>(heap) / n);
    state.counters["lib_allocs/step"] = benchmark::Counter(static_cast<double>(library) / n);
    state.counters["contacts/step"] =
        benchmark::Counter(static_cast<double>(counter->contacts - contactsBefore) / n);
    state.counters["bodies"] = static_cast<double>(bones.size() + 1);
    if (heap != 0 || library != 0) state.SkipWithError("the physics step allocated");
}
BENCHMARK(BM_PhysicsStep200Bones)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
