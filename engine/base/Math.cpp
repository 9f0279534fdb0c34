// Quaternion and matrix operations.
#include "engine/base/Math.h"

namespace knead {

// Builds, measures and blends rotations as quaternions, and makes, combines and inverts the 4x4
// matrices that apply them to points. Angles enter and leave in degrees and become radians just
// around the trigonometric calls. The blends and Mat4::Rotation assume unit quaternions and do not
// check, which is why the functions here that return a rotation normalize it. Larger operations
// lean on smaller ones: Euler on AngleAxis, RotateTowards on Angle and Slerp, TRS on Rotation. A
// zero direction or singular matrix yields an identity instead of NaN.
Quat AngleAxis(float degrees, Vec3 axis) {
    Vec3 a = axis.Normalized();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return Quat{a.x * s, a.y * s, a.z * s, std::cos(h)}.Normalized();
}

// ToEuler is derived from this exact product order, so the two must change together.
Quat Euler(float x, float y, float z) {
    Quat qx = AngleAxis(x, Vec3::Right());
    Quat qy = AngleAxis(y, Vec3::Up());
    Quat qz = AngleAxis(z, Vec3::Forward());
    return (qy * qx * qz).Normalized();
}

// fmod keeps the sign of its input, so -30 stays -30 and then becomes 330. Results within 1e-4 of
// a full turn snap to 0, so rounding noise such as -0.00001 reads as 0 and not as almost 360.
static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f - 1e-4f) r = 0.0f;
    return r;
}

Vec3 ToEuler(const Quat& qIn) {
    Quat q = qIn.Normalized();
    // R = Ry * Rx * Rz. Row 1, column 2 gives -sin(x).
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    // Rounding can carry the sine slightly past 1, where asin would return NaN.
    sinX = Clamp(sinX, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sinX) > 0.99999f) {
        // Gimbal lock: put the whole yaw-roll into y.
        ex = std::asin(sinX);
        // At a pitch of 90 only y - z can be recovered, and at -90 only y + z. Euler(90, 30, 10)
        // therefore comes back as (90, 20, 0), which is the same rotation.
        ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        ez = 0.0f;
    } else {
        ex = std::asin(sinX);
        // Both arguments of each atan2 are matrix entries scaled by cos(x). It is positive in this
        // branch, so it cancels out and the quadrant stays right.
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    }
    return {Wrap360(ex * kRad2Deg), Wrap360(ey * kRad2Deg), Wrap360(ez * kRad2Deg)};
}

// The dot product of unit quaternions is the cosine of half the angle between them, hence the
// factor 2. Its absolute value is used because q and -q are one rotation, so the result lies in
// 0..180.
float Angle(const Quat& a, const Quat& b) {
    float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
    // acos is coarse this close to 1, so rotations less than about 0.16 degrees apart count as
    // equal.
    if (d > 1.0f - 1e-6f) return 0.0f;
    return 2.0f * std::acos(Clamp(d, 0.0f, 1.0f)) * kRad2Deg;
}

Quat Nlerp(const Quat& a, const Quat& bIn, float t) {
    t = Clamp01(t);
    Quat b = bIn;
    // A negative dot means that the negated b is the nearer of its two forms. Without the flip the
    // blend would travel the long way round.
    if (Dot(a, b) < 0) b = Quat{-b.x, -b.y, -b.z, -b.w};
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .Normalized();
}

// Weights both ends by sines so that the angle grows evenly with t. For rotations 90 degrees apart
// th is 45 degrees, and at t = 0.5 both weights are sin(22.5) / sin(45), about 0.541.
Quat Slerp(const Quat& a, const Quat& bIn, float t) {
    t = Clamp01(t);
    Quat b = bIn;
    float d = Dot(a, b);
    if (d < 0) { b = Quat{-b.x, -b.y, -b.z, -b.w}; d = -d; }
    // Close to 1 the sine below nears 0 and the division breaks down. Returning here also keeps
    // the argument of acos below 1.
    if (d > 0.9995f) return Nlerp(a, b, t);
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

// Covers the fraction maxDegrees / angle of the way: 90 degrees apart with a step of 30 gives
// Slerp t = 1/3. Once the step reaches the target, that target is returned as it is, so repeated
// calls settle on it.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle <= maxDegrees || angle == 0.0f) return to;
    return Slerp(from, to, maxDegrees / angle);
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    if (f.SqrLength() < 1e-12f) return Quat::Identity();
    // Operand order matters: up (0, 1, 0) crossed with forward (0, 0, 1) gives right (1, 0, 0),
    // and swapping them would give left.
    Vec3 r = Cross(up, f);
    if (r.SqrLength() < 1e-12f) r = Cross(Vec3::Forward(), f);  // forward parallel to up
    // Reached when up and f both lie along z, so both products vanish. Right is perpendicular to
    // such an f.
    if (r.SqrLength() < 1e-12f) r = Vec3::Right();
    r = r.Normalized();
    Vec3 u = Cross(f, r);
    // Rotation matrix columns: r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // Each branch solves first for a component known to be large, with s four times its size, so
    // the divisions stay accurate. Looking along (0, 0, -1) gives the diagonal -1, 1, -1 and a
    // trace of -1. The m11 branch then has s = 4 and yields (0, 1, 0, 0), a half turn about y.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quat FromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.Normalized(), b = to.Normalized();
    float d = Dot(a, b);
    if (d > 1.0f - 1e-6f) return Quat::Identity();
    // Opposite directions leave the cross product near zero, so it cannot supply an axis. Any
    // perpendicular will do for a half turn; Up takes over when a lies along x.
    if (d < -1.0f + 1e-6f) {
        Vec3 axis = Cross(Vec3::Right(), a);
        if (axis.SqrLength() < 1e-6f) axis = Cross(Vec3::Up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vec3 c = Cross(a, b);
    // The cross product holds sin and 1 + d holds 1 + cos, which together are proportional to the
    // half-angle form. Right to Up gives (0, 0, 1, 1), normalized to 90 degrees about z.
    return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

// Expects a unit quaternion; other lengths would distort the matrix. The last row and column keep
// their identity values from the default Mat4.
Mat4 Mat4::Rotation(const Quat& q) {
    Mat4 r;
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    r.At(0, 0) = 1 - 2 * (yy + zz); r.At(0, 1) = 2 * (xy - wz);     r.At(0, 2) = 2 * (xz + wy);
    r.At(1, 0) = 2 * (xy + wz);     r.At(1, 1) = 1 - 2 * (xx + zz); r.At(1, 2) = 2 * (yz - wx);
    r.At(2, 0) = 2 * (xz - wy);     r.At(2, 1) = 2 * (yz + wx);     r.At(2, 2) = 1 - 2 * (xx + yy);
    return r;
}

Mat4 Mat4::Translation(Vec3 t) {
    Mat4 r;
    r.At(0, 3) = t.x; r.At(1, 3) = t.y; r.At(2, 3) = t.z;
    return r;
}

Mat4 Mat4::Scaling(Vec3 s) {
    Mat4 r;
    r.At(0, 0) = s.x; r.At(1, 1) = s.y; r.At(2, 2) = s.z;
    return r;
}

// Equals Translation * Rotation * Scaling without the two products: scaling acts on the columns,
// then the translation fills the last one. With scale 2, a yaw of 90 and t = (0, 0, 5), the point
// (1, 0, 0) goes to (2, 0, 0), then (0, 0, -2), then (0, 0, 3).
Mat4 Mat4::TRS(Vec3 t, const Quat& q, Vec3 s) {
    Mat4 r = Rotation(q);
    for (int row = 0; row < 3; ++row) {
        r.At(row, 0) *= s.x; r.At(row, 1) *= s.y; r.At(row, 2) *= s.z;
    }
    r.At(0, 3) = t.x; r.At(1, 3) = t.y; r.At(2, 3) = t.z;
    return r;
}

Mat4 Mat4::Perspective(float fovY, float aspect, float n, float f) {
    Mat4 r;
    float t = 1.0f / std::tan(fovY * kDeg2Rad * 0.5f);
    // A new Mat4 is the identity, and its leftover 1 in the last corner would make clip w equal z
    // + 1 instead of z.
    for (float& v : r.m) v = 0;
    r.At(0, 0) = t / aspect;
    r.At(1, 1) = t;
    // Left-handed: +z in front of the camera maps to depth -1..1.
    r.At(2, 2) = (f + n) / (f - n);
    // With n = 1 and f = 3 the depth row is 2z - 3. At z = 1 that is -1 over w = 1, and at z = 3
    // it is 3 over w = 3, so the planes land on -1 and 1. n and f must differ.
    r.At(2, 3) = -2.0f * f * n / (f - n);
    r.At(3, 2) = 1.0f;
    return r;
}

// Maps each pair of bounds onto -1..1; n = 0 and f = 10 send z = 5 to 0. The bottom row stays that
// of the identity, so w is unchanged. The bounds of a pair must differ.
Mat4 Mat4::Orthographic(float l, float rt, float b, float t, float n, float f) {
    Mat4 r;
    r.At(0, 0) = 2.0f / (rt - l);
    r.At(1, 1) = 2.0f / (t - b);
    r.At(2, 2) = 2.0f / (f - n);
    r.At(0, 3) = -(rt + l) / (rt - l);
    r.At(1, 3) = -(t + b) / (t - b);
    r.At(2, 3) = -(f + n) / (f - n);
    return r;
}

// The right operand acts first on a vector. Sums go into a separate result, so multiplying a
// matrix by itself works.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += At(row, k) * o.At(k, c);
            r.At(row, c) = s;
        }
    return r;
}

Vec4 Mat4::operator*(const Vec4& v) const {
    return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z + At(0, 3) * v.w,
            At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z + At(1, 3) * v.w,
            At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z + At(2, 3) * v.w,
            At(3, 0) * v.x + At(3, 1) * v.y + At(3, 2) * v.z + At(3, 3) * v.w};
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
    Vec4 r = *this * Vec4{p.x, p.y, p.z, 1.0f};
    // A w near zero has no finite projection, so the division is skipped.
    float w = std::fabs(r.w) > 1e-12f ? r.w : 1.0f;
    return {r.x / w, r.y / w, r.z / w};
}

// Ignores the bottom row, so it matches MultiplyPoint just for matrices whose last row is 0, 0, 0,
// 1.
Vec3 Mat4::MultiplyPoint3x4(Vec3 p) const {
    return {At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
            At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
            At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)};
}

// Leaves out the translation column, as a direction has no position. Scale still applies, so the
// length may change.
Vec3 Mat4::MultiplyVector(Vec3 v) const {
    return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z, At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z,
            At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z};
}

Mat4 Mat4::Transposed() const {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.At(i, j) = At(j, i);
    return r;
}

// Divides the matrix of cofactors by the determinant. Scaling(2, 4, 5) has determinant 40 and
// inv[0] = 4 * 5 = 20, giving 0.5.
Mat4 Mat4::Inverse() const {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 r;
    // A singular matrix returns the identity with no other signal. The limit is absolute: a
    // uniform scale of 1e-7 has a determinant of 1e-21 and counts as singular.
    if (std::fabs(det) < 1e-20f) return r;
    det = 1.0f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * det;
    return r;
}

}  // namespace knead
