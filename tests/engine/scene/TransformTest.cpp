// Transforms: Euler convention, world/local conversions and re-parenting.
#include <gtest/gtest.h>

#include "engine/scene/World.h"

using namespace knead;

static void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, EulerAppliesZThenXThenY) {
    // q = qy * qx * qz: a vector is rolled about z first, then pitched, then yawed.
    Quat q = Euler(90, 90, 0);
    ExpectNear(q * Vec3::Forward(), Vec3(0, -1, 0));
    Quat r = Euler(0, 90, 90);
    ExpectNear(r * Vec3::Right(), AngleAxis(90, Vec3::Up()) * (AngleAxis(90, Vec3::Forward()) * Vec3::Right()));
}

TEST(Math, EulerDecompositionRanges) {
    struct Case { Vec3 in; Vec3 out; };
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, 0, 0}, {350, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{100, 0, 0}, {80, 180, 180}},  // pitch past 90 folds over
        {{0, 0, 370}, {0, 0, 10}},
    };
    for (const Case& c : cases) {
        Vec3 e = ToEuler(Euler(c.in));
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        ExpectNear(e, c.out, 1e-2f);
        EXPECT_TRUE(Euler(e) == Euler(c.in));
    }
}

TEST(Math, VectorEqualityAndMoveTowards) {
    EXPECT_TRUE(Vec3(1, 2, 3) == Vec3(1, 2, 3.000001f));
    EXPECT_FALSE(Vec3(1, 2, 3) == Vec3(1, 2, 3.001f));
    EXPECT_TRUE(MoveTowards(Vec3(0, 0, 0), Vec3(1, 0, 0), 5.0f) == Vec3(1, 0, 0));
    EXPECT_NEAR(MoveTowards(0.0f, 1.0f, 0.3f), 0.3f, 1e-6f);
    EXPECT_NEAR(Angle(Euler(0, 30, 0), Euler(0, -30, 0)), 60.0f, 1e-3f);
    EXPECT_TRUE(Nlerp(Quat::Identity(), Euler(0, 90, 0), 2.0f) == Euler(0, 90, 0));
}

TEST(Transform, WorldAndLocal) {
    World w;
    SceneObject* parent = w.CreateObject("parent");
    SceneObject* child = w.CreateObject("child", &parent->GetTransform());
    parent->GetTransform().SetLocalPosition({1, 0, 0});
    parent->GetTransform().SetLocalRotation(Euler(0, 90, 0));
    parent->GetTransform().SetLocalScale({2, 2, 2});
    child->GetTransform().SetLocalPosition({0, 0, 1});
    ExpectNear(child->GetTransform().Position(), {3, 0, 0});
    ExpectNear(child->GetTransform().LossyScale(), {2, 2, 2});
    child->GetTransform().SetPosition({1, 4, 0});
    ExpectNear(child->GetTransform().LocalPosition(), {0, 2, 0});
    ExpectNear(parent->GetTransform().InverseTransformPoint({1, 4, 0}), {0, 2, 0});
    EXPECT_EQ(parent->GetTransform().Find("child"), &child->GetTransform());
}

TEST(Transform, ReparentKeepsOrResetsWorldPose) {
    World w;
    SceneObject* a = w.CreateObject("a");
    SceneObject* b = w.CreateObject("b");
    SceneObject* c = w.CreateObject("c");
    a->GetTransform().SetLocalPosition({5, 0, 0});
    a->GetTransform().SetLocalRotation(Euler(0, 0, 90));
    c->GetTransform().SetLocalPosition({1, 1, 1});

    c->GetTransform().SetParent(&a->GetTransform(), true);
    ExpectNear(c->GetTransform().Position(), {1, 1, 1});
    c->GetTransform().SetParent(&b->GetTransform(), false);
    ExpectNear(c->GetTransform().Position(), c->GetTransform().LocalPosition());
    // No cycles.
    b->GetTransform().SetParent(&c->GetTransform());
    EXPECT_EQ(b->GetTransform().Parent(), nullptr);
}

// Version() moves on every change of the transform or an ancestor; PoseVersion() on every change
// that can move its origin or axes in the world, so not on its own scale alone.
TEST(Transform, PoseVersionLeavesOwnScaleAlone) {
    struct Case {
        const char* change;
        void (*apply)(Transform& root, Transform& parent, Transform& child, Transform& other);
        bool version, pose;  // whether child's versions move
    };
    const Case cases[] = {
        {"own scale", [](Transform&, Transform&, Transform& c, Transform&) { c.SetLocalScale({2, 2, 2}); }, true, false},
        {"own position", [](Transform&, Transform&, Transform& c, Transform&) { c.SetLocalPosition({1, 0, 0}); }, true, true},
        {"own rotation", [](Transform&, Transform&, Transform& c, Transform&) { c.SetLocalRotation(Euler(0, 30, 0)); }, true, true},
        {"own world position", [](Transform&, Transform&, Transform& c, Transform&) { c.SetPosition({0, 3, 0}); }, true, true},
        {"parent scale", [](Transform&, Transform& p, Transform&, Transform&) { p.SetLocalScale({2, 1, 1}); }, true, true},
        {"grandparent position", [](Transform& r, Transform&, Transform&, Transform&) { r.SetLocalPosition({0, 0, 5}); }, true, true},
        {"re-parented, world pose kept", [](Transform&, Transform&, Transform& c, Transform& o) { c.SetParent(&o, true); }, true, true},
        {"re-parented, local pose kept", [](Transform&, Transform&, Transform& c, Transform& o) { c.SetParent(&o, false); }, true, true},
        {"an unrelated transform", [](Transform&, Transform&, Transform&, Transform& o) { o.SetLocalPosition({4, 0, 0}); }, false, false},
        {"a child of its own", [](Transform&, Transform&, Transform& c, Transform&) { c.GetChild(0)->SetLocalPosition({1, 1, 1}); }, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.change);
        World world;
        Transform& root = world.CreateObject("root")->GetTransform();
        Transform& parent = world.CreateObject("parent", &root)->GetTransform();
        Transform& child = world.CreateObject("child", &parent)->GetTransform();
        world.CreateObject("grandchild", &child);
        Transform& other = world.CreateObject("other")->GetTransform();
        child.SetLocalPosition({0.5f, 0, 0});
        // Scales whose products round differently in another order.
        root.SetLocalScale({0.3f, 1.7f, 2.9f});
        parent.SetLocalScale({1.1f, 0.7f, 3.3f});
        child.SetLocalScale({0.9f, 1.3f, 0.77f});
        const uint64_t version = child.Version(), pose = child.PoseVersion();
        k.apply(root, parent, child, other);
        EXPECT_EQ(child.Version() != version, k.version);
        EXPECT_EQ(child.PoseVersion() != pose, k.pose);
        uint64_t together = 0;
        EXPECT_EQ(child.Version(together), child.Version());
        EXPECT_EQ(together, child.PoseVersion());
        uint64_t withScale = 0;
        Vec3 scale;
        EXPECT_EQ(child.Version(withScale, scale), child.Version());
        EXPECT_EQ(withScale, child.PoseVersion());
        const Vec3 lossy = child.LossyScale();
        EXPECT_TRUE(scale.x == lossy.x && scale.y == lossy.y && scale.z == lossy.z);
    }
}

// A transform made dirty once keeps later changes visible through its versions, though the
// dirty flag stops the walk down the hierarchy (the child's own version does not move).
TEST(Transform, RepeatedChangesOfAnAncestorAllShow) {
    World world;
    Transform& parent = world.CreateObject("parent")->GetTransform();
    Transform& child = world.CreateObject("child", &parent)->GetTransform();
    (void)child.LocalToWorld();
    parent.SetLocalPosition({1, 0, 0});
    const uint64_t first = child.Version(), firstPose = child.PoseVersion();
    parent.SetLocalScale({3, 3, 3});  // no matrix read in between: both stay dirty
    EXPECT_GT(child.Version(), first);
    EXPECT_GT(child.PoseVersion(), firstPose);
}
