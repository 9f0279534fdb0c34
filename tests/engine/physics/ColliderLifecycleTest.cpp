// Colliders and bodies joining and leaving the world: activation, destruction, scene files,
// several colliders on one object.
#include <gtest/gtest.h>

#include "PhysicsTestKit.h"
#include "engine/base/Json.h"

using namespace knead;
using namespace knead::test;

namespace {

// Checks which colliders the physics world holds as objects are switched off, destroyed,
// reparented, loaded or cloned. Each test builds a small scene, changes it, then compares the
// collider count, resting heights or ray hits with values worked out by hand. Destruction takes
// effect only when a frame runs, so those tests step once before they look.
int InWorld(World& w) {
    return w.System<PhysicsWorld>().CollidersInWorld();
}

TEST(ColliderLifecycle, InactiveObjectsLeaveTheWorldAndReturn) {
    World world;
    SceneObject* root = world.CreateObject("root");
    SceneObject* a = MakeSphere(world, "a", {0, 0, 0});
    SceneObject* b = MakeBox(world, "b", {3, 0, 0}, {1, 1, 1}, false, BodyKind::Kinematic);
    a->GetTransform().SetParent(&root->GetTransform());
    b->GetTransform().SetParent(&root->GetTransform());
    EXPECT_EQ(InWorld(world), 2);
    // Only the parent is switched, so both children must follow its state: 2, then 0, then 2
    // again.
    root->SetActive(false);
    EXPECT_EQ(InWorld(world), 0);
    root->SetActive(true);
    EXPECT_EQ(InWorld(world), 2);
    b->GetComponent<RigidBody>()->SetEnabled(false);  // the collider stays, now static
    EXPECT_EQ(InWorld(world), 2);
    b->GetComponent<Collider>()->SetEnabled(false);
    EXPECT_EQ(InWorld(world), 1);
}

TEST(ColliderLifecycle, DestroyedCollidersAndObjectsLeave) {
    World world;
    SceneObject* floor = MakeBox(world, "floor", {0, -0.5f, 0}, {10, 1, 10});
    SceneObject* ball = MakeSphere(world, "ball", {0, 0.5f, 0}, 0.5f, false, BodyKind::Dynamic);
    Steps(world, 20);
    // The floor's top is at -0.5 + 0.5 = 0, so a ball of radius 0.5 rests with its centre at 0.5.
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.02f);
    // Only the collider goes; the floor object stays, so GetComponent can be asked for it after
    // the step.
    world.Destroy(floor->GetComponent<Collider>());
    Steps(world, 1);
    EXPECT_EQ(floor->GetComponent<Collider>(), nullptr);
    EXPECT_EQ(InWorld(world), 1);
    Steps(world, 20);
    EXPECT_LT(ball->GetTransform().Position().y, 0);  // nothing holds it now
    world.Destroy(ball);
    Steps(world, 1);
    EXPECT_EQ(InWorld(world), 0);
}

TEST(ColliderLifecycle, DestroyingABodysColliderLeavesAShapelessBody) {
    World world;
    SceneObject* ball = MakeSphere(world, "ball", {0, 0, 0}, 0.5f, false, BodyKind::Dynamic);
    world.Destroy(ball->GetComponent<Collider>());
    Steps(world, 1);
    // Measured after the step that removes the collider, so the next drop belongs to the body
    // alone.
    float y = ball->GetTransform().Position().y;
    Steps(world, 1);
    EXPECT_LT(ball->GetTransform().Position().y, y);
    RaycastHit hit;
    // The ray runs straight down the ball's own axis, so it would hit if the sphere were still
    // there.
    EXPECT_FALSE(Physics::Raycast({{0, 10, 0}, Vec3::Down()}, 100, kAllLayers, hit));
}

TEST(ColliderLifecycle, SeveralCollidersOnOneBody) {
    World world;
    MakeBox(world, "floor", {0, -0.5f, 0}, {10, 1, 10});
    SceneObject* o = world.CreateObject("dumbbell");
    o->GetTransform().SetPosition({0, 3, 0});
    o->AddComponent<RigidBody>();
    auto* main = o->AddComponent<SphereCollider>();
    auto* extra = o->AddComponent<SphereCollider>();
    extra->SetCenter({0, 1, 0});
    auto* sensor = o->AddComponent<SphereCollider>();
    sensor->SetTrigger(true);
    sensor->SetRadius(0.2f);
    EXPECT_EQ(main->AttachedRigidBody(), o->GetComponent<RigidBody>());
    // The floor plus the three spheres; the trigger counts like the solid ones.
    EXPECT_EQ(InWorld(world), 4);
    Steps(world, 150);
    // The first solid collider carries the body; the others ride along with it.
    EXPECT_NEAR(o->GetTransform().Position().y, 0.5f, 0.02f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({{0, 10, 0}, Vec3::Down()}, 100, kAllLayers, hit));
    // The upper sphere sits 1 above the body, so its top is at 0.5 + 1 + 0.5 = 2, and the ray from
    // above meets it first.
    EXPECT_EQ(hit.collider, extra);
    EXPECT_NEAR(hit.point.y, 2.0f, 0.03f);
    // Colliders of one object never report contacts with each other.
    ContactProbe* probe = Probe(o);
    // The sensor lies wholly inside the main sphere and, reaching down to 0.3, clear of the floor,
    // so any contact counted here would come from its own object.
    EXPECT_EQ(ContactsPerStep(world, probe, 3), std::vector<int>(3, 0));
}

TEST(ColliderLifecycle, CollidersBelowABodyMoveWithIt) {
    World world;
    SceneObject* ball = MakeSphere(world, "ball", {0, 10, 0}, 0.5f, false, BodyKind::Dynamic);
    SceneObject* arm =
        MakeBox(world, "arm", {0.4f, 10, 0}, {1, 0.2f, 0.2f});  // reaches into the ball
    arm->GetTransform().SetParent(&ball->GetTransform());
    SceneObject* sensor = MakeSphere(world, "sensor", {0, 10, 0}, 0.2f, true);  // inside the ball
    sensor->GetTransform().SetParent(&ball->GetTransform());
    ContactProbe* probe = Probe(ball);
    Steps(world, 10);
    // Falls freely: neither child pushes its own body nor reports touching it.
    Vec3 p = ball->GetTransform().Position();
    // Velocity is updated before position, so step k falls k * g * dt * dt. Ten steps sum to 1 + 2
    // + ... + 10 = 55, a drop of about 0.216.
    EXPECT_NEAR(p.y, 10 - 9.81f * 0.02f * 0.02f * 55, 1e-3f);
    // The arm overlaps the ball off-centre, so a push between them would show up as sideways
    // drift.
    EXPECT_NEAR(p.x, 0, 1e-5f);
    EXPECT_EQ(probe->total, 0);
    RaycastHit hit;
    // At x = 0.85 the ray passes outside the ball, which ends at 0.5, but within the arm, which
    // spans -0.1 to 0.9. The arm's top is half its 0.2 height above the ball's centre.
    ASSERT_TRUE(Physics::Raycast({{0.85f, 20, 0}, Vec3::Down()}, 100, kAllLayers, hit));
    EXPECT_EQ(hit.collider, arm->GetComponent<Collider>());
    EXPECT_NEAR(hit.point.y, p.y + 0.1f, 1e-3f);
    // Detached, the sensor is on its own and touches the ball it was part of.
    sensor->GetTransform().SetParent(nullptr);
    // In one step the ball falls only about 0.04, so the two still overlap and exactly one contact
    // is due.
    Steps(world, 1);
    EXPECT_EQ(probe->total, 1);
}

TEST(ColliderLifecycle, ScenesLoadCollidersAndBodies) {
    World world;
    Json doc = Json::parse(R"({"name": "T", "objects": [
        {"id": 1, "name": "floor", "parent": 0, "active": true, "layer": 2,
         "position": [0, -0.5, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
         "components": [{"type": "BoxCollider", "id": 2, "enabled": true,
                         "fields": {"size": [10, 1, 10]}}]},
        {"id": 3, "name": "bone", "parent": 0, "active": true, "layer": 4,
         "position": [0, 3, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
         "components": [{"type": "RigidBody", "id": 4, "enabled": true,
                         "fields": {"mass": 2, "drag": 0.5, "angularDrag": 1, "useGravity": true,
                                    "isKinematic": false, "constraints": 56}},
                        {"type": "CapsuleCollider", "id": 5, "enabled": true,
                         "fields": {"radius": 0.25, "height": 1, "direction": 2,
                                    "center": [0, 0, 0]}}]},
        {"id": 6, "name": "mixer", "parent": 0, "active": true, "layer": 6,
         "position": [5, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
         "components": [{"type": "SphereCollider", "id": 7, "enabled": true,
                         "fields": {"radius": 2, "isTrigger": true}}]}]})");
    ASSERT_TRUE(world.LoadSceneFromJson(doc, "T"));
    SceneObject* bone = world.Find("bone");
    ASSERT_NE(bone, nullptr);
    auto* rb = bone->GetComponent<RigidBody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->Mass(), 2);
    // The file's plain number 56 must arrive as this constraint, which also keeps the capsule from
    // tipping over as it lands.
    EXPECT_EQ(rb->Constraints(), RigidBodyConstraints::FreezeRotation);
    EXPECT_EQ(bone->GetComponent<CapsuleCollider>()->Direction(), 2);
    EXPECT_TRUE(world.Find("mixer")->GetComponent<SphereCollider>()->IsTrigger());
    EXPECT_EQ(InWorld(world), 3);
    Steps(world, 200);
    // Lying along z, the capsule rests at its radius, 0.25; upright it would rest at half its
    // height, 0.5.
    EXPECT_NEAR(bone->GetTransform().Position().y, 0.25f, 0.02f);
    RaycastHit hit;
    // The mask admits only layer 6, the mixer's, and the hit at y = 2 is the top of its trigger
    // sphere of radius 2.
    ASSERT_TRUE(Physics::Raycast({{5, 10, 0}, Vec3::Down()}, 100, 1u << 6, hit));
    EXPECT_NEAR(hit.point.y, 2, 1e-3f);
}

TEST(ColliderLifecycle, ClonedObjectsBringTheirPhysics) {
    World world;
    SceneObject* ball = MakeSphere(world, "ball", {0, 5, 0}, 0.5f, false, BodyKind::Dynamic);
    ball->GetComponent<RigidBody>()->SetUseGravity(false);
    SceneObject* copy = world.Instantiate(*ball, Vec3{4, 5, 0}, Quat::Identity());
    EXPECT_EQ(InWorld(world), 2);
    // Changed on the copy alone: the original must keep hovering, which shows that the two bodies
    // do not share settings.
    copy->GetComponent<RigidBody>()->SetUseGravity(true);
    Steps(world, 10);
    EXPECT_NEAR(ball->GetTransform().Position().y, 5, 1e-6f);
    EXPECT_LT(copy->GetTransform().Position().y, 5);
    EXPECT_NEAR(copy->GetTransform().Position().x, 4, 1e-6f);
}

}  // namespace
