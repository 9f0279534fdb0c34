// Trigger contacts: every step while shapes really touch, on both objects, for every kind of
// body; they stop on separation, deactivation, disabling, layers and destruction.
#include <gtest/gtest.h>

#include "PhysicsTestKit.h"
#include "engine/assets/Mesh.h"
#include "engine/scene/JsonRecord.h"
#include "engine/scene/TypeRegistry.h"

using namespace knead;
using namespace knead::test;

namespace {

// Counts trigger contacts step by step for pairs of simple shapes and checks them against geometry
// worked out by hand. A test places objects through the kit, puts a ContactProbe on one or both,
// and lets ContactsPerStep run the world and return how many contacts the probe heard in each
// step. Most tests then change one thing and count again, so the first count matters: it proves
// the pair was in the known state. Eater acts on what it touches during the callback, and
// HearingProbe is a listener that can be created by name.
const std::vector<int> kOnePerStep(10, 1);
// Both vectors are ten long and are compared whole, so they fit only calls that ask for ten steps.
const std::vector<int> kNone(10, 0);

// Which kind of body each side has: the bone carries a solid sphere on layer 4, the trigger a
// trigger sphere on layer 6.
struct PairCase {
    BodyKind bone;
    BodyKind trigger;
};

class TriggerPairs : public ::testing::TestWithParam<PairCase> {};

// Centres 0.6 apart against a radius sum of 1, so the pair overlaps deeply and nothing but the
// body kinds varies between runs. Static and frozen pairs count too, though neither side ever
// moves.
TEST_P(TriggerPairs, ContactEveryStepOnBothObjects) {
    World world;
    SceneObject* bone = MakeSphere(world, "bone", {0, 0, 0}, 0.5f, false, GetParam().bone, 4);
    SceneObject* mixer =
        MakeSphere(world, "mixer", {0.6f, 0, 0}, 0.5f, true, GetParam().trigger, 6);
    ContactProbe* boneProbe = Probe(bone);
    ContactProbe* mixerProbe = Probe(mixer);

    EXPECT_EQ(ContactsPerStep(world, boneProbe, 10), kOnePerStep);
    // The second probe listened during the same ten steps, so its total shows that both sides were
    // told equally often.
    EXPECT_EQ(mixerProbe->total, 10);
    // The total counts contacts while `others` holds a partner once: ten contacts, one entry.
    ASSERT_EQ(boneProbe->others.size(), 1u);
    EXPECT_EQ(boneProbe->others[0], mixer->GetComponent<Collider>());
    ASSERT_EQ(mixerProbe->others.size(), 1u);
    EXPECT_EQ(mixerProbe->others[0], bone->GetComponent<Collider>());
}

INSTANTIATE_TEST_SUITE_P(BodyKinds, TriggerPairs,
                         ::testing::Values(PairCase{BodyKind::Kinematic, BodyKind::Kinematic},
                                           PairCase{BodyKind::FrozenAll, BodyKind::Kinematic},
                                           PairCase{BodyKind::Static, BodyKind::Kinematic},
                                           PairCase{BodyKind::DynamicNoGravity,
                                                    BodyKind::Kinematic},
                                           PairCase{BodyKind::Kinematic, BodyKind::Static},
                                           PairCase{BodyKind::Static, BodyKind::Static},
                                           PairCase{BodyKind::FrozenAll, BodyKind::FrozenAll}),
                         [](const ::testing::TestParamInfo<PairCase>& info) {
                             // The name must be unique within the suite and may hold only letters,
                             // digits and underscores, so dashes from KindName are replaced.
                             std::string n = std::string(KindName(info.param.bone)) + "_bone_" +
                                             KindName(info.param.trigger) + "_trigger";
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

TEST(TriggerContact, TwoTriggersTouch) {
    World world;
    SceneObject* a = MakeSphere(world, "a", {0, 0, 0}, 0.5f, true, BodyKind::Kinematic);
    SceneObject* b = MakeSphere(world, "b", {0, 0.9f, 0}, 0.5f, true, BodyKind::Kinematic);
    // Placed before the steps run, so that both probes hear the same ten; a probe added after them
    // would have a total of 0.
    ContactProbe* probeB = Probe(b);
    EXPECT_EQ(ContactsPerStep(world, Probe(a), 10), kOnePerStep);
    EXPECT_EQ(probeB->total, 10);
}

TEST(TriggerContact, TriggerTouchesTriangleMesh) {
    World world;
    SceneObject* floor = world.CreateObject("bowl floor");
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}};
    // Two triangles sharing the diagonal x = z form the 4 by 4 floor.
    mesh->subMeshes = {{0, 1, 2, 0, 2, 3}};
    floor->AddComponent<MeshCollider>()->SetMesh(mesh);
    SceneObject* mixer =
        MakeSphere(world, "mixer", {0.5f, 0.45f, 0.3f}, 0.5f, true, BodyKind::Kinematic);
    ContactProbe* probe = Probe(floor);
    // At height 0.45 the sphere cuts the floor in a disc of radius 0.218, and the diagonal is 0.14
    // away, so it reaches both triangles. The pair still counts once per step, not once per
    // triangle.
    EXPECT_EQ(ContactsPerStep(world, probe, 5), std::vector<int>(5, 1));
    // Now 0.55 above the plane with radius 0.5, so it clears the floor by 0.05.
    mixer->GetTransform().SetPosition({0.5f, 0.55f, 0.3f});
    EXPECT_EQ(ContactsPerStep(world, probe, 5), std::vector<int>(5, 0));
}

TEST(TriggerContact, SolidPairsReportNothing) {
    World world;
    SceneObject* a = MakeSphere(world, "a", {0, 0, 0}, 0.5f, false, BodyKind::Kinematic);
    MakeSphere(world, "b", {0.6f, 0, 0}, 0.5f, false, BodyKind::Kinematic);
    // The spheres overlap by 0.4, yet a pair without a trigger gives no trigger contact.
    EXPECT_EQ(ContactsPerStep(world, Probe(a), 10), kNone);
}

// Bounding boxes overlap but the shapes do not: no contact.
TEST(TriggerContact, OverlappingBoundsAloneAreNoContact) {
    struct Case {
        const char* name;
        Vec3 otherPosition;
        bool box;
    };
    // For the box, the nearest corner is at 0.35 on each axis, so 0.35 * √3 = 0.606 from the
    // sphere's centre and outside its radius of 0.5, although the sphere's bounds reach 0.5 on
    // each axis.
    const Case cases[] = {
        {"sphere diagonal", {0.75f, 0.75f, 0}, false},  // centres 1.06 apart, radii sum 1
        {"box corner", {0.85f, 0.85f, 0.85f}, true},    // box corner at 0.35 from origin axes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        SceneObject* trigger =
            MakeSphere(world, "trigger", {0, 0, 0}, 0.5f, true, BodyKind::Kinematic);
        if (c.box)
            MakeBox(world, "other", c.otherPosition, {1, 1, 1}, false, BodyKind::Kinematic);
        else
            MakeSphere(world, "other", c.otherPosition, 0.5f, false, BodyKind::Kinematic);
        EXPECT_EQ(ContactsPerStep(world, Probe(trigger), 10), kNone);
    }
}

TEST(TriggerContact, StopsWhenSeparatedAndResumes) {
    World world;
    SceneObject* bone = MakeSphere(world, "bone", {0, 0, 0}, 0.5f, false, BodyKind::Kinematic);
    SceneObject* mixer = MakeSphere(world, "mixer", {0.6f, 0, 0}, 0.5f, true, BodyKind::Kinematic);
    ContactProbe* probe = Probe(bone);
    EXPECT_EQ(ContactsPerStep(world, probe, 10), kOnePerStep);
    mixer->GetTransform().SetPosition({1.05f, 0, 0});  // just apart
    // No contact may linger after the move: the first of the ten steps must already report none.
    EXPECT_EQ(ContactsPerStep(world, probe, 10), kNone);
    mixer->GetTransform().SetPosition({0.95f, 0, 0});
    EXPECT_EQ(ContactsPerStep(world, probe, 10), kOnePerStep);
}

// The trigger sweeps along x through bones at x = 0, 2 and 4, moved by its transform each step.
TEST(TriggerContact, MovingTriggerTouchesWhatItPasses) {
    World world;
    SceneObject* mixer =
        MakeSphere(world, "mixer", {-2.05f, 0, 0}, 0.5f, true, BodyKind::Kinematic);
    std::vector<ContactProbe*> probes;
    for (int i = 0; i < 3; ++i)
        probes.push_back(Probe(MakeSphere(world, "bone" + std::to_string(i), {2.0f * i, 0, 0}, 0.5f,
                                          false, BodyKind::Kinematic)));
    std::vector<int> expected(3, 0);
    for (int step = 0; step < 80; ++step) {
        // The 0.05 offset keeps x away from a distance of exactly 1, where rounding would decide
        // whether the spheres touch. The last position, 5.85, lies beyond the reach of the bone at
        // 4.
        float x = -2.05f + 0.1f * step;
        // Moved before the step, so the step tests the same x that the expectation below uses.
        mixer->GetTransform().SetPosition({x, 0, 0});
        for (int i = 0; i < 3; ++i)
            if (std::fabs(x - 2.0f * i) < 1.0f) ++expected[static_cast<size_t>(i)];
        Steps(world, 1);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(probes[static_cast<size_t>(i)]->total, expected[static_cast<size_t>(i)]) << i;
    // Checks the expectation itself: x runs from -0.95 to 0.95 in tenths, which makes 20 steps.
    // Without this, a mistake in the sweep could leave both sides at zero and still agree.
    EXPECT_EQ(expected[0], 20);
}

TEST(TriggerContact, StopsWhileEitherSideIsOutOfTheWorld) {
    struct Case {
        const char* name;
        // Called with false to take one side out and with true to put it back, so one function
        // serves both halves of the test.
        void (*off)(SceneObject* bone, SceneObject* mixer, bool on);
        // Expected per step while off; it is 1 where the switch leaves the collider in the world.
        int contactsWhileOff;
    };
    const Case cases[] = {
        {"bone object inactive", [](SceneObject* b, SceneObject*, bool on) { b->SetActive(on); },
         0},
        {"bone collider disabled",
         [](SceneObject* b, SceneObject*, bool on) { b->GetComponent<Collider>()->SetEnabled(on); },
         0},
        {"trigger collider disabled",
         [](SceneObject*, SceneObject* m, bool on) { m->GetComponent<Collider>()->SetEnabled(on); },
         0},
        {"trigger's parent inactive",
         [](SceneObject*, SceneObject* m, bool on) {
             m->GetTransform().Parent()->GetSceneObject().SetActive(on);
         },
         0},
        // Without its body the collider stays in the world as a static one.
        {"bone body disabled",
         [](SceneObject* b, SceneObject*, bool on) {
             b->GetComponent<RigidBody>()->SetEnabled(on);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        SceneObject* bone = MakeSphere(world, "bone", {0, 0, 0}, 0.5f, false, BodyKind::Kinematic);
        SceneObject* holder = world.CreateObject("holder");
        SceneObject* mixer =
            MakeSphere(world, "mixer", {0.6f, 0, 0}, 0.5f, true, BodyKind::Kinematic);
        // The holder exists for the case that deactivates a parent; the other cases run with it
        // too, so the setup is the same.
        mixer->GetTransform().SetParent(&holder->GetTransform());
        ContactProbe* probe = Probe(bone);
        EXPECT_EQ(ContactsPerStep(world, probe, 3), std::vector<int>(3, 1));
        c.off(bone, mixer, false);
        EXPECT_EQ(ContactsPerStep(world, probe, 3), std::vector<int>(3, c.contactsWhileOff));
        c.off(bone, mixer, true);
        // The pair has not moved, so bringing the side back must be enough by itself to find it
        // again.
        EXPECT_EQ(ContactsPerStep(world, probe, 3), std::vector<int>(3, 1));
    }
}

TEST(TriggerContact, OnlyEnabledComponentsAreTold) {
    World world;
    SceneObject* bone = MakeSphere(world, "bone", {0, 0, 0}, 0.5f, false, BodyKind::Kinematic);
    MakeSphere(world, "mixer", {0.6f, 0, 0}, 0.5f, true, BodyKind::Kinematic);
    auto* on = bone->AddComponent<ContactProbe>();
    auto* off = bone->AddComponent<ContactProbe>();
    // Both probes sit on the same object and the same pair, which leaves the enabled flag as the
    // only difference.
    off->SetEnabled(false);
    Steps(world, 5);
    EXPECT_EQ(on->total, 5);
    EXPECT_EQ(off->total, 0);
}

// A handler that acts like the mixer: it deactivates or destroys what it touches.
class Eater : public Component {
  public:
    // Chooses between two removals with different timing: deactivating takes effect at once,
    // destroying the collider waits for the end of the frame.
    bool destroyCollider = false;
    int eaten = 0;
    // Changes the world while the step is still handing out contacts, so the list being walked
    // must survive objects leaving it. Counts first, so a contact is recorded whichever removal
    // follows.
    void OnTriggerContact(Collider& other) override {
        ++eaten;
        if (destroyCollider)
            Destroy(&other);
        else
            other.GetSceneObject().SetActive(false);
    }
};

TEST(TriggerContact, HandlersMayDeactivateOrDestroyWhatTheyTouch) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroy collider" : "deactivate object");
        World world;
        SceneObject* mixer = MakeSphere(world, "mixer", {0, 0, 0}, 1.0f, true, BodyKind::Kinematic);
        auto* eater = mixer->AddComponent<Eater>();
        eater->destroyCollider = destroy;
        // Kept to look at the bones afterwards: destroying a collider leaves its object alive, so
        // these pointers stay usable in both runs.
        std::vector<SceneObject*> bones;
        for (int i = 0; i < 4; ++i)
            bones.push_back(
                MakeSphere(world, "b", {0.3f * i, 0.2f, 0}, 0.3f, false, BodyKind::Kinematic));
        Steps(world, 1);
        // The farthest bone is 0.92 away against a radius sum of 1.3, so the mixer touches all
        // four. Eating the first must not cost the others their contact in the same step. The
        // bones overlap one another as well, but are solid and report nothing.
        EXPECT_EQ(eater->eaten, 4);
        Steps(world, 3);
        EXPECT_EQ(eater->eaten,
                  4);  // gone: deactivated at once, or destroyed at the end of the frame
        // What remains is the mixer's own collider.
        EXPECT_EQ(world.System<PhysicsWorld>().CollidersInWorld(), 1);
        // A deactivated bone still has its collider component, while a destroyed one is no longer
        // found.
        for (SceneObject* b : bones) EXPECT_EQ(b->GetComponent<Collider>() == nullptr, destroy);
    }
}

TEST(TriggerContact, DestroyedObjectStopsAtOnce) {
    World world;
    SceneObject* bone = MakeSphere(world, "bone", {0, 0, 0}, 0.5f, false, BodyKind::Kinematic);
    SceneObject* mixer = MakeSphere(world, "mixer", {0.6f, 0, 0}, 0.5f, true, BodyKind::Kinematic);
    // The probe is on the object that survives, so its total can still be read after the bone is
    // gone.
    ContactProbe* probe = Probe(mixer);
    Steps(world, 2);
    world.Destroy(bone);
    // Two steps in the frame the destruction was asked for: the doomed object takes no part.
    world.RunFrame(2 * world.Time().fixedDeltaTime);
    EXPECT_EQ(probe->total, 2);
    Steps(world, 2);
    EXPECT_EQ(probe->total, 2);
}

// A crowd of overlapping triggers under one object (hundreds of pairs, like a dough's bones)
// turned off, destroyed (whole or member by member in one frame), or unloaded with its scene:
// its pairs go in one batch, and pairs of what
// stays (a bone and the mixer beside the crowd, kept across scene loads; the crowd's carrier with
// a collider of its own) must not go with them, since neither side moves to find them again.
TEST(TriggerContact, ACrowdLeavingTogetherLeavesTheRestTouching) {
    enum class Off { Deactivated, Destroyed, MembersDestroyed, SceneLoaded };
    const char* names[] = {"crowd deactivated", "crowd destroyed", "members destroyed", "scene loaded"};
    // Each way of leaving gets its own world, since the crowd can be removed once.
    for (Off off : {Off::Deactivated, Off::Destroyed, Off::MembersDestroyed, Off::SceneLoaded}) {
        SCOPED_TRACE(names[static_cast<int>(off)]);
        World world;
        SceneObject* bone = MakeSphere(world, "bone", {0, 0, 0}, 0.5f, false, BodyKind::Kinematic);
        SceneObject* mixer = MakeSphere(world, "mixer", {0.6f, 0, 0}, 0.5f, true, BodyKind::Kinematic);
        // These two must outlive the scene load. The carrier is not marked, so it goes with the
        // old scene and takes the crowd with it.
        bone->DontDestroyOnLoad();
        mixer->DontDestroyOnLoad();
        SceneObject* carrier = MakeSphere(world, "carrier", {-0.6f, 0, 0}, 0.5f, true, BodyKind::Kinematic);
        SceneObject* crowd = world.CreateObject("crowd");
        crowd->GetTransform().SetParent(&carrier->GetTransform(), false);
        const int kCrowd = 40;  // 780 pairs among themselves
        std::vector<SceneObject*> members;
        for (int i = 0; i < kCrowd; ++i) {
            // The farthest member lies at (0.39, 0.3), 0.49 from the bone against a reach of 0.9,
            // so each one touches it.
            SceneObject* o = MakeSphere(world, "member", {0.01f * i, 0.3f, 0}, 0.4f, true, BodyKind::Kinematic);
            o->GetTransform().SetParent(&crowd->GetTransform(), true);
            members.push_back(o);
        }
        ContactProbe* probe = Probe(bone);
        // The bone hears 42 contacts a step: the mixer, the carrier and 40 members. Members also
        // touch each other, but this probe hears just the bone's own pairs.
        EXPECT_EQ(ContactsPerStep(world, probe, 2), std::vector<int>(2, 2 + kCrowd));
        // Contacts the bone must still hear once the crowd has left; the scene load lowers it to
        // one.
        int staying = 2;  // the mixer and the carrier
        if (off == Off::Deactivated) crowd->SetActive(false);
        if (off == Off::Destroyed) world.Destroy(crowd);
        if (off == Off::MembersDestroyed)
            for (SceneObject* m : members) world.Destroy(m);
        if (off == Off::SceneLoaded) {
            ASSERT_TRUE(world.LoadSceneFromJson(Json::parse(R"({"objects": []})"), "next"));
            staying = 1;  // the carrier went with the scene
        }
        // Gives the removal a step to finish before counting starts, as destruction completes at
        // the end of a frame.
        Steps(world, 1);
        EXPECT_EQ(ContactsPerStep(world, probe, 3), std::vector<int>(3, staying)) << "what stays still touches";
        // The bone itself is the extra one: three colliders in most cases, two after the scene
        // load.
        EXPECT_EQ(world.System<PhysicsWorld>().CollidersInWorld(), staying + 1);
        // The other three ways are final; only a deactivated crowd can come back.
        if (off != Off::Deactivated) continue;
        crowd->SetActive(true);
        // Pairs dropped in a batch must be found again in full, though no member has moved in the
        // meantime.
        EXPECT_EQ(ContactsPerStep(world, probe, 2), std::vector<int>(2, 2 + kCrowd));
    }
}

struct ScaleCase {
    const char* name;
    // Receives the bone even where its parent is scaled, so the table needs no second object.
    void (*scale)(SceneObject* bone, float s);
};

TEST(TriggerContact, ScaledBoneStartsAndStopsTouching) {
    const ScaleCase cases[] = {
        {"bone scaled",
         [](SceneObject* b, float s) { b->GetTransform().SetLocalScale(Vec3::One() * s); }},
        {"parent scaled",
         [](SceneObject* b, float s) {
             b->GetTransform().Parent()->SetLocalScale(Vec3::One() * s);
         }},
        {"bone scaled along x only",
         [](SceneObject* b, float s) {
             b->GetTransform().SetLocalScale({s, 1, 1});
         }},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        SceneObject* root = world.CreateObject("root");
        SceneObject* bone = MakeSphere(world, "bone", {0, 0, 0}, 0.5f, false, BodyKind::Kinematic);
        // The bone sits at its parent's origin, so scaling the parent changes its size and leaves
        // its place alone.
        bone->GetTransform().SetParent(&root->GetTransform());
        SceneObject* mixer =
            MakeSphere(world, "mixer", {1.3f, 0, 0}, 0.5f, true, BodyKind::Kinematic);
        ContactProbe* probe = Probe(mixer);
        // The mixer's near side is at 0.8 and the bone ends at 0.5. Scaling back to 1 below must
        // open this gap again.
        EXPECT_EQ(ContactsPerStep(world, probe, 3), std::vector<int>(3, 0));
        c.scale(bone, 2.0f);  // radius 1: reaches 1.0 + 0.5 > 1.3
        EXPECT_EQ(ContactsPerStep(world, probe, 3), std::vector<int>(3, 1));
        c.scale(bone, 1.0f);
        EXPECT_EQ(ContactsPerStep(world, probe, 3), std::vector<int>(3, 0));
    }
}

TEST(TriggerContact, GrowingEveryStepIsFollowed) {
    World world;
    SceneObject* bone = MakeSphere(world, "bone", {0, 0, 0}, 0.5f, false, BodyKind::Kinematic);
    SceneObject* mixer = MakeSphere(world, "mixer", {2.02f, 0, 0}, 0.5f, true, BodyKind::Kinematic);
    ContactProbe* probe = Probe(mixer);
    // Radius 0.5 * s reaches the trigger's surface (1.52 away) once s >= 3.04; s rises 0.1 a step.
    int firstContact = -1;
    // Stops at the first contact and gives up at 40 steps, where the scale is 5, so a contact that
    // never comes leaves -1 and fails the check instead of looping on.
    for (int step = 1; step <= 40 && firstContact < 0; ++step) {
        bone->GetTransform().SetLocalScale(Vec3::One() * (1.0f + 0.1f * step));
        Steps(world, 1);
        if (probe->total > 0) firstContact = step;
    }
    // At step 20 the scale is 3.0 and the radius 1.5, just short of 1.52; at step 21 it is 1.55. A
    // bound updated one step late would give 22.
    EXPECT_EQ(firstContact, 21);
}

TEST(TriggerContact, ZeroScaleHasNoVolume) {
    World world;
    SceneObject* bone = MakeSphere(world, "bone", {0, 0, 0}, 0.5f, false, BodyKind::Kinematic);
    // Only 0.2 apart, so the bone's centre lies inside the trigger. Even a shape shrunk to a point
    // would touch, and the count of zero shows that the collider has really left.
    SceneObject* mixer = MakeSphere(world, "mixer", {0.2f, 0, 0}, 0.5f, true, BodyKind::Kinematic);
    ContactProbe* probe = Probe(mixer);
    bone->GetTransform().SetLocalScale(Vec3::Zero());
    EXPECT_EQ(ContactsPerStep(world, probe, 3), std::vector<int>(3, 0));
    // Zero scale takes the collider out of the world while its component stays enabled.
    EXPECT_FALSE(bone->GetComponent<Collider>()->IsInPhysicsWorld());
    bone->GetTransform().SetLocalScale({-0.5f, -0.5f, -0.5f});  // a shrink that overshot
    // A negative scale counts by its size: radius 0.25 plus 0.5 reaches well past 0.2. The
    // collider also returns to the world without being enabled again.
    EXPECT_EQ(ContactsPerStep(world, probe, 3), std::vector<int>(3, 1));
}

TEST(TriggerContact, LayerMatrixFiltersPairs) {
    World world;
    SceneObject* bone = MakeSphere(world, "bone", {0, 0, 0}, 0.5f, false, BodyKind::Kinematic, 4);
    MakeSphere(world, "mixer", {0.6f, 0, 0}, 0.5f, true, BodyKind::Kinematic, 6);
    PhysicsWorld& physics = world.System<PhysicsWorld>();
    ContactProbe* probe = Probe(bone);
    EXPECT_TRUE(physics.LayerCollision(4, 6));
    // Written as (6, 4) and read as (4, 6): the matrix is symmetric, so the order of the layers
    // does not matter. The 4 with 4 entry shows that other pairs of layers are left alone.
    physics.SetLayerCollision(6, 4, false);
    EXPECT_FALSE(physics.LayerCollision(4, 6));
    EXPECT_TRUE(physics.LayerCollision(4, 4));
    // Neither object moves after the change, so the pair that already exists must be filtered anew
    // by the setting alone.
    EXPECT_EQ(ContactsPerStep(world, probe, 3), std::vector<int>(3, 0));
    physics.SetLayerCollision(4, 6, true);
    EXPECT_EQ(ContactsPerStep(world, probe, 3), std::vector<int>(3, 1));

    // Moving an object to another layer re-filters its pairs.
    physics.SetLayerCollision(5, 6, false);
    // A plain field with no setter to announce the change, so the step has to notice the new layer
    // itself.
    bone->layer = 5;
    EXPECT_EQ(ContactsPerStep(world, probe, 3), std::vector<int>(3, 0));
    bone->layer = 4;
    EXPECT_EQ(ContactsPerStep(world, probe, 3), std::vector<int>(3, 1));
}

TEST(TriggerContact, EditedShapeAndTriggerFlagTakeEffectNextStep) {
    World world;
    SceneObject* bone = MakeSphere(world, "bone", {0, 0, 0}, 0.5f, false, BodyKind::Kinematic);
    SceneObject* other = MakeSphere(world, "other", {1.5f, 0, 0}, 0.5f, false, BodyKind::Kinematic);
    ContactProbe* probe = Probe(bone);
    // Reach becomes 1.2 + 0.5 = 1.7 against a distance of 1.5, so the shapes overlap while no
    // trigger is involved yet.
    bone->GetComponent<SphereCollider>()->SetRadius(1.2f);
    EXPECT_EQ(ContactsPerStep(world, probe, 2), std::vector<int>(2, 0));  // both solid
    // The pair already overlaps, and the flag alone must turn it into one that reports.
    other->GetComponent<Collider>()->SetTrigger(true);
    EXPECT_EQ(ContactsPerStep(world, probe, 2), std::vector<int>(2, 1));
    bone->GetComponent<SphereCollider>()->SetCenter({-0.5f, 0, 0});  // reaches 0.7 now
    // The shifted centre makes the distance 2.0 against a reach of 1.7.
    EXPECT_EQ(ContactsPerStep(world, probe, 2), std::vector<int>(2, 0));
}

// Edits reach the world through the setters' flag: an edit made while the collider is out of the
// world, or written through its fields list (scene data read into a live component), must count
// at the next step just as a setter's does.
TEST(TriggerContact, EditsOutsideTheSettersAndWhileDisabledTakeEffect) {
    struct Case {
        const char* edit;
        // Must leave the bone as a trigger that reaches the other sphere: either radius 1.2, where
        // 1.7 exceeds 1.5, or a centre moved to 0.6, where the distance falls to 0.9 against a
        // reach of 1.
        void (*apply)(SphereCollider& bone);
    };
    const Case cases[] = {
        {"radius and trigger read from JSON",
         [](SphereCollider& c) { ASSERT_TRUE(FromJsonText(R"({"isTrigger":true,"radius":1.2})", c)); }},
        {"centre read from JSON, trigger set",
         [](SphereCollider& c) {
             // Mixes both routes: the flag goes through its setter and the centre through JSON,
             // and neither may hide the other's edit.
             c.SetTrigger(true);
             ASSERT_TRUE(FromJsonText(R"({"center":[0.6,0,0]})", c));
         }},
        {"edited while disabled",
         [](SphereCollider& c) {
             // The order is the point here: both edits fall between leaving the world and coming
             // back, so they must be picked up on return.
             c.SetEnabled(false);
             c.SetRadius(1.2f);
             c.SetTrigger(true);
             c.SetEnabled(true);
         }},
        {"edited while its object is inactive",
         [](SphereCollider& c) {
             c.GetSceneObject().SetActive(false);
             c.SetRadius(1.2f);
             c.SetTrigger(true);
             c.GetSceneObject().SetActive(true);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.edit);
        World world;
        SceneObject* bone = MakeSphere(world, "bone", {0, 0, 0}, 0.5f, false, BodyKind::Kinematic);
        SceneObject* other = MakeSphere(world, "other", {1.5f, 0, 0}, 0.5f, false, BodyKind::Kinematic);
        ContactProbe* probe = Probe(other);
        // Two steps first, so the world has already taken in the old shape and the edit has to
        // replace it.
        EXPECT_EQ(ContactsPerStep(world, probe, 2), std::vector<int>(2, 0));  // apart and solid
        k.apply(*bone->GetComponent<SphereCollider>());
        EXPECT_EQ(ContactsPerStep(world, probe, 2), std::vector<int>(2, 1));
    }
}

TEST(TriggerContact, TriggerChildOfASimulatedBodyFollowsIt) {
    World world;
    MakeBox(world, "floor", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject* ball = MakeSphere(world, "ball", {0, 3, 0}, 0.5f, false, BodyKind::Dynamic);
    SceneObject* sensor = MakeSphere(world, "sensor", {0, 3, 0}, 0.2f, true);
    // The sensor has no simulated body of its own: it is carried by the ball, whose pose is
    // written back by the simulation, so its shape must follow a transform that no test code
    // moves.
    sensor->GetTransform().SetParent(&ball->GetTransform());
    SceneObject* target = MakeSphere(world, "target", {0, 0.5f, 2.0f}, 0.5f, false);
    ContactProbe* probe = Probe(target);
    // Set after parenting, so the offset is measured from the ball. The two radii add up to 0.7,
    // which exceeds the 0.6 left at rest.
    sensor->GetTransform().SetLocalPosition({0, 0, 1.4f});  // rests 0.6 from the target's centre
    Steps(world, 30);
    // After 30 steps the ball has fallen 1.825 to y = 1.175. The sensor is then 0.675 above the
    // target's centre and 0.6 beside it, 0.90 away in all.
    EXPECT_EQ(probe->total, 0);  // falling: still above
    // Two more seconds let the ball land and settle, so the exact count below is taken at rest.
    Steps(world, 100);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.05f);
    EXPECT_GT(probe->total, 0);
    EXPECT_EQ(ContactsPerStep(world, probe, 5), std::vector<int>(5, 1));
}

// A pair that stays still is reported from the points of its last test; each kind of change
// between steps, to either side, must still reach the pair: it starts or stops touching.
TEST(TriggerContact, StillPairsFollowEveryChange) {
    struct Case {
        const char* change;
        // Picks the trigger's start at 0.9 or 1.2; each change except "nothing" must turn this
        // state around.
        bool touchingBefore;
        void (*apply)(SceneObject* trigger, SceneObject* bone, SceneObject* holder);
    };
    // The bone (radius 0.5 at x = 0) sits 1 along x from `holder`; the trigger (radius 0.5) at
    // x = 0.9 touches it, at 1.2 does not.
    const Case cases[] = {
        {"nothing", true, [](SceneObject*, SceneObject*, SceneObject*) {}},
        {"trigger teleported away", true,
         [](SceneObject* t, SceneObject*, SceneObject*) { t->GetTransform().SetPosition({3, 0, 0}); }},
        {"bone teleported next to it", false,
         [](SceneObject*, SceneObject* b, SceneObject*) { b->GetTransform().SetPosition({0.6f, 0, 0}); }},
        {"bone's holder moved", true,
         [](SceneObject*, SceneObject*, SceneObject* h) { h->GetTransform().SetPosition({-2, 0, 0}); }},
        {"bone's holder turned", true,
         [](SceneObject*, SceneObject*, SceneObject* h) { h->GetTransform().SetRotation(Euler(0, 180, 0)); }},
        {"bone re-parented under a moved object", true,
         [](SceneObject*, SceneObject* b, SceneObject* h) {
             // Keeping its local offset of (1, 0, 0), the bone lands at (1, 5, 0) under the new
             // parent, far from the trigger. The bone's own local values do not change, only its
             // parent.
             SceneObject* far = h->GetWorld().CreateObject("far");
             far->GetTransform().SetPosition({0, 5, 0});
             b->GetTransform().SetParent(&far->GetTransform(), false);
         }},
        {"bone shrunk by its scale", true,
         [](SceneObject*, SceneObject* b, SceneObject*) { b->GetTransform().SetLocalScale(Vec3::One() * 0.5f); }},
        {"bone's holder scaled up", false,
         [](SceneObject*, SceneObject*, SceneObject* h) { h->GetTransform().SetLocalScale(Vec3::One() * 1.8f); }},
        {"bone's radius cut", true,
         [](SceneObject*, SceneObject* b, SceneObject*) { b->GetComponent<SphereCollider>()->SetRadius(0.2f); }},
        {"bone's centre moved", true,
         [](SceneObject*, SceneObject* b, SceneObject*) { b->GetComponent<SphereCollider>()->SetCenter({-0.6f, 0, 0}); }},
        {"trigger's radius grown", false,
         [](SceneObject* t, SceneObject*, SceneObject*) { t->GetComponent<SphereCollider>()->SetRadius(0.9f); }},
        {"bone's body switched to simulated", true,
         [](SceneObject*, SceneObject* b, SceneObject*) {
             // Two changes at once: the body changes kind and is then moved by code. Gravity is
             // off so that the teleport alone parts the pair.
             auto* rb = b->GetComponent<RigidBody>();
             rb->SetKinematic(false);
             rb->SetUseGravity(false);
             b->GetTransform().SetPosition({-2, 0, 0});
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.change);
        World world;
        SceneObject* holder = world.CreateObject("holder");
        holder->GetTransform().SetPosition({-1, 0, 0});
        SceneObject* bone = MakeSphere(world, "bone", {0, 0, 0}, 0.5f, false, BodyKind::Kinematic);
        // The bone's local position becomes (1, 0, 0). Turning the holder by 180 degrees therefore
        // takes it to x = -2, and scaling the holder by 1.8 moves it to 0.8 and makes its radius
        // 0.9.
        bone->GetTransform().SetParent(&holder->GetTransform());
        SceneObject* trigger = MakeSphere(world, "trigger", {k.touchingBefore ? 0.9f : 1.2f, 0, 0},
                                          0.5f, true, BodyKind::Kinematic);
        ContactProbe* probe = Probe(trigger);
        // Three quiet steps let the pair settle into being still, so the change meets a result
        // that is already stored.
        EXPECT_EQ(ContactsPerStep(world, probe, 3), std::vector<int>(3, k.touchingBefore ? 1 : 0));
        k.apply(trigger, bone, holder);
        // True for "nothing" and for pairs that started apart, false for the others: the untouched
        // pair keeps its state and every other one flips.
        const bool touching = k.touchingBefore == (k.change == std::string("nothing"));
        EXPECT_EQ(ContactsPerStep(world, probe, 3), std::vector<int>(3, touching ? 1 : 0));
    }
}

// A component type that keeps the empty OnTriggerContact can hear nothing; the flag comes from
// the type however the component is made.
class HearingProbe : public ContactProbe {};
// Registration lets AddComponent create the type from its name, which is the other way a listener
// can come into being.
KNEAD_REGISTER_COMPONENT(HearingProbe);

TEST(TriggerContact, ComponentsKnowWhetherTheyCanHear) {
    World world;
    SceneObject* o = world.CreateObject("o");
    EXPECT_FALSE(o->GetTransform().HearsTriggerContacts());
    EXPECT_FALSE(o->AddComponent<RigidBody>()->HearsTriggerContacts());
    EXPECT_FALSE(o->AddComponent<SphereCollider>()->HearsTriggerContacts());
    EXPECT_TRUE(o->AddComponent<ContactProbe>()->HearsTriggerContacts());
    EXPECT_TRUE(o->AddComponent<HearingProbe>()->HearsTriggerContacts());  // declared by a base
    // Goes through the registry instead of the template, and the flag must come out the same.
    Component* byName = o->AddComponent("HearingProbe");
    ASSERT_NE(byName, nullptr);
    EXPECT_TRUE(byName->HearsTriggerContacts());
    Component* collider = o->AddComponent("BoxCollider");
    ASSERT_NE(collider, nullptr);
    // The name route must not mark everything as hearing: a collider made this way still hears
    // nothing.
    EXPECT_FALSE(collider->HearsTriggerContacts());
}

// Pairs where neither object can hear are not counted or tested, and hold no contact points;
// a listener that arrives hears the pair as it is then, though it moved while nobody heard (the
// bounds overlap throughout, so the pair itself stays), and however the listener was made.
TEST(TriggerContact, UnheardPairsWaitForAListener) {
    struct Case {
        const char* how;
        // Returns the new listener. The cast for the one made by name is valid because
        // HearingProbe derives from ContactProbe.
        ContactProbe* (*listen)(SceneObject* o);
    };
    const Case cases[] = {
        {"added by type", [](SceneObject* o) { return Probe(o); }},
        {"added by name",
         [](SceneObject* o) { return static_cast<ContactProbe*>(o->AddComponent("HearingProbe")); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.how);
        World world;
        PhysicsWorld& physics = world.System<PhysicsWorld>();
        SceneObject* bone = MakeSphere(world, "bone", {0, 0, 0}, 0.5f, false, BodyKind::Kinematic);
        SceneObject* mixer =
            MakeSphere(world, "mixer", {0.6f, 0, 0}, 0.5f, true, BodyKind::Kinematic);
        MakeSphere(world, "far", {5, 0, 0}, 0.5f, true, BodyKind::Kinematic);
        Steps(world, 3);
        // Bone and mixer overlap here, 0.6 apart, yet the count is zero because neither has a
        // listener.
        EXPECT_EQ(physics.TriggerContactsLastStep(), 0);
        EXPECT_EQ(physics.ContactCachesHeld(), 0);
        mixer->GetTransform().SetPosition({1.02f, 0, 0});  // apart, bounds still overlapping
        Steps(world, 2);
        ContactProbe* probe = k.listen(bone);
        ASSERT_NE(probe, nullptr);
        // The centres are 1.02 apart against a reach of 1. A contact here would mean that the
        // listener was given the pair as it stood at 0.6.
        EXPECT_EQ(ContactsPerStep(world, probe, 3), std::vector<int>(3, 0));
        // The cache is held for a pair that is heard even while it does not touch. The far sphere
        // adds none.
        EXPECT_EQ(physics.ContactCachesHeld(), 1);  // the heard pair's
        mixer->GetTransform().SetPosition({0.6f, 0, 0});
        EXPECT_EQ(ContactsPerStep(world, probe, 3), std::vector<int>(3, 1));
        EXPECT_EQ(physics.TriggerContactsLastStep(), 1);
        // The listener goes; the pair moves apart unheard and back; a new listener hears it.
        world.Destroy(probe);
        Steps(world, 1);  // still heard: it goes at the end of the frame
        mixer->GetTransform().SetPosition({1.02f, 0, 0});
        Steps(world, 2);
        EXPECT_EQ(physics.TriggerContactsLastStep(), 0);
        // A second listener also gets the present state: the spheres are apart again, and nothing
        // is left over from the touch the first one heard.
        EXPECT_EQ(ContactsPerStep(world, k.listen(bone), 2), std::vector<int>(2, 0));
    }
}

// A listener that acts on some layers only: a mixer sweeping through a bowl, its flour and
// the forming dough. Pairs with the layers it leaves out are neither tested nor told (unless
// the other side hears them), and the layers it names are heard as ever.
class LayerProbe : public ContactProbe {
public:
    uint32_t layers = 1u << 6;
    uint32_t TriggerContactLayers() const override { return layers; }
};

TEST(TriggerContact, PairsOnLayersTheListenerLeavesOutAreNotTested) {
    World world;
    PhysicsWorld& physics = world.System<PhysicsWorld>();
    SceneObject* mixer = MakeSphere(world, "mixer", {0, 0, 0}, 0.5f, true, BodyKind::Kinematic, 10);
    auto* probe = mixer->AddComponent<LayerProbe>();
    SceneObject* flour = MakeSphere(world, "flour", {0.6f, 0, 0}, 0.5f, false, BodyKind::Kinematic, 6);
    SceneObject* bowl = MakeSphere(world, "bowl", {-0.6f, 0, 0}, 0.5f, false, BodyKind::Kinematic, 0);
    SceneObject* dough = MakeSphere(world, "dough", {0, 0.6f, 0}, 0.5f, false, BodyKind::Kinematic, 8);
    EXPECT_EQ(ContactsPerStep(world, probe, 3), std::vector<int>(3, 1)) << "the flour only";
    ASSERT_EQ(probe->others.size(), 1u);
    EXPECT_EQ(&probe->others[0]->GetSceneObject(), flour);
    EXPECT_EQ(physics.TriggerContactsLastStep(), 1);
    EXPECT_EQ(physics.ContactCachesHeld(), 1) << "the bowl's and the dough's pairs hold no contact points";

    // The bowl's side hears the mixer's layer: that pair is tested, and both sides are told.
    ContactProbe* bowlProbe = Probe(bowl);
    EXPECT_EQ(ContactsPerStep(world, bowlProbe, 2), std::vector<int>(2, 1));
    EXPECT_EQ(probe->others.size(), 2u) << "the mixer is told of the bowl too";
    EXPECT_EQ(physics.TriggerContactsLastStep(), 2);
    world.Destroy(bowlProbe);

    // A layer named later is heard from the next step, though the dough moved unheard.
    dough->GetTransform().SetPosition({0, 0.55f, 0});
    Steps(world, 1);
    probe->layers |= 1u << 8;
    EXPECT_EQ(ContactsPerStep(world, probe, 2), std::vector<int>(2, 2)) << "the flour and the dough";
    // The dough moves onto a layer the mixer leaves out.
    dough->layer = 3;
    EXPECT_EQ(ContactsPerStep(world, probe, 2), std::vector<int>(2, 1));
}

// Hearing that passes from one side of a pair to the other: the side that hears settles the
// pair alone, and a side that starts to hear later hears the pair as it is then, though it
// moved apart and back while the other side's hearing settled it, or while nobody heard.
TEST(TriggerContact, HearingPassesFromOneSideToTheOther) {
    struct Case {
        const char* what;
        bool unheardBetween;  // a step where neither side hears, before the second one starts
    };
    const Case cases[] = {{"handed over at once", false}, {"after a step nobody hears", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        World world;
        PhysicsWorld& physics = world.System<PhysicsWorld>();
        SceneObject* mixer = MakeSphere(world, "mixer", {0, 0, 0}, 0.5f, true, BodyKind::Kinematic, 10);
        SceneObject* bone = MakeSphere(world, "bone", {0.6f, 0, 0}, 0.5f, false, BodyKind::Kinematic, 6);
        auto* mixerEar = mixer->AddComponent<LayerProbe>();
        auto* boneEar = bone->AddComponent<LayerProbe>();
        boneEar->layers = 0;
        EXPECT_EQ(ContactsPerStep(world, mixerEar, 3), std::vector<int>(3, 1));
        EXPECT_EQ(boneEar->total, 3) << "both sides are told of a pair one of them hears";
        // Apart (bounds still overlapping) while the mixer's hearing alone settles the pair.
        mixer->GetTransform().SetPosition({-0.42f, 0, 0});
        EXPECT_EQ(ContactsPerStep(world, mixerEar, 2), std::vector<int>(2, 0));
        mixer->GetTransform().SetPosition({0, 0, 0});
        Steps(world, 1);
        mixerEar->layers = 0;
        if (k.unheardBetween) {
            Steps(world, 1);
            mixer->GetTransform().SetPosition({-0.42f, 0, 0});
            Steps(world, 1);
            EXPECT_EQ(physics.TriggerContactsLastStep(), 0);
        }
        boneEar->layers = 1u << 10;
        const int heardBefore = mixerEar->total;
        EXPECT_EQ(ContactsPerStep(world, boneEar, 2), std::vector<int>(2, k.unheardBetween ? 0 : 1));
        mixer->GetTransform().SetPosition({k.unheardBetween ? 0.0f : -0.42f, 0, 0});
        EXPECT_EQ(ContactsPerStep(world, boneEar, 2), std::vector<int>(2, k.unheardBetween ? 1 : 0));
        EXPECT_EQ(mixerEar->total, heardBefore + 2)
            << "the mixer is told of the pair its partner hears";
    }
}

}  // namespace
