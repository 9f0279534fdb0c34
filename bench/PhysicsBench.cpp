// One physics step with 200 bone bodies (a 10 x 10 x 2 lattice of spheres, each rescaled every
// step as the dough's routines do) and a trigger sweeping through them; reports the time per
// step, the trigger contacts per step and the allocations per step (there must be none).
// BM_PhysicsVsBareBullet steps the same lattice through the engine and through a bare Bullet
// world side by side and reports the ratio: the cost of the engine's sync.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/scene/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "support/AllocCounter.h"

using namespace knead;

namespace {

// The lattice is kSide by kSide by kLayers, so 10 * 10 * 2 = 200 bones, numbered in the order x,
// z, y. Bone (3, 4, 1) has index 3 * 20 + 4 * 2 + 1 = 69.
constexpr int kSide = 10;
constexpr int kLayers = 2;
constexpr float kStep = 0.02f;
constexpr int kSweepSteps = 200;  // one pass across the lattice and back

// Counts callbacks without telling colliders apart, and is never reset, so a reader takes the
// difference between two readings.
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
                // Without the frozen argument the bodies are kinematic and follow their
                // transforms. With it they are simulated bodies, and the constraints below hold
                // them in place.
                body->SetKinematic(!frozen);
                if (frozen) body->SetConstraints(RigidBodyConstraints::FreezeAll);
                // At the largest scale the step sets, 1.1, this radius becomes 0.495. Neighbours
                // stand 1.0 apart, so the bones do not touch each other.
                bone->AddComponent<SphereCollider>()->SetRadius(0.45f);
                bones.push_back(&bone->GetTransform());
            }
    SceneObject* mixer = world.CreateObject("mixer");
    mixer->AddComponent<RigidBody>()->SetKinematic(true);
    auto* trigger = mixer->AddComponent<SphereCollider>();
    trigger->SetRadius(1.0f);
    trigger->SetTrigger(true);
    // Sits on the mixer beside the trigger collider, so it counts the sweeping trigger's contacts.
    auto* counter = mixer->AddComponent<ContactCounter>();

    long stepIndex = 0;
    // One measured step: rescale the bones, move the trigger, then run physics, in that order so
    // the step sees this step's poses. Each bone's sine is 0.05 radians ahead of the one before,
    // so sizes differ across the lattice and stay between 0.9 and 1.1.
    auto step = [&] {
        ++stepIndex;
        float phase = static_cast<float>(stepIndex) * 0.1f;
        for (size_t i = 0; i < bones.size(); ++i)
            bones[i]->SetLocalScale(
                Vec3::One() * (1.0f + 0.1f * std::sin(phase + 0.05f * static_cast<float>(i))));
        float sweep = static_cast<float>(stepIndex % kSweepSteps) / kSweepSteps;  // 0..1
        float x = -1.5f + 12.0f * (sweep < 0.5f ? 2 * sweep : 2 - 2 * sweep);
        // A height of 0.5 lies midway between the layers at 0 and 1, so the trigger reaches both.
        mixer->GetTransform().SetPosition({x, 0.5f, 4.5f + 2.0f * std::sin(phase * 0.3f)});
        // Physics is called directly rather than through a whole world frame, so the time holds
        // only this step and the transform writes above.
        physics.OnPhysicsStep(kStep);
    };

    for (int i = 0; i < 2 * kSweepSteps; ++i) step();  // warm: every pair the sweep makes, once
    // Both baselines are read after the setup and the warm steps, so building the scene and
    // first-time growth do not count as allocations of the step.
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
    // The extra one is the mixer, which makes 201 bodies.
    state.counters["bodies"] = static_cast<double>(bones.size() + 1);
    // A single allocation on either counter turns the run into an error, so this benchmark also
    // acts as a test of the allocation rule.
    if (heap != 0 || library != 0) state.SkipWithError("the physics step allocated");
}
BENCHMARK(BM_PhysicsStep200Bones)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Depends on the step index alone, so two lattices at the same index get the same trigger position
// and phase. Index 50 gives a sweep of 0.25, x = -1.5 + 12 * 0.5 = 4.5, a phase of 5 and z = 4.5 +
// 2 * sin(1.5), about 6.5. At index 100 x peaks at 10.5, past the last bone at 9, and at 200 it is
// back at -1.5.
float Sweep(long stepIndex, Vec3& at) {
    float phase = static_cast<float>(stepIndex) * 0.1f;
    float sweep = static_cast<float>(stepIndex % kSweepSteps) / kSweepSteps;
    at = {-1.5f + 12.0f * (sweep < 0.5f ? 2 * sweep : 2 - 2 * sweep), 0.5f,
          4.5f + 2.0f * std::sin(phase * 0.3f)};
    return phase;
}

float BoneScale(float phase, size_t i) { return 1.0f + 0.1f * std::sin(phase + 0.05f * static_cast<float>(i)); }

// The lattice through the engine: scene objects with kinematic bodies and sphere colliders.
struct EngineLattice {
    // Must stay declared before the physics reference, whose initialiser reads it.
    World world;
    PhysicsWorld& physics = world.System<PhysicsWorld>();
    std::vector<Transform*> bones;
    SceneObject* mixer = nullptr;
    ContactCounter* counter = nullptr;
    long stepIndex = 0;

    EngineLattice() {
        SceneObject* dough = world.CreateObject("dough");
        for (int x = 0; x < kSide; ++x)
            for (int z = 0; z < kSide; ++z)
                for (int y = 0; y < kLayers; ++y) {
                    SceneObject* bone = world.CreateObject("bone", &dough->GetTransform());
                    bone->layer = 6;
                    bone->GetTransform().SetLocalPosition({x * 1.0f, y * 1.0f, z * 1.0f});
                    bone->AddComponent<RigidBody>()->SetKinematic(true);
                    bone->AddComponent<SphereCollider>()->SetRadius(0.45f);
                    // The loops run in the same order as in BareLattice, so an index names the
                    // same bone on both sides and gets the same scale.
                    bones.push_back(&bone->GetTransform());
                }
        mixer = world.CreateObject("mixer");
        mixer->AddComponent<RigidBody>()->SetKinematic(true);
        auto* trigger = mixer->AddComponent<SphereCollider>();
        trigger->SetRadius(1.0f);
        trigger->SetTrigger(true);
        counter = mixer->AddComponent<ContactCounter>();
    }
    // The index is raised before use, as in BareLattice::Step, so equal numbers of calls keep the
    // two sides on the same path. Without rescaling, the mixer's is the only transform written.
    void Step(bool rescale) {
        Vec3 at;
        float phase = Sweep(++stepIndex, at);
        if (rescale)
            for (size_t i = 0; i < bones.size(); ++i) bones[i]->SetLocalScale(Vec3::One() * BoneScale(phase, i));
        mixer->GetTransform().SetPosition(at);
        physics.OnPhysicsStep(kStep);
    }
};

// The same lattice in Bullet alone: what any code must do for it (rescale the spheres, move
// the trigger, step, and test the trigger's pairs for real contact).
struct BareLattice {
    // Declaration order matters here. The world holds pointers to the four members above it, so
    // they must be built first and destroyed last. The shapes come before the bodies because each
    // body points at its shape and must go first.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btSphereShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btRigidBody* mixer = nullptr;
    // Kept as a member so its storage is reused: resize(0) drops the entries but not the capacity.
    btManifoldArray manifolds;
    long stepIndex = 0;
    long contacts = 0;

    // Keeps Bullet's own dispatch away from pairs with a trigger, because Step tests those itself
    // after the simulation. Without this they would be processed twice a step.
    static void TriggerPairsSkipped(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (!o0->hasContactResponse() || !o1->hasContactResponse()) return;
        btCollisionDispatcher::defaultNearCallback(pair, d, info);
    }

    btRigidBody* Add(float radius, btVector3 at, bool trigger) {
        shapes.push_back(std::make_unique<btSphereShape>(radius));
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shapes.back().get());
        info.m_startWorldTransform.setOrigin(at);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody* b = bodies.back().get();
        // Kinematic and static to the library, as the engine flags bodies its transforms move, so
        // both worlds leave them off the library's list of bodies it integrates.
        int flags = b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT |
                    btCollisionObject::CF_STATIC_OBJECT;
        if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        b->setCollisionFlags(flags);
        b->forceActivationState(DISABLE_DEACTIVATION);
        // Only the trigger's pairs matter: bones pair with the trigger, never with each other.
        world.addRigidBody(b, trigger ? 2 : 1, trigger ? 1 : 2);
        return b;
    }
    BareLattice() {
        world.setForceUpdateAllAabbs(false);
        dispatcher.setNearCallback(&TriggerPairsSkipped);
        for (int x = 0; x < kSide; ++x)
            for (int z = 0; z < kSide; ++z)
                for (int y = 0; y < kLayers; ++y) Add(0.45f, btVector3(x * 1.0f, y * 1.0f, z * 1.0f), false);
        mixer = Add(1.0f, btVector3(0, 0, 0), true);
    }
    void Step(bool rescale) {
        Vec3 at;
        float phase = Sweep(++stepIndex, at);
        if (rescale)
            for (size_t i = 0; i + 1 < shapes.size(); ++i) {
                float s = BoneScale(phase, i);
                shapes[i]->setLocalScaling(btVector3(s, s, s));
            }
        btTransform pose = btTransform::getIdentity();
        pose.setOrigin(btVector3(at.x, at.y, at.z));
        mixer->setWorldTransform(pose);
        world.stepSimulation(kStep, 0, kStep);
        btBroadphasePairArray& pairs = world.getPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            btBroadphasePair& pair = pairs[i];
            auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
            auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
            if (o0->hasContactResponse() && o1->hasContactResponse()) continue;
            btCollisionObjectWrapper w0(nullptr, o0->getCollisionShape(), o0, o0->getWorldTransform(), -1, -1);
            btCollisionObjectWrapper w1(nullptr, o1->getCollisionShape(), o1, o1->getWorldTransform(), -1, -1);
            if (!pair.m_algorithm)
                pair.m_algorithm = dispatcher.findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
            if (!pair.m_algorithm) continue;
            manifolds.resize(0);
            pair.m_algorithm->getAllContactManifolds(manifolds);
            for (int m = 0; m < manifolds.size(); ++m) manifolds[m]->clearManifold();
            btManifoldResult result(&w0, &w1);
            pair.m_algorithm->processCollision(&w0, &w1, world.getDispatchInfo(), &result);
            manifolds.resize(0);
            pair.m_algorithm->getAllContactManifolds(manifolds);
            bool touching = false;
            for (int m = 0; m < manifolds.size() && !touching; ++m)
                for (int j = 0; j < manifolds[m]->getNumContacts(); ++j)
                    if (manifolds[m]->getContactPoint(j).getDistance() <= 0) touching = true;
            contacts += touching;
        }
    }
    ~BareLattice() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
};

// Arg 0: every bone rescaled every step (the dough breathing); arg 1: the bones still, only
// the trigger moving. Each iteration runs one sweep through the engine, then the same sweep
// through bare Bullet, so both see the same machine load; the ratio is the figure to watch.
void BM_PhysicsVsBareBullet(benchmark::State& state) {
    const bool rescale = state.range(0) == 0;
    EngineLattice engine;
    BareLattice bare;
    // Two full sweeps on each side before timing, so both start warm and at the same step index.
    for (int i = 0; i < 2 * kSweepSteps; ++i) {
        engine.Step(rescale);
        bare.Step(rescale);
    }
    using Clock = std::chrono::steady_clock;
    double engineNs = 0, bareNs = 0;
    long steps = 0;
    // Contacts from the warm sweeps are subtracted later through these baselines.
    const long engineContacts = engine.counter->contacts, bareContacts = bare.contacts;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kSweepSteps; ++i) engine.Step(rescale);
        auto t1 = Clock::now();
        for (int i = 0; i < kSweepSteps; ++i) bare.Step(rescale);
        auto t2 = Clock::now();
        engineNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bareNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        // Counts the steps of one side only, since each time is divided by its own side's steps.
        // The benchmark's own time per iteration covers both sweeps, 400 steps in all.
        steps += kSweepSteps;
    }
    const double n = static_cast<double>(steps);
    state.counters["engine_us/step"] = engineNs / n / 1000.0;
    state.counters["bare_us/step"] = bareNs / n / 1000.0;
    state.counters["ratio_vs_bare"] = bareNs > 0 ? engineNs / bareNs : 0.0;
    // The two contact rates stand side by side to show whether both sides found the same work; a
    // ratio between unequal work would mean little.
    state.counters["engine_contacts/step"] = static_cast<double>(engine.counter->contacts - engineContacts) / n;
    state.counters["bare_contacts/step"] = static_cast<double>(bare.contacts - bareContacts) / n;
}
BENCHMARK(BM_PhysicsVsBareBullet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
