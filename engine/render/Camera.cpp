// Camera matrices and screen conversions.
#include "engine/render/Camera.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/scene/World.h"
#include "engine/render/RenderWorld.h"

namespace knead {

// Turns the transform and lens fields into view and projection matrices, and converts between
// pixels, normalised device coordinates and world positions. A camera joins its world's
// RenderWorld when enabled and leaves it when disabled, and Main asks that system of the current
// world. The ray is found by inverting the view-projection, while ScreenToWorldPoint builds its
// point straight from the transform and lens, so a change to Projection must be matched there.
KNEAD_REGISTER_COMPONENT(Camera);

void Camera::OnEnable() {
    GetSceneObject().GetWorld().System<RenderWorld>().Add(this);
}

void Camera::OnDisable() {
    // The lookup can give null, and then there is no list to leave.
    if (auto* rw = GetSceneObject().GetWorld().FindSystem<RenderWorld>()) rw->Remove(this);
}

void Camera::Reflect(Fields& f) {
    f("fieldOfView", fieldOfView)("nearClip", nearClip)("farClip", farClip)(
        "orthographic", orthographic)("orthographicSize", orthographicSize)(
        "backgroundColor", backgroundColor)("cullingMask", cullingMask)("depth", depth);
}

Camera* Camera::Main() {
    if (!World::HasCurrent()) return nullptr;
    auto* rw = World::Current().FindSystem<RenderWorld>();
    return rw ? rw->MainCamera() : nullptr;
}

Mat4 Camera::View() const {
    const Transform& t = GetTransform();
    // Scale does not belong in a view: only position and rotation.
    return Mat4::TRS(t.Position(), t.Rotation(), Vec3::One()).Inverse();
}

Mat4 Camera::Projection(float aspect) const {
    // A zero or negative aspect would flatten or mirror the picture, so it counts as square.
    if (aspect <= 0) aspect = 1;
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * aspect;
        // Mat4::Orthographic maps z near..far to -1..1 for a view looking down +z.
        return Mat4::Orthographic(-w, w, -h, h, nearClip, farClip);
    }
    return Mat4::Perspective(fieldOfView, aspect, nearClip, farClip);
}

namespace {
// Maps 0..size to -1..1 on each axis: x = 600 on a width of 800 gives 2 * 600 / 800 - 1 = 0.5. An
// axis without size gives 0, the centre, instead of dividing by zero.
Vec2 ToNdc(Vec2 px, Vec2 screen) {
    return {screen.x > 0 ? 2.0f * px.x / screen.x - 1.0f : 0.0f,
            screen.y > 0 ? 2.0f * px.y / screen.y - 1.0f : 0.0f};
}
float Aspect(Vec2 screen) {
    return screen.y > 0 ? screen.x / screen.y : 1.0f;
}
}  // namespace

Ray Camera::ScreenPointToRay(Vec2 px, Vec2 screenSize) const {
    Vec2 ndc = ToNdc(px, screenSize);
    Mat4 inv = ViewProjection(Aspect(screenSize)).Inverse();
    Vec3 nearP = inv.MultiplyPoint({ndc.x, ndc.y, -1.0f});
    Vec3 farP = inv.MultiplyPoint({ndc.x, ndc.y, 1.0f});
    Vec3 dir = (farP - nearP).Normalized();
    if (dir.SqrLength() == 0) dir = GetTransform().Forward();
    return {nearP, dir};
}

Vec3 Camera::WorldToScreenPoint(Vec3 p, Vec2 screenSize) const {
    Mat4 view = View();
    Vec3 v = view.MultiplyPoint3x4(p);
    Vec4 clip = Projection(Aspect(screenSize)) * Vec4{v.x, v.y, v.z, 1.0f};
    // A point level with a perspective camera has a w of 0, which must not reach the divisions
    // below.
    float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {(clip.x / w + 1.0f) * 0.5f * screenSize.x, (clip.y / w + 1.0f) * 0.5f * screenSize.y,
            v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen, Vec2 screenSize) const {
    Vec2 ndc = ToNdc({screen.x, screen.y}, screenSize);
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * Aspect(screenSize);
        const Transform& t = GetTransform();
        return t.Position() + t.Right() * (ndc.x * w) + t.Up() * (ndc.y * h) +
               t.Forward() * screen.z;
    }
    // A point at view depth z on the pixel's ray.
    float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    // With a 90 degree field of view tanHalf is 1, so on a square screen ndc.x = 0.5 at depth 10
    // gives a local x of 5.
    Vec3 local{ndc.x * tanHalf * Aspect(screenSize) * screen.z, ndc.y * tanHalf * screen.z,
               screen.z};
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

}  // namespace knead
