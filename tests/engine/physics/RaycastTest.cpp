// Ray casts: nearest hit, point, normal and distance on each shape, texture coordinates on mesh
// colliders, layer masks, triggers, length limits and every-hit casts.
#include <gtest/gtest.h>

#include <memory>

#include "PhysicsTestKit.h"
#include "engine/assets/Mesh.h"

using namespace knead;
using namespace knead::test;

namespace {

void ExpectVec(Vec3 actual, Vec3 expected, float tol = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// A 2 x 2 square in the xz plane, made of two sub-meshes of one triangle each. The far corner's
// uv (0.6, 0.8) breaks the plain planar mapping, so each triangle maps differently.
std::shared_ptr<Mesh> SquareMesh() {
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
    mesh->uvs = {{0, 0}, {1, 0}, {0.6f, 0.8f}, {0, 1}};
    mesh->subMeshes = {{0, 1, 2}, {0, 2, 3}};
    return mesh;
}

TEST(Raycast, HitsEachPrimitiveShape) {
    struct Case {
        const char* name;
        ColliderShape shape;
        Ray ray;
        Vec3 point, normal;
        float distance;
    };
    const Case cases[] = {
        {"sphere", ColliderShape::Sphere, {{0, 0, -5}, {0, 0, 1}}, {0, 0, -1}, {0, 0, -1}, 4},
        {"box top",
         ColliderShape::Box,
         {{0.3f, 5, 0.2f}, {0, -1, 0}},
         {0.3f, 1, 0.2f},
         {0, 1, 0},
         4},
        {"box side", ColliderShape::Box, {{5, 0.5f, 0}, {-1, 0, 0}}, {1, 0.5f, 0}, {1, 0, 0}, 4},
        {"capsule side",
         ColliderShape::Capsule,
         {{-5, 1.0f, 0}, {1, 0, 0}},
         {-1, 1.0f, 0},
         {-1, 0, 0},
         4},
        {"capsule cap", ColliderShape::Capsule, {{0, 9, 0}, {0, -1, 0}}, {0, 3, 0}, {0, 1, 0}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        SceneObject* o = world.CreateObject("target");
        Collider* col = nullptr;
        if (c.shape == ColliderShape::Sphere) {
            auto* s = o->AddComponent<SphereCollider>();
            s->SetRadius(1);
            col = s;
        } else if (c.shape == ColliderShape::Box) {
            auto* b = o->AddComponent<BoxCollider>();
            b->SetSize({2, 2, 2});
            col = b;
        } else {
            auto* k = o->AddComponent<CapsuleCollider>();  // y axis, caps' tips at y = +-3
            k->SetRadius(1);
            k->SetHeight(6);
            col = k;
        }
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.ray, 100, kAllLayers, hit));
        EXPECT_EQ(hit.collider, col);
        ExpectVec(hit.point, c.point);
        ExpectVec(hit.normal, c.normal);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_EQ(hit.triangleIndex, -1);
    }
}

TEST(Raycast, ShapesFollowTransformAndCenter) {
    World world;
    SceneObject* o = world.CreateObject("box");
    o->GetTransform().SetPosition({10, 0, 0});
    o->GetTransform().SetLocalScale({2, 3, 1});
    o->GetTransform().SetRotation(AngleAxis(90, Vec3::Up()));
    auto* box = o->AddComponent<BoxCollider>();
    box->SetCenter({0, 1, 0});  // local, scaled: the box's middle is at y = 3
    RaycastHit hit;
    // Scaled size 2 x 3 x 1 (local x and z swap in the world after the quarter turn about y).
    ASSERT_TRUE(Physics::Raycast({{10, 20, 0}, {0, -1, 0}}, 100, kAllLayers, hit));
    EXPECT_NEAR(hit.point.y, 4.5f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({{10, 3, 10}, {0, 0, -1}}, 100, kAllLayers, hit));
    EXPECT_NEAR(hit.point.z, 1.0f, 1e-3f);  // local x half-extent 1 now lies along world z
    ASSERT_TRUE(Physics::Raycast({{20, 3, 0}, {-1, 0, 0}}, 100, kAllLayers, hit));
    EXPECT_NEAR(hit.point.x, 10.5f, 1e-3f);
}

struct UvCase {
    const char* name;
    Vec3 localPoint;  // on the square, in mesh space
    Vec2 uv;
    int triangle;
};

const UvCase kUvCases[] = {
    {"first triangle", {1.5f, 0, 0.5f}, {0.65f, 0.2f}, 0},   // 0.5 * (1,0) + 0.25 * (0.6,0.8)
    {"second triangle", {0.5f, 0, 1.5f}, {0.15f, 0.7f}, 1},  // 0.25 * (0.6,0.8) + 0.5 * (0,1)
    {"near a corner", {1.9f, 0, 0.05f}, {0.94f, 0.02f}, 0},
    {"near the first vertex", {0.01f, 0, 0.005f}, {0.004f, 0.002f}, 0},
};

TEST(Raycast, MeshHitReportsTextureCoordinateOfTheTriangle) {
    World world;
    SceneObject* o = world.CreateObject("surface");
    auto* mc = o->AddComponent<MeshCollider>();
    mc->SetMesh(SquareMesh());
    for (const UvCase& c : kUvCases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Down(c.localPoint + Vec3{0, 2, 0}), 3, kAllLayers, hit));
        EXPECT_EQ(hit.collider, mc);
        EXPECT_EQ(hit.triangleIndex, c.triangle);
        EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-4f);
        EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-4f);
        ExpectVec(hit.normal, Vec3::Up());
        EXPECT_NEAR(hit.distance, 2.0f, 1e-4f);
    }
    // From below the surface is hit too, normal facing the ray.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({{1.5f, -1, 0.5f}, Vec3::Up()}, 3, kAllLayers, hit));
    ExpectVec(hit.normal, Vec3::Down());
    EXPECT_NEAR(hit.textureCoord.x, 0.65f, 1e-4f);
}

TEST(Raycast, TextureCoordinateIsIndependentOfTheObjectsPose) {
    World world;
    SceneObject* parent = world.CreateObject("parent");
    parent->GetTransform().SetLocalScale(Vec3::One() *
                                         1.5f);  // uniform: a rotated child stays unskewed
    SceneObject* o = world.CreateObject("surface", &parent->GetTransform());
    Transform& t = o->GetTransform();
    t.SetLocalPosition({4, 1, -3});
    t.SetLocalRotation(Euler(0, 30, 0));
    t.SetLocalScale({2, 1, 0.5f});
    auto* mc = o->AddComponent<MeshCollider>();
    mc->SetMesh(SquareMesh());
    mc->SetCenter({0.25f, 0, 0.25f});
    for (const UvCase& c : kUvCases) {
        SCOPED_TRACE(c.name);
        Vec3 world = t.TransformPoint(c.localPoint + mc->Center());
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Down(world + Vec3{0, 1, 0}), 2, kAllLayers, hit));
        EXPECT_EQ(hit.triangleIndex, c.triangle);
        EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-3f);
        EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-3f);
        ExpectVec(hit.point, world, 1e-3f);
    }
}

// A mesh's triangles are baked once and shared while the mesh lives: a second collider of it and
// the colliders of a scene made again take the same bake. Edited (a new version), the mesh is
// baked anew for the colliders made after; a collider keeps the triangles it was made with.
TEST(Raycast, MeshCollidersShareTheirMeshsBakeUntilItIsEdited) {
    World world;
    const PhysicsWorld& physics = world.System<PhysicsWorld>();
    auto mesh = SquareMesh();
    auto makeSurface = [&](const char* name, Vec3 at) {
        SceneObject* o = world.CreateObject(name);
        o->GetTransform().SetPosition(at);
        o->AddComponent<MeshCollider>()->SetMesh(mesh);
        return o;
    };
    auto heightAt = [&](Vec3 from) {
        RaycastHit hit;
        return Physics::Raycast(Down(from), 20, kAllLayers, hit) ? hit.point.y : -100.0f;
    };
    const int before = physics.MeshBakesMade();
    SceneObject* first = makeSurface("first", {0, 0, 0});
    makeSurface("second", {10, 0, 0});
    EXPECT_NEAR(heightAt({1.5f, 5, 0.5f}), 0.0f, 1e-4f);
    EXPECT_NEAR(heightAt({11.5f, 5, 0.5f}), 0.0f, 1e-4f);
    EXPECT_EQ(physics.MeshBakesMade(), before + 1);

    world.Destroy(first);  // the next level: the same mesh asset, a new collider
    Steps(world, 1);
    makeSurface("again", {0, 0, 0});
    EXPECT_NEAR(heightAt({1.5f, 5, 0.5f}), 0.0f, 1e-4f);
    EXPECT_EQ(physics.MeshBakesMade(), before + 1);

    for (Vec3& p : mesh->positions) p.y = 1;  // raised, and said so
    mesh->MarkChanged();
    makeSurface("raised", {20, 0, 0});
    EXPECT_NEAR(heightAt({21.5f, 5, 0.5f}), 1.0f, 1e-4f);
    EXPECT_EQ(physics.MeshBakesMade(), before + 2);
    // Another mesh with the same triangles is its own bake.
    auto other = SquareMesh();
    SceneObject* o = world.CreateObject("other");
    o->GetTransform().SetPosition({30, 0, 0});
    o->AddComponent<MeshCollider>()->SetMesh(other);
    EXPECT_NEAR(heightAt({31.5f, 5, 0.5f}), 0.0f, 1e-4f);
    EXPECT_EQ(physics.MeshBakesMade(), before + 3);
}

TEST(Raycast, MeshOnSimulatedBodyIsItsHullWithoutTextureCoordinates) {
    World world;
    SceneObject* o = world.CreateObject("piece");
    o->AddComponent<RigidBody>()->SetUseGravity(false);
    auto* mc = o->AddComponent<MeshCollider>();
    auto mesh = std::make_shared<Mesh>();  // an open tent: its hull is closed
    mesh->positions = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0, 1, 0}};
    mesh->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}};
    mesh->subMeshes = {{0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4}};
    mc->SetMesh(mesh);
    RaycastHit hit;
    // From below: the tent has no floor, its hull has.
    const Ray up{{0.3f, -3, 0.1f}, Vec3::Up()};
    ASSERT_TRUE(Physics::Raycast(up, 3.5f, kAllLayers, hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 0.01f);
    EXPECT_EQ(hit.triangleIndex, -1);
    EXPECT_EQ(hit.textureCoord.x, 0.0f);
    // Kinematic: the triangles themselves (the sloped side is 3.7 up), with texture coordinates.
    o->GetComponent<RigidBody>()->SetKinematic(true);
    EXPECT_FALSE(Physics::Raycast(up, 3.5f, kAllLayers, hit));
    ASSERT_TRUE(Physics::Raycast(up, 5, kAllLayers, hit));
    EXPECT_NEAR(hit.point.y, 0.7f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({{0.5f, 3, 0}, Vec3::Down()}, 10, kAllLayers, hit));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
    EXPECT_GE(hit.triangleIndex, 0);
}

TEST(Raycast, LayerMaskPicksWhatCanBeHit) {
    World world;
    Collider* near = MakeBox(world, "near", {0, 0, 2}, {1, 1, 1}, false, BodyKind::Static, 3)
                         ->GetComponent<Collider>();
    Collider* far = MakeBox(world, "far", {0, 0, 6}, {1, 1, 1}, false, BodyKind::Static, 5)
                        ->GetComponent<Collider>();
    struct Case {
        uint32_t mask;
        Collider* expected;
    };
    const Case cases[] = {
        {kAllLayers, near}, {1u << 3, near},    {~(1u << 3), far},
        {1u << 5, far},     {1u << 7, nullptr}, {0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        RaycastHit hit;
        bool got = Physics::Raycast({{0, 0, -5}, {0, 0, 1}}, 100, c.mask, hit);
        EXPECT_EQ(got, c.expected != nullptr);
        if (got) {
            EXPECT_EQ(hit.collider, c.expected);
        }
    }
    // A layer changed by code is seen by the next cast.
    near->GetSceneObject().layer = 7;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({{0, 0, -5}, {0, 0, 1}}, 100, 1u << 7, hit));
    EXPECT_EQ(hit.collider, near);
}

TEST(Raycast, TriggersAreHitUnlessSwitchedOff) {
    World world;
    Collider* trigger =
        MakeSphere(world, "trigger", {0, 0, 2}, 0.5f, true)->GetComponent<Collider>();
    Collider* wall = MakeBox(world, "wall", {0, 0, 6}, {4, 4, 1})->GetComponent<Collider>();
    PhysicsWorld& physics = world.System<PhysicsWorld>();
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({{0, 0, -5}, {0, 0, 1}}, 100, kAllLayers, hit));
    EXPECT_EQ(hit.collider, trigger);
    physics.queriesHitTriggers = false;
    ASSERT_TRUE(physics.Raycast({{0, 0, -5}, {0, 0, 1}}, 100, kAllLayers, hit));
    EXPECT_EQ(hit.collider, wall);
}

TEST(Raycast, LengthAndDirectionLimits) {
    World world;
    MakeSphere(world, "ball", {0, 0, 10}, 1.0f);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, 8.9f, kAllLayers, hit));
    EXPECT_TRUE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, 9.1f, kAllLayers, hit));
    // A direction of any length is taken as its unit direction.
    ASSERT_TRUE(Physics::Raycast({{0, 0, 0}, {0, 0, 5}}, 100, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, 0}}, 100, kAllLayers, hit));
    EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, 0, kAllLayers, hit));
    EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, -5, kAllLayers, hit));
    EXPECT_TRUE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, 1e30f, kAllLayers, hit));
    EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, -1}}, 100, kAllLayers, hit));
}

TEST(Raycast, AllHitsNearestFirstOncePerCollider) {
    World world;
    Collider* a = MakeSphere(world, "a", {0, 0, 3}, 0.5f)->GetComponent<Collider>();
    Collider* b = MakeBox(world, "b", {0, 0, 6}, {1, 1, 1}, true)->GetComponent<Collider>();
    SceneObject* sheets = world.CreateObject("sheets");
    auto* mc = sheets->AddComponent<MeshCollider>();
    auto mesh = std::make_shared<Mesh>();  // two parallel squares facing the ray, at z = 9 and 10
    mesh->positions = {{-1, -1, 9},  {1, -1, 9},  {1, 1, 9},  {-1, 1, 9},
                       {-1, -1, 10}, {1, -1, 10}, {1, 1, 10}, {-1, 1, 10}};
    mesh->subMeshes = {{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}};
    mc->SetMesh(mesh);
    std::vector<RaycastHit> hits;
    ASSERT_EQ(Physics::RaycastAll({{0.2f, 0.1f, 0}, {0, 0, 1}}, 100, kAllLayers, hits), 3);
    EXPECT_EQ(hits[0].collider, a);
    EXPECT_EQ(hits[1].collider, b);
    EXPECT_EQ(hits[2].collider, mc);
    EXPECT_NEAR(hits[2].distance, 9.0f, 1e-3f);
    EXPECT_LT(hits[2].triangleIndex, 2);
    EXPECT_EQ(Physics::RaycastAll({{0.2f, 0.1f, 0}, {0, 0, 1}}, 100, ~(1u << 0), hits), 0);
    EXPECT_TRUE(hits.empty());
}

TEST(Raycast, SeesTransformsMovedSinceTheLastStep) {
    World world;
    SceneObject* ball = MakeSphere(world, "ball", {0, 0, 5}, 0.5f, false, BodyKind::Kinematic);
    SceneObject* wall = MakeBox(world, "wall", {0, 0, 8}, {2, 2, 0.5f});
    Steps(world, 1);
    ball->GetTransform().SetPosition({5, 0, 5});
    wall->GetTransform().SetPosition({0, 0, 4});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, 100, kAllLayers, hit));
    EXPECT_EQ(hit.collider, wall->GetComponent<Collider>());
    EXPECT_NEAR(hit.distance, 3.75f, 1e-3f);
}

TEST(Raycast, InactiveAndDestroyedCollidersAreNotHit) {
    World world;
    SceneObject* ball = MakeSphere(world, "ball", {0, 0, 5}, 0.5f);
    Ray ray{{0, 0, 0}, {0, 0, 1}};
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, 100, kAllLayers, hit));
    ball->SetActive(false);
    EXPECT_FALSE(Physics::Raycast(ray, 100, kAllLayers, hit));
    ball->SetActive(true);
    ASSERT_TRUE(Physics::Raycast(ray, 100, kAllLayers, hit));
    world.Destroy(ball->GetComponent<Collider>());
    Steps(world, 1);  // destruction at the end of the frame
    EXPECT_EQ(ball->GetComponent<Collider>(), nullptr);
    EXPECT_FALSE(Physics::Raycast(ray, 100, kAllLayers, hit));
    EXPECT_EQ(world.System<PhysicsWorld>().CollidersInWorld(), 0);
}

}  // namespace
