// Physics steps allocate nothing once warm: neither our code nor the physics library, with bones
// scaled every step, a trigger sweeping through them, bodies at rest and ray casts.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "PhysicsTestKit.h"
#include "engine/assets/Mesh.h"
#include "support/AllocationCounter.h"

using namespace knead;
using namespace knead::test;

namespace {

// Grows and shrinks its bone every step, as the dough's routines do.
class Breather : public Component {
  public:
    float phase = 0;
    void OnPhysicsStep() override {
        phase += 0.3f;
        GetTransform().SetLocalScale(Vec3::One() * (1.0f + 0.3f * std::sin(phase)));
    }
};

// Sweeps back and forth along x and counts what it touches.
class Sweeper : public Component {
  public:
    float t = 0;
    int contacts = 0;
    void OnPhysicsStep() override {
        t += 0.02f;
        GetTransform().SetPosition({6.0f * std::sin(t), 0.5f, 0.5f});
    }
    void OnTriggerContact(Collider&) override { ++contacts; }
};

TEST(PhysicsNoAllocation, StepsAndQueriesOnceWarm) {
    World world;
    for (int x = 0; x < 8; ++x)
        for (int z = 0; z < 2; ++z) {
            SceneObject* bone = MakeSphere(world, "bone", {x - 3.5f, 0.5f, z * 1.0f}, 0.4f, false,
                                           x % 2 ? BodyKind::Kinematic : BodyKind::FrozenAll);
            bone->AddComponent<Breather>()->phase = 0.1f * x;
        }
    SceneObject* mixer =
        MakeSphere(world, "mixer", {0, 0.5f, 0.5f}, 0.6f, true, BodyKind::Kinematic);
    auto* sweeper = mixer->AddComponent<Sweeper>();
    MakeBox(world, "floor", {0, -0.5f, 0}, {30, 1, 30});
    for (int i = 0; i < 4; ++i)
        MakeSphere(world, "ball", {10.0f + i, 1.0f + i, 0}, 0.5f, false, BodyKind::Dynamic);
    SceneObject* surface = world.CreateObject("surface");
    surface->GetTransform().SetPosition({-10, 0, 0});
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
    mesh->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh->subMeshes = {{0, 1, 2, 0, 2, 3}};
    surface->AddComponent<MeshCollider>()->SetMesh(mesh);

    PhysicsWorld& physics = world.System<PhysicsWorld>();
    RaycastHit hit;
    auto frame = [&] {
        world.RunFrame(world.Time().fixedDeltaTime);
        physics.Raycast(Down({-9, 3, 1}), 10, kAllLayers, hit);
        physics.Raycast(Down({0, 3, 0.5f}), 10, 1u << 3, hit);
    };
    // Warm: a whole sweep, so every pair the trigger can form has been formed once.
    for (int i = 0; i < 400; ++i) frame();
    long before = knead::test::AllocationCount();
    uint64_t libraryBefore = PhysicsWorld::LibraryAllocationCount();
    int contactsBefore = sweeper->contacts;
    for (int i = 0; i < 300; ++i) frame();
    EXPECT_EQ(knead::test::AllocationCount() - before, 0);
    EXPECT_EQ(PhysicsWorld::LibraryAllocationCount() - libraryBefore, 0u);
    EXPECT_GT(sweeper->contacts - contactsBefore, 100);
    EXPECT_TRUE(physics.Raycast(Down({-9, 3, 1}), 10, kAllLayers, hit));
    EXPECT_GT(PhysicsWorld::LibraryAllocationCount(), 0u);  // the hook does count
}

}  // namespace
