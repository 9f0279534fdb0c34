// Rigid bodies: gravity, drag, forces and impulses, resting contact, constraints, kinematic
// bodies following their transforms and simulated ones writing their pose back.
#include <gtest/gtest.h>

#include "PhysicsTestKit.h"
#include "engine/scene/JsonRecord.h"

using namespace knead;
using namespace knead::test;

namespace {

// Steps small worlds at a fixed 0.02 interval and compares where bodies end up with numbers worked
// out by hand. A typical test makes an object through the kit with a BodyKind, changes its
// RigidBody through setters, calls Steps, then reads velocity from the body and pose from the
// Transform. Queued forces, moves and edited settings take effect in a step, so the order of
// setter, read and Steps matters. Tests with several variants loop over a table and build a fresh
// World per entry, so no velocity or contact carries over.
constexpr float kStep = 0.02f;
// Magnitude only; gravity acts along -y. Both constants must match the world's own step length and
// default gravity, or the fall expectations drift apart from the simulation.
constexpr float kG = 9.81f;

// Semi-implicit Euler from rest: v += g dt, then x += v dt.
float FallenAfter(int steps) {
    // After step k the speed is k g dt, so the distances add up to g dt² (1 + 2 + ... + n). For 50
    // steps that is 9.81 * 0.0004 * 1275 = 5.003, not the 4.905 of the continuous formula. It
    // holds only for a fall from rest without drag.
    return kG * kStep * kStep * static_cast<float>(steps * (steps + 1)) / 2.0f;
}

TEST(RigidBody, FallsUnderGravityAndWritesItsPoseBack) {
    // The collider's centre is offset from the object's origin in two of the three runs. The pose
    // written back must still be the object's own, so an offset that leaked in would show up as an
    // error of 1 in y or 0.5 in x.
    for (Vec3 center : {Vec3{0, 0, 0}, Vec3{0, 1, 0}, Vec3{0.5f, 0, 0}}) {
        SCOPED_TRACE(center.y + center.x);
        World world;
        SceneObject* ball = MakeSphere(world, "ball", {1, 10, 2}, 0.5f, false, BodyKind::Dynamic);
        ball->GetComponent<SphereCollider>()->SetCenter(center);
        auto* rb = ball->GetComponent<RigidBody>();
        // 50 steps of 0.02 make one second, which is why the expected speed is exactly kG.
        Steps(world, 50);
        EXPECT_NEAR(rb->Velocity().y, -kG, 1e-3f);
        Vec3 p = ball->GetTransform().Position();
        EXPECT_NEAR(p.y, 10 - FallenAfter(50), 1e-3f);
        EXPECT_NEAR(p.x, 1, 1e-5f);
        EXPECT_NEAR(p.z, 2, 1e-5f);
        EXPECT_EQ(ball->GetTransform().Rotation(), Quat::Identity());
    }
}

TEST(RigidBody, FallsStraightDownUnderARotatedParent) {
    World world;
    SceneObject* holder = world.CreateObject("holder");
    holder->GetTransform().SetPosition({5, 0, 0});
    holder->GetTransform().SetRotation(AngleAxis(90, {0, 0, 1}));
    SceneObject* ball = MakeSphere(world, "ball", {5, 10, 0}, 0.5f, false, BodyKind::Dynamic);
    // The ball keeps its world position here, so its local position becomes (10, 0, 0): the
    // holder's x axis points along world y. Write-back must convert the world pose into this
    // turned frame; storing world values as local ones would send the ball sideways.
    ball->GetTransform().SetParent(&holder->GetTransform());
    Steps(world, 25);
    Vec3 p = ball->GetTransform().Position();
    EXPECT_NEAR(p.x, 5, 1e-4f);
    EXPECT_NEAR(p.y, 10 - FallenAfter(25), 1e-3f);
}

TEST(RigidBody, GravityOffStaysPut) {
    World world;
    SceneObject* ball =
        MakeSphere(world, "ball", {0, 3, 0}, 0.5f, false, BodyKind::DynamicNoGravity);
    Steps(world, 20);
    // Compared exactly, not within a tolerance: a body with nothing acting on it must not pick up
    // rounding from being written back 20 times.
    EXPECT_EQ(ball->GetTransform().Position(), Vec3(0, 3, 0));
    ball->GetComponent<RigidBody>()->SetUseGravity(true);
    // The fall is counted from the switch, since the 20 idle steps left no speed behind: 3 - 9.81
    // * 0.0004 * 55 = 2.784.
    Steps(world, 10);
    EXPECT_NEAR(ball->GetTransform().Position().y, 3 - FallenAfter(10), 1e-3f);
}

TEST(RigidBody, WorldGravityCanChange) {
    World world;
    SceneObject* ball = MakeSphere(world, "ball", {0, 0, 0}, 0.5f, false, BodyKind::Dynamic);
    // The new vector replaces the default instead of adding to it: z gains 5 * 0.2 = 1 over ten
    // steps while y stays at 0.
    world.System<PhysicsWorld>().SetGravity({0, 0, 5});
    Steps(world, 10);
    EXPECT_NEAR(ball->GetComponent<RigidBody>()->Velocity().z, 1.0f, 1e-4f);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0, 1e-6f);
}

TEST(RigidBody, DragSlowsByOneOverOnePlusDragTimesStep) {
    World world;
    SceneObject* ball =
        MakeSphere(world, "ball", {0, 0, 0}, 0.5f, false, BodyKind::DynamicNoGravity);
    auto* rb = ball->GetComponent<RigidBody>();
    rb->SetDrag(1);
    rb->SetVelocity({10, 0, 0});
    // Each step divides the velocity by 1 + drag * dt. With drag 1 that is 1.02, giving 9.804
    // after one step and 8.203 after ten.
    Steps(world, 1);
    EXPECT_NEAR(rb->Velocity().x, 10 / 1.02f, 1e-4f);
    Steps(world, 9);
    EXPECT_NEAR(rb->Velocity().x, 10 / std::pow(1.02f, 10.0f), 1e-3f);
    // A large drag stops the body in a few steps without ever reversing it.
    rb->SetDrag(1000);
    // Drag 1000 makes the divisor 1 + 1000 * 0.02 = 21, so 8.203 becomes 0.391. Multiplying by 1 -
    // drag * dt instead would give a factor of -19 and throw the body backwards.
    Steps(world, 1);
    EXPECT_GT(rb->Velocity().x, 0);
    EXPECT_NEAR(rb->Velocity().x, 10 / std::pow(1.02f, 10.0f) / 21, 1e-3f);
}

TEST(RigidBody, AngularDragSlowsTurning) {
    World world;
    auto* rb = MakeSphere(world, "ball", {0, 0, 0}, 0.5f, false, BodyKind::DynamicNoGravity)
                   ->GetComponent<RigidBody>();
    // Pins the default, because the expectation below relies on it: 2 / 1.001 = 1.998, far enough
    // from 2 for the tolerance to tell that drag was applied.
    EXPECT_FLOAT_EQ(rb->AngularDrag(), 0.05f);
    rb->SetAngularVelocity({0, 2, 0});
    Steps(world, 1);
    EXPECT_NEAR(rb->AngularVelocity().y, 2 / (1 + 0.05f * kStep), 1e-4f);
}

TEST(RigidBody, ForceModes) {
    World world;
    auto* rb = MakeSphere(world, "ball", {0, 0, 0}, 0.5f, false, BodyKind::DynamicNoGravity)
                   ->GetComponent<RigidBody>();
    // A mass other than 1 separates the modes: Impulse and the default force divide by it,
    // VelocityChange and Acceleration do not.
    rb->SetMass(2);
    rb->AddForce({4, 0, 0}, ForceMode::Impulse);  // at once: 4 / 2
    EXPECT_NEAR(rb->Velocity().x, 2, 1e-6f);
    rb->AddForce({1, 0, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb->Velocity().x, 3, 1e-6f);
    rb->SetVelocity({});

    rb->AddForce({4, 0, 0});  // continuous: 4 / 2 * 0.02 during the next step only
    // A continuous force is only stored until a step runs, so the velocity is still exactly zero
    // here.
    EXPECT_EQ(rb->Velocity().x, 0);
    Steps(world, 1);
    EXPECT_NEAR(rb->Velocity().x, 0.04f, 1e-5f);
    // This second step must add nothing: the force was used up by the step before. Had it stayed,
    // the velocity would be 0.08.
    Steps(world, 1);
    EXPECT_NEAR(rb->Velocity().x, 0.04f, 1e-5f);
    rb->AddForce({1, 0, 0}, ForceMode::Acceleration);
    // Acceleration skips the mass, so 1 * 0.02 is added to 0.04. Treated as a force it would add
    // half of that and give 0.05.
    Steps(world, 1);
    EXPECT_NEAR(rb->Velocity().x, 0.06f, 1e-5f);

    // A force added again every step pushes steadily (as the mixer pulls loose objects in).
    class Pusher : public Component {
      public:
        // Must be set before the next step, since OnPhysicsStep uses it unchecked; the test
        // assigns it in the statement that adds the component.
        RigidBody* body = nullptr;
        void OnPhysicsStep() override { body->AddForce({0, 0, 2}); }
    };
    rb->GetSceneObject().AddComponent<Pusher>()->body = rb;
    // Ten steps must give ten pushes of 2 / 2 * 0.02, so 0.2 in total. This holds only if
    // OnPhysicsStep runs before the forces of the same step are applied; running after them would
    // lose one push and give 0.18.
    Steps(world, 10);
    EXPECT_NEAR(rb->Velocity().z, 10 * 2 / 2.0f * kStep, 1e-4f);
}

TEST(RigidBody, KinematicBodiesIgnoreForcesAndGravity) {
    World world;
    SceneObject* o = MakeSphere(world, "k", {0, 1, 0}, 0.5f, false, BodyKind::Kinematic);
    auto* rb = o->GetComponent<RigidBody>();
    rb->AddForce({100, 0, 0});
    // Covers both routes, the stored force and the one that changes velocity at once; neither may
    // leave a trace on a kinematic body.
    rb->AddForce({100, 0, 0}, ForceMode::Impulse);
    Steps(world, 10);
    EXPECT_EQ(o->GetTransform().Position(), Vec3(0, 1, 0));
    EXPECT_EQ(rb->Velocity(), Vec3::Zero());
}

TEST(RigidBody, ComesToRestOnAStaticBox) {
    struct Case {
        const char* name;
        void (*add)(SceneObject*);
        // Height of the object's origin when its shape lies on the floor, whose top is at y = 0:
        // half the box's side, or the radius for round shapes.
        float restY;
    };
    const Case cases[] = {
        {"sphere", [](SceneObject* o) { o->AddComponent<SphereCollider>()->SetRadius(0.5f); }, 0.5f},
        {"box",
         [](SceneObject* o) {
             o->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
         },
         0.5f},
        {"capsule lying",
         [](SceneObject* o) {
             auto* c = o->AddComponent<CapsuleCollider>();
             c->SetRadius(0.25f);
             c->SetHeight(2);
             // Direction 0 lays the capsule along x, so it rests on its side at its radius, 0.25.
             // Standing upright it would rest at half its height, 1.
             c->SetDirection(0);
         },
         0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        MakeBox(world, "floor", {0, -0.5f, 0}, {10, 1, 10});
        SceneObject* o = world.CreateObject(c.name);
        o->GetTransform().SetPosition({0, 2, 0});
        // The body is added before its collider, so it takes in a shape that arrives later.
        auto* rb = o->AddComponent<RigidBody>();
        c.add(o);
        // Three seconds: the longest drop here, 1.75, takes about 0.6 s, and the rest is left for
        // settling.
        Steps(world, 150);
        EXPECT_NEAR(o->GetTransform().Position().y, c.restY, 0.02f);
        EXPECT_LT(rb->Velocity().Length(), 0.05f);
    }
}

TEST(RigidBody, FrozenBodiesStillBlock) {
    World world;
    MakeBox(world, "frozen", {0, 0, 0}, {2, 1, 2}, false, BodyKind::FrozenAll);
    SceneObject* ball = MakeSphere(world, "ball", {0, 2, 0}, 0.5f, false, BodyKind::Dynamic);
    Steps(world, 150);
    // Box top at 0.5 plus ball radius 0.5. A frozen box that gave way to gravity or to the impact
    // would leave the ball lower.
    EXPECT_NEAR(ball->GetTransform().Position().y, 1.0f, 0.02f);
}

TEST(RigidBody, ConstraintsFreezeAxes) {
    struct Case {
        const char* name;
        RigidBodyConstraints constraints;
        Vec3 impulse;
        Vec3 spin;
        // The impulse equals the expected velocity on free axes because the body has its default
        // mass of 1.
        Vec3 expectedVelocity;  // after the impulse, before any step
        Vec3 expectedSpin;
    };
    using C = RigidBodyConstraints;
    const Case cases[] = {
        {"none", C::None, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
        {"position y", C::FreezePositionY, {1, 2, 3}, {}, {1, 0, 3}, {}},
        {"position x and z", C::FreezePositionX | C::FreezePositionZ, {1, 2, 3}, {}, {0, 2, 0}, {}},
        {"rotation y", C::FreezeRotationY, {}, {3, 3, 3}, {}, {3, 0, 3}},
        {"rotation", C::FreezeRotation, {1, 0, 0}, {3, 3, 3}, {1, 0, 0}, {}},
        {"all", C::FreezeAll, {1, 2, 3}, {3, 3, 3}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        SceneObject* o = MakeSphere(world, "ball", {0, 5, 0}, 0.5f, false, BodyKind::Dynamic);
        auto* rb = o->GetComponent<RigidBody>();
        // Constraints come first, because the impulse and the spin are filtered as they are
        // applied: the frozen components are already gone before a step runs.
        rb->SetConstraints(c.constraints);
        rb->AddForce(c.impulse, ForceMode::Impulse);
        rb->SetAngularVelocity(c.spin);
        EXPECT_EQ(rb->Velocity(), c.expectedVelocity);
        EXPECT_EQ(rb->AngularVelocity(), c.expectedSpin);
        Vec3 start = o->GetTransform().Position();
        Steps(world, 20);
        Vec3 moved = o->GetTransform().Position() - start;
        const RigidBodyConstraints axis[3] = {C::FreezePositionX, C::FreezePositionY,
                                              C::FreezePositionZ};
        for (int i = 0; i < 3; ++i) {
            // Frozen axes do not move at all; free ones move (y under gravity at least).
            if (HasConstraint(c.constraints, axis[i])) {
                // Exact zero, since even a tiny drift on a frozen axis would build up over a long
                // run.
                EXPECT_EQ(moved[i], 0.0f) << "axis " << i;
            } else if (i == 1 || c.impulse[i] != 0) {
                // On y the upward impulse of 2 and gravity nearly cancel after 20 steps: 0.8 up
                // against 0.824 down leaves -0.024. Changing the step count or the impulse could
                // bring this to zero and break the check.
                EXPECT_NE(moved[i], 0.0f) << "axis " << i;
            }
        }
        if (c.expectedSpin == Vec3::Zero()) {
            EXPECT_EQ(o->GetTransform().Rotation(), Quat::Identity());
        } else {
            EXPECT_NE(o->GetTransform().Rotation(), Quat::Identity());
        }
    }
}

// The step's per-body passes (moves, forces, write-back) are left out while no body in the
// world is simulated; each case is a world of one kinematic sphere, where what it asks for
// must still happen (or, for a kinematic body's force, be forgotten).
TEST(RigidBody, RequestsOfAWorldWithNothingSimulated) {
    struct Case {
        const char* name;
        void (*act)(World& world, RigidBody& rb);
        Vec3 position;  // where the sphere, started at rest at (0, 5, 0), must end
    };
    const Case cases[] = {
        {"a move", [](World& w, RigidBody& rb) {
             rb.MovePosition({1, 2, 3});
             Steps(w, 1);
         }, {1, 2, 3}},
        {"a move requested while disabled, done once enabled", [](World& w, RigidBody& rb) {
             rb.SetEnabled(false);
             rb.MovePosition({1, 2, 3});
             Steps(w, 1);
             rb.SetEnabled(true);
             Steps(w, 1);
         }, {1, 2, 3}},
        {"a force on the kinematic body, forgotten when it is released", [](World& w, RigidBody& rb) {
             // Mass 1 and force 100 would give a speed of 2 in one step and 0.12 of travel over
             // the three steps after release, so a force that was kept is easily seen. Gravity is
             // turned off so nothing else moves the body.
             rb.AddForce({100, 0, 0});
             rb.AddForce({0, 100, 0}, ForceMode::Acceleration);
             Steps(w, 1);
             rb.SetKinematic(false);
             rb.SetUseGravity(false);
             Steps(w, 3);
         }, {0, 5, 0}},
        {"a force added while disabled and kinematic, forgotten", [](World& w, RigidBody& rb) {
             rb.SetEnabled(false);
             rb.AddForce({100, 0, 0});
             rb.SetEnabled(true);
             Steps(w, 1);
             rb.SetKinematic(false);
             rb.SetUseGravity(false);
             Steps(w, 3);
         }, {0, 5, 0}},
        {"released after steps with nothing simulated, it falls", [](World& w, RigidBody& rb) {
             Steps(w, 3);
             // Release must bring the skipped passes back from the very next step: four steps give
             // 9.81 * 0.0004 * 10 = 0.039, and starting a step late would give only 0.024.
             rb.SetKinematic(false);
             Steps(w, 4);
         }, {0, 5 - FallenAfter(4), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        SceneObject* o = MakeSphere(world, "k", {0, 5, 0}, 0.5f, false, BodyKind::Kinematic);
        auto* rb = o->GetComponent<RigidBody>();
        // Runs one step with nothing simulated before acting, so the request meets a world that is
        // already leaving the passes out.
        Steps(world, 1);
        c.act(world, *rb);
        const Vec3 at = o->GetTransform().Position();
        EXPECT_NEAR(at.x, c.position.x, 1e-4f);
        EXPECT_NEAR(at.y, c.position.y, 1e-4f);
        EXPECT_NEAR(at.z, c.position.z, 1e-4f);
    }
}

TEST(RigidBody, KinematicFollowsItsTransformAndPushes) {
    World world;
    SceneObject* pusher =
        MakeBox(world, "pusher", {0, 0, 0}, {1, 1, 1}, false, BodyKind::Kinematic);
    SceneObject* ball =
        MakeSphere(world, "ball", {1.1f, 0, 0}, 0.5f, false, BodyKind::DynamicNoGravity);
    auto* rb = pusher->GetComponent<RigidBody>();
    // The pusher's face starts at 0.5 and the ball's near side at 0.6. Moving 0.05 a step, the
    // face gets there after two moves, and the other eight push.
    for (int i = 1; i <= 10; ++i) {
        rb->MovePosition({0.05f * i, 0, 0});
        EXPECT_NEAR(pusher->GetTransform().Position().x, 0.05f * (i - 1),
                    1e-6f);  // moves with the step
        Steps(world, 1);
        EXPECT_NEAR(pusher->GetTransform().Position().x, 0.05f * i, 1e-6f);
    }
    // A kinematic body's velocity comes from its last move: 0.05 / 0.02 = 2.5. This is what lets
    // it push the ball instead of just overlapping it.
    EXPECT_NEAR(rb->Velocity().x, 2.5f, 1e-3f);
    EXPECT_GT(ball->GetComponent<RigidBody>()->Velocity().x, 0.5f);
    EXPECT_GT(ball->GetTransform().Position().x, 1.2f);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0, 1e-3f);
}

TEST(RigidBody, SimulatedBodyMovedByCodeJumpsAndKeepsItsVelocity) {
    World world;
    SceneObject* ball = MakeSphere(world, "ball", {0, 10, 0}, 0.5f, false, BodyKind::Dynamic);
    auto* rb = ball->GetComponent<RigidBody>();
    Steps(world, 10);
    // Read before the jump, as the expected height is built from the speed at that moment, about
    // -1.962.
    float v = rb->Velocity().y;
    ball->GetTransform().SetPosition({3, 20, 0});
    Steps(world, 1);
    EXPECT_NEAR(ball->GetTransform().Position().x, 3, 1e-5f);
    // The jump is a teleport: the next step starts at 20 with the old speed plus one step of
    // gravity, ending near 19.957. Taken as motion, ten units in one step would mean a speed of
    // 500.
    EXPECT_NEAR(ball->GetTransform().Position().y, 20 + (v - kG * kStep) * kStep, 1e-4f);
}

TEST(RigidBody, SwitchingKinematicOnAndOff) {
    World world;
    SceneObject* ball = MakeSphere(world, "ball", {0, 5, 0}, 0.5f, false, BodyKind::Kinematic);
    auto* rb = ball->GetComponent<RigidBody>();
    for (int i = 1; i <= 5; ++i) {  // moved fast by code
        ball->GetTransform().SetPosition({0, 5 + 0.2f * i, 0});
        Steps(world, 1);
    }
    // 0.2 per step over 0.02 s.
    EXPECT_NEAR(rb->Velocity().y, 10, 1e-3f);
    rb->SetKinematic(false);
    rb->SetUseGravity(false);
    Steps(world, 5);
    // Released, it starts at rest rather than flying off at the speed it was moved.
    EXPECT_NEAR(ball->GetTransform().Position().y, 6, 1e-5f);
    rb->SetUseGravity(true);
    Steps(world, 5);
    EXPECT_LT(ball->GetTransform().Position().y, 6);
    rb->SetKinematic(true);
    // The ball was falling at about 0.98 when it became kinematic; keeping that speed would carry
    // it some 0.1 further in the five steps below.
    Vec3 held = ball->GetTransform().Position();
    Steps(world, 5);
    EXPECT_EQ(ball->GetTransform().Position(), held);
}

// A body's settings are compared only after a setter (or its fields list) flagged them: each
// edit made to a body already in the world, moving at 2 units a second along x with gravity off,
// must reach the simulation at the next step.
TEST(RigidBody, SettingsEditedInTheWorldTakeEffectNextStep) {
    struct Case {
        const char* edit;
        void (*apply)(RigidBody& rb);
        Vec3 velocityAfter;  // after one more step
    };
    // The first entry edits nothing and shows the baseline. In the mass entry 40 / 4 * 0.02 gives
    // 0.2, while a stale mass of 1 would give 0.8; drag 50 divides by 1 + 50 * 0.02 = 2.
    const Case cases[] = {
        {"nothing", [](RigidBody&) {}, {2, 0, 0}},
        {"gravity on", [](RigidBody& rb) { rb.SetUseGravity(true); }, {2, -9.81f * 0.02f, 0}},
        {"gravity on from JSON", [](RigidBody& rb) { ASSERT_TRUE(FromJsonText(R"({"useGravity":true})", rb)); },
         {2, -9.81f * 0.02f, 0}},
        {"x frozen", [](RigidBody& rb) { rb.SetConstraints(RigidBodyConstraints::FreezePositionX); }, {0, 0, 0}},
        {"heavier, pushed", [](RigidBody& rb) {
             rb.SetMass(4);
             rb.AddForce({0, 40, 0});
         }, {2, 10 * 0.02f, 0}},
        {"drag", [](RigidBody& rb) { rb.SetDrag(50); }, {1, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.edit);
        World world;
        SceneObject* ball = MakeSphere(world, "ball", {0, 5, 0}, 0.5f, false, BodyKind::DynamicNoGravity);
        auto* rb = ball->GetComponent<RigidBody>();
        rb->SetVelocity({2, 0, 0});
        // These steps let the simulation take in the body's first settings, so that the edit below
        // has to be noticed as a change.
        Steps(world, 2);
        k.apply(*rb);
        Steps(world, 1);
        const Vec3 v = rb->Velocity();
        EXPECT_NEAR(v.x, k.velocityAfter.x, 1e-4f);
        EXPECT_NEAR(v.y, k.velocityAfter.y, 1e-4f);
        EXPECT_NEAR(v.z, k.velocityAfter.z, 1e-4f);
    }
}

TEST(RigidBody, BodyWithoutColliderStillFalls) {
    World world;
    SceneObject* o = world.CreateObject("point");
    o->GetTransform().SetPosition({0, 4, 0});
    o->AddComponent<RigidBody>();
    Steps(world, 10);
    EXPECT_NEAR(o->GetTransform().Position().y, 4 - FallenAfter(10), 1e-4f);
    // Its collider joins later; removing the body leaves a static collider.
    o->AddComponent<SphereCollider>();
    Steps(world, 5);
    // Fifteen steps in one unbroken fall, 0.471: gaining a collider must not reset the speed.
    // Restarting from rest would give only 0.216 + 0.059.
    EXPECT_NEAR(o->GetTransform().Position().y, 4 - FallenAfter(15), 1e-3f);
    // Disabling the body takes it out of the simulation but leaves the collider in the world, so
    // the object stops in mid-air.
    o->GetComponent<RigidBody>()->SetEnabled(false);
    Vec3 held = o->GetTransform().Position();
    Steps(world, 5);
    EXPECT_EQ(o->GetTransform().Position(), held);
    EXPECT_TRUE(o->GetComponent<Collider>()->IsInPhysicsWorld());
}

}  // namespace
