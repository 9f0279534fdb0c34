// Cameras: the main camera, matrices, and screen points to rays and back.
#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "engine/scene/World.h"
#include "engine/render/Camera.h"

using namespace knead;
using namespace knead::rendertest;

namespace {
const Vec2 kScreen{1080, 1920};

// Where the ray meets the plane z = planeZ.
Vec3 HitZ(const Ray& r, float planeZ) {
    return r.GetPoint((planeZ - r.origin.z) / r.direction.z);
}
}  // namespace

TEST(Camera, MainIsTheTaggedOneElseTheFirstEnabled) {
    World w;
    EXPECT_EQ(Camera::Main(), nullptr);
    auto* a = w.CreateObject("A")->AddComponent<Camera>();
    auto* b = w.CreateObject("B")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), a);
    a->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), b);
    a->SetEnabled(true);  // enabled again: now after b
    EXPECT_EQ(Camera::Main(), b);

    SceneObject* co = w.CreateObject("C");
    co->tag = "MainCamera";
    auto* c = co->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), c);
    co->SetActive(false);
    EXPECT_EQ(Camera::Main(), b);
    w.DestroyImmediate(&b->GetSceneObject());
    EXPECT_EQ(Camera::Main(), a);
}

TEST(Camera, ProjectionIsTheCoreLeftHandedPerspective) {
    World w;
    auto* cam = w.CreateObject("cam")->AddComponent<Camera>();
    EXPECT_FLOAT_EQ(cam->fieldOfView, 40.0f);
    Mat4 p = cam->Projection(0.5f);
    Mat4 expect = Mat4::Perspective(40.0f, 0.5f, cam->nearClip, cam->farClip);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(p.m[i], expect.m[i]);

    cam->GetTransform().SetPosition({0, 0, -5});
    Mat4 vp = cam->ViewProjection(0.5f);
    // In front of the camera along +z: the near plane maps to depth -1, the far plane to 1.
    EXPECT_NEAR(vp.MultiplyPoint({0, 0, -5 + cam->nearClip}).z, -1.0f, 1e-4f);
    EXPECT_NEAR(vp.MultiplyPoint({0, 0, -5 + cam->farClip}).z, 1.0f, 1e-3f);
    // x right stays right, y up stays up on screen.
    EXPECT_GT(vp.MultiplyPoint({1, 0, 0}).x, 0.0f);
    EXPECT_GT(vp.MultiplyPoint({0, 1, 0}).y, 0.0f);
}

TEST(Camera, ScreenPointsBecomeRaysThroughTheRightWorldPoints) {
    World w;
    auto* cam = w.CreateObject("cam")->AddComponent<Camera>();
    cam->GetTransform().SetPosition({0, 1, -10});

    // The screen's centre looks straight ahead.
    Ray centre = cam->ScreenPointToRay({540, 960}, kScreen);
    ExpectNear(centre.direction, {0, 0, 1});
    ExpectNear(centre.origin, {0, 1, -10 + cam->nearClip});
    ExpectNear(HitZ(centre, 0), {0, 1, 0});

    // The top edge is half the vertical field of view up; the bottom-left corner is down-left.
    Ray topEdge = cam->ScreenPointToRay({540, 1920}, kScreen);
    EXPECT_NEAR(Angle(topEdge.direction, Vec3::Forward()), 20.0f, 1e-3f);
    EXPECT_GT(topEdge.direction.y, 0.0f);
    Ray corner = cam->ScreenPointToRay({0, 0}, kScreen);
    EXPECT_LT(corner.direction.x, 0.0f);
    EXPECT_LT(corner.direction.y, 0.0f);
    // At distance 10 the top edge is 10 · tan 20° above the axis; the side edge that times the
    // aspect ratio (1080 / 1920) to the left.
    const float up = 10.0f * std::tan(20.0f * kDeg2Rad);
    ExpectNear(HitZ(corner, 0), {-up * 1080.0f / 1920.0f, 1 - up, 0}, 1e-3f);
}

TEST(Camera, WorldToScreenPointRoundTripsThroughTheRay) {
    World w;
    auto* cam = w.CreateObject("cam")->AddComponent<Camera>();
    cam->GetTransform().SetPosition({2, 6, -4});
    cam->GetTransform().LookAt({0, 0, 1});
    cam->fieldOfView = 55;

    const Vec3 points[] = {{0, 0, 1}, {1, 0.5f, 2}, {-2, 1, 0}, {0.3f, -0.4f, 3}};
    for (const Vec3& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y << "," << p.z);
        Vec3 s = cam->WorldToScreenPoint(p, kScreen);
        // z: the distance in front of the camera.
        EXPECT_NEAR(s.z, Dot(p - cam->GetTransform().Position(), cam->GetTransform().Forward()),
                    1e-3f);
        Ray r = cam->ScreenPointToRay({s.x, s.y}, kScreen);
        Vec3 toP = p - r.origin;
        Vec3 closest = r.GetPoint(Dot(toP, r.direction));
        EXPECT_LT(Distance(closest, p), 1e-3f);
        ExpectNear(cam->ScreenToWorldPoint(s, kScreen), p, 1e-3f);
    }
    // The point looked at is at the screen's centre.
    Vec3 c = cam->WorldToScreenPoint({0, 0, 1}, kScreen);
    EXPECT_NEAR(c.x, 540.0f, 1e-2f);
    EXPECT_NEAR(c.y, 960.0f, 1e-2f);
}
