// Vectors, quaternions, colours and matrices with the runtime's conventions (y up, left-handed).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace knead {

// Defines the value types and small numeric helpers that the quaternion and matrix code is built
// from. Axes are x right, y up and z forward, and angles cross function boundaries in degrees.
// Default values are ready to use: zero vectors, white, and identity rotations and matrices.
// Equality on float types has a tolerance, so it is not transitive and does not suit hashing or
// ordering, while Color32 compares exactly. Interpolation clamps t to 0..1 unless the name says
// Unclamped.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

// Tests lo first, so lo wins if the bounds are ever crossed.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends would divide by zero, so they give 0. Descending ranges work too: from 20 to 10, the
// value 15 gives -5 / -10 = 0.5.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
// Moves current toward target by at most maxDelta, never past it.
inline float MoveTowards(float current, float target, float maxDelta) {
    // Returns the target itself on the last step, so callers can test for arrival with ==. From
    // 9.5 toward 10 with a step of 1 the result is exactly 10.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
inline bool Approximately(float a, float b) {
    // The tolerance is relative for large values and never drops below 1e-6. Around 1000000 a gap
    // just under 1 passes, while around 0.1 it must be under 1e-6.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
inline float SmoothStep01(float t) { t = Clamp01(t); return t * t * (3.0f - 2.0f * t); }
inline float EaseInOutCubic(float t) {
    t = Clamp01(t);
    // The halves mirror each other and meet at 0.5: 0.25 gives 0.0625 and 0.75 gives 0.9375.
    return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
}
// Repeats t into [0, length).
inline float Repeat(float t, float length) {
    // floor rounds downward, so negative input wraps up: -1 with length 3 gives -1 + 3 = 2. The
    // length must be above zero.
    float r = t - std::floor(t / length) * length;
    // A tiny negative t can round up to length itself, which lies outside the half-open range.
    return r >= length ? 0.0f : r;
}

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    // Points closer than 1e-5 count as equal.
    bool operator==(const Vec2& o) const { float dx = x - o.x, dy = y - o.y; return dx * dx + dy * dy < 1e-10f; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    float Length() const { return std::sqrt(x * x + y * y); }
    float SqrLength() const { return x * x + y * y; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Down() { return {0, -1, 0}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Left() { return {-1, 0, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Back() { return {0, 0, -1}; }
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    // Equal when the squared length of the difference is below 1e-10.
    bool operator==(const Vec3& o) const { return (*this - o).SqrLength() < 1e-10f; }
    bool operator!=(const Vec3& o) const { return !(*this == o); }
    // Index 0 is x and 1 is y; other values select z without a range check.
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    float SqrLength() const { return x * x + y * y + z * z; }
    // Vectors no longer than 1e-5 become zero instead of being divided by almost nothing. Callers
    // can test the result for zero, as LookRotation does with its forward.
    Vec3 Normalized() const { float l = Length(); return l > 1e-5f ? *this / l : Vec3{}; }
};
inline Vec3 operator*(float s, Vec3 v) { return v * s; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// With these axes Cross(Up, Forward) is Right and Cross(Forward, Right) is Up. Swapping the
// operands flips the sign.
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { t = Clamp01(t); return a + (b - a) * t; }
inline Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
// Moves along the straight line, not per axis: from the origin toward (3, 4, 0) with a step of 1
// it reaches (0.6, 0.8, 0).
inline Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float len = d.Length();
    // The zero test matters for a negative maxDelta, where the first test fails even at the target
    // and the division would give NaN.
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}
inline Vec3 Min(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
inline Vec3 Max(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
// Unsigned angle in degrees between two directions.
inline float Angle(Vec3 a, Vec3 b) {
    // One square root of the product gives both lengths multiplied. The inputs need not be unit
    // length, and a zero vector yields an angle of 0.
    float d = std::sqrt(a.SqrLength() * b.SqrLength());
    if (d < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors past 1, and acos would then return NaN.
    return std::acos(Clamp(Dot(a, b) / d, -1.0f, 1.0f)) * kRad2Deg;
}

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

// Arithmetic includes alpha and does not clamp, so sums may leave 0..1 until ToByte limits them.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // From an sRGB hex value 0xRRGGBB.
    static constexpr Color Hex(uint32_t rgb, float a = 1.0f) {
        // Channels are just divided by 255, with no gamma conversion: 0xFF8000 gives 1, about
        // 0.502, and 0.
        return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, a};
    }
    Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    bool operator==(const Color& o) const {
        return std::fabs(r - o.r) < 1e-5f && std::fabs(g - o.g) < 1e-5f && std::fabs(b - o.b) < 1e-5f &&
               std::fabs(a - o.a) < 1e-5f;
    }
    bool operator!=(const Color& o) const { return !(*this == o); }
};
inline Color Lerp(Color a, Color b, float t) { t = Clamp01(t); return a + (b - a) * t; }

// 8-bit colour as stored in textures.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color32& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color32& o) const { return !(*this == o); }
};
// Rounds to the nearest step, so 0.5 becomes 127.5 and then 128. Because of this a byte sent
// through ToColor and back keeps its value; truncation could lose a step.
inline uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }
inline Color32 ToColor32(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }
inline Color ToColor(Color32 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

// Operations here expect unit length. Products of many rotations drift from it, so normalize after
// long chains.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat Identity() { return {0, 0, 0, 1}; }
    // Combines two rotations with the right operand applied first, matching the order of Mat4
    // products.
    Quat operator*(const Quat& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    // Rotates with two cross products instead of building a matrix. The shortcut holds just for
    // unit quaternions.
    Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = Cross(u, v) * 2.0f;
        return v + t * w + Cross(u, t);
    }
    // Same rotation (q and -q are the same rotation).
    bool operator==(const Quat& o) const { return std::fabs(x * o.x + y * o.y + z * o.z + w * o.w) > 1.0f - 1e-6f; }
    bool operator!=(const Quat& o) const { return !(*this == o); }
    Quat Normalized() const {
        float l = std::sqrt(x * x + y * y + z * z + w * w);
        // A quaternion of almost zero length describes no rotation, so it becomes the identity.
        return l > 1e-12f ? Quat{x / l, y / l, z / l, w / l} : Identity();
    }
    // Negating the vector part is the full inverse for unit length alone; there is no division by
    // the squared length.
    Quat Inverse() const { return {-x, -y, -z, w}; }
};
inline float Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
Quat AngleAxis(float degrees, Vec3 axis);
// Degrees applied about z, then x, then y: q = qy * qx * qz.
Quat Euler(float x, float y, float z);
inline Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
// Every angle in [0, 360), x taken from -90..90 (a pitch past 90 folds over).
Vec3 ToEuler(const Quat& q);
// Unsigned angle in degrees between two rotations.
float Angle(const Quat& a, const Quat& b);
// Normalised linear interpolation, t clamped to 0..1, taking the short way.
Quat Nlerp(const Quat& a, const Quat& b, float t);
// Turns at constant speed, unlike Nlerp, at the price of trigonometric calls.
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
// Gives the shortest turn between the directions, which need not be unit length.
Quat FromToRotation(Vec3 from, Vec3 to);

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
    // The argument is a true distance just while direction has length 1.
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Column-major 4x4 matrix, m[col * 4 + row].
struct Mat4 {
    // The builders rely on this identity default and overwrite just the entries they need.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Mat4 Identity() { return {}; }
    static Mat4 TRS(Vec3 t, const Quat& r, Vec3 s);
    static Mat4 Translation(Vec3 t);
    static Mat4 Scaling(Vec3 s);
    static Mat4 Rotation(const Quat& r);
    // Perspective projection for a left-handed view (z forward) into GL clip space.
    static Mat4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Mat4 Orthographic(float left, float right, float bottom, float top, float zNear, float zFar);
    // Translation sits in column 3, so At(0, 3) is m[12].
    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }
    Mat4 operator*(const Mat4& o) const;
    Vec4 operator*(const Vec4& v) const;
    Vec3 MultiplyPoint(Vec3 p) const;       // with perspective divide
    Vec3 MultiplyPoint3x4(Vec3 p) const;    // affine
    Vec3 MultiplyVector(Vec3 v) const;
    Mat4 Inverse() const;
    Mat4 Transposed() const;
};

}  // namespace knead
