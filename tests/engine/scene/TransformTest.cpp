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
