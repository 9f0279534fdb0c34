// The props the player handles: the bowls of the shop, the water jug and its water, the hand
// mixer with its beaters, and the knives of the shop.
#include <cmath>

#include "lib/ContentContext.h"
#include "lib/ContentStep.h"
#include "lib/MeshRegistry.h"
#include "lib/Shapes.h"
#include "steps/BowlShape.h"

namespace knead::content {

namespace {

using shapes::ProfilePoint;

struct BowlStyle {
    const char* name;
    const char* outside;
    const char* rim;
    const char* inside;
    float baseRadius;  // where the outside leaves the flat base
    float exponent;    // of the outside's curve: lower is more conical
    float rimExtra;    // extra outside radius at the rim (thicker rims)
    bool collider = false;  // the bowl stage's MeshCollider is built from this one
};

void Bowl(ContentContext& ctx, const BowlStyle& s) {
    using namespace bowl;
    MeshBuilder b(s.name);
    if (s.collider) b.KeepForPhysics();
    const float outerRim = kRimRadius + s.rimExtra;
    const int steps = 18, segments = 48;
    std::vector<ProfilePoint> outside = {{0, 0}};
    // Both walls are sampled evenly along a quarter turn, so the curve near the floor, where
    // it is flattest, is as finely cut as the rest (what sits on the floor follows it closely).
    for (int k = 0; k <= steps; ++k) {
        float t = 1.0f - std::cos(kPi * 0.5f * static_cast<float>(k) / steps);
        float r =
            s.baseRadius + (outerRim - s.baseRadius) *
                               std::pow(1.0f - std::pow(1.0f - t, s.exponent), 1.0f / s.exponent);
        outside.push_back({r, kHeight * t});
    }
    std::vector<ProfilePoint> rim;
    float cx = (outerRim + kInnerRimRadius) * 0.5f, rr = (outerRim - kInnerRimRadius) * 0.5f;
    for (int k = 0; k <= 6; ++k) {
        float a = kPi * static_cast<float>(k) / 6;
        rim.push_back({cx + rr * std::cos(a), kHeight + rr * std::sin(a)});
    }
    std::vector<ProfilePoint> inside;
    for (int k = steps; k >= 0; --k) {
        float a = kPi * 0.5f * static_cast<float>(k) / steps;
        inside.push_back({kInnerBaseRadius + (kInnerRimRadius - kInnerBaseRadius) * std::sin(a),
                          kFloorY + (kHeight - kFloorY) * (1.0f - std::cos(a))});
    }
    for (float r : {0.05f, 0.025f, 0.0f}) inside.push_back({r, kFloorY});
    b.UseSlot(s.outside);
    shapes::Lathe(b, outside, segments);
    b.UseSlot(s.rim);
    shapes::Lathe(b, rim, segments);
    b.UseSlot(s.inside);
    shapes::Lathe(b, inside, segments);
    b.ComputeNormals();
    MeshExtras extras;
    extras.points["rim"] = {0, kHeight, 0};
    extras.points["floor"] = {0, kFloorY, 0};
    WriteMesh(ctx, b, std::move(extras));
}

void Bowls(ContentContext& ctx) {
    const BowlStyle styles[] = {
        {"bowl_ceramic", "Bowl_Ceramic", "Bowl_Ceramic", "Bowl_Ceramic", 0.1f, 2.0f, 0.0f, true},
        {"bowl_copper", "Bowl_Copper", "Bowl_Copper", "Bowl_CopperInside", 0.085f, 1.7f, 0.006f},
        {"bowl_glass", "Bowl_Glass", "Bowl_Glass", "Bowl_Glass", 0.11f, 2.6f, 0.008f},
        {"bowl_enamel_mint", "Bowl_Enamel_Mint", "Bowl_Enamel_Rim", "Bowl_Enamel_Inside", 0.095f,
         2.2f, 0.0f},
        {"bowl_enamel_coral", "Bowl_Enamel_Coral", "Bowl_Enamel_Rim", "Bowl_Enamel_Inside", 0.095f,
         2.2f, 0.0f},
        {"bowl_enamel_sky", "Bowl_Enamel_Sky", "Bowl_Enamel_Rim", "Bowl_Enamel_Inside", 0.095f,
         2.2f, 0.0f},
    };
    for (const BowlStyle& s : styles) Bowl(ctx, s);
}

// The jug's outside profile, bottom to lip.
const std::vector<ProfilePoint> kJugOutside = {
    {0.095f, 0.0f}, {0.11f, 0.03f}, {0.118f, 0.07f}, {0.12f, 0.12f},  {0.117f, 0.18f},
    {0.11f, 0.24f}, {0.103f, 0.3f}, {0.101f, 0.34f}, {0.104f, 0.38f}, {0.108f, 0.4f}};
constexpr float kJugWall = 0.006f, kJugFloor = 0.012f, kJugWater = 0.27f;

// A glass jug, spout toward -x, handle toward +x. Origin under its centre.
void Jug(ContentContext& ctx) {
    MeshBuilder b("jug");
    b.UseSlot("JugGlass");
    std::vector<ProfilePoint> p = {{0, 0}};
    for (const auto& q : kJugOutside) p.push_back(q);
    float top = kJugOutside.back().y, outer = kJugOutside.back().r, inner = outer - kJugWall;
    for (int k = 1; k < 6; ++k) {
        float a = kPi * k / 6.0f;
        p.push_back({(outer + inner) * 0.5f + kJugWall * 0.5f * std::cos(a),
                     top + kJugWall * 0.5f * std::sin(a)});
    }
    for (auto it = kJugOutside.rbegin(); it != kJugOutside.rend(); ++it) {
        p.push_back({it->r - kJugWall, std::max(it->y, kJugFloor)});
    }
    p.push_back({0.05f, kJugFloor});
    p.push_back({0, kJugFloor});
    shapes::Lathe(b, p, 40);
    // Pull a spout out of the lip toward -x.
    for (Vec3& v : b.Positions()) {
        if (v.y < 0.3f) continue;
        float a = std::atan2(v.z, v.x);
        float d = kPi - std::fabs(a);  // angle away from -x
        float w = std::exp(-(d / 0.42f) * (d / 0.42f)) * SmoothStep01((v.y - 0.3f) / 0.1f);
        v.x -= 0.05f * w;
        v.y += 0.014f * w;
    }
    shapes::Tube(b,
                 {{0.1f, 0.33f, 0},
                  {0.16f, 0.345f, 0},
                  {0.205f, 0.315f, 0},
                  {0.222f, 0.25f, 0},
                  {0.212f, 0.17f, 0},
                  {0.18f, 0.115f, 0},
                  {0.14f, 0.09f, 0},
                  {0.11f, 0.085f, 0}},
                 0.014f, 12);
    b.ComputeNormals();
    MeshExtras extras;
    extras.points["spout"] = {-0.158f, 0.414f, 0};
    extras.points["handle"] = {0.22f, 0.22f, 0};
    extras.points["water_level"] = {0, kJugWater, 0};
    WriteMesh(ctx, b, std::move(extras));
}

// The water inside the jug (the jug's water model); same origin as the jug.
void JugWater(ContentContext& ctx) {
    MeshBuilder b("jug_water");
    b.UseSlot("JugWater");
    std::vector<ProfilePoint> p = {{0, kJugFloor + 0.002f}};
    for (const auto& q : kJugOutside) {
        if (q.y >= kJugWater) break;
        p.push_back({q.r - kJugWall - 0.002f, std::max(q.y, kJugFloor + 0.002f)});
    }
    float r = 0.112f - kJugWall - 0.002f;
    p.push_back({r, kJugWater, true});
    for (int k = 3; k >= 0; --k) p.push_back({r * k / 4.0f, kJugWater});
    shapes::Lathe(b, p, 36);
    b.ComputeNormals();
    WriteMesh(ctx, b);
}

// The hand mixer's body, lying along x with its beater sockets underneath. Origin under the
// body's middle; the beaters hang from the "beater_left"/"beater_right" points. `round` is the
// segments round the body: 24 for the scene's mesh, 16 for "mixer_shadow", the one it casts its
// shadow with (every round part with two thirds of the segments, or fewer where it is small).
void Mixer(ContentContext& ctx, const char* name, int round) {
    const bool plain = round < 24;
    MeshBuilder b(name);
    b.UseSlot("MixerBody");
    b.SetTransform(Mat4::TRS({0, 0.13f, 0}, Euler(0, 0, 90), Vec3{0.9f, 1.0f, 0.82f}));
    shapes::Capsule(b, 0.08f, 0.34f, round);
    b.ResetTransform();
    shapes::Tube(b,
                 {{-0.11f, 0.17f, 0},
                  {-0.1f, 0.245f, 0},
                  {-0.05f, 0.285f, 0},
                  {0.04f, 0.29f, 0},
                  {0.1f, 0.26f, 0},
                  {0.135f, 0.2f, 0},
                  {0.14f, 0.16f, 0}},
                 0.024f, plain ? 10 : 14);
    b.UseSlot("MixerTrim");
    b.SetTransform(Mat4::TRS({0.12f, 0.13f, 0}, Euler(0, 0, 90), Vec3::One()));
    shapes::Cylinder(b, 0.072f, 0.03f, 0.01f, round);  // a band round the nose
    b.SetTransform(Mat4::TRS({-0.06f, 0.288f, 0}, Quat::Identity(), Vec3::One()));
    shapes::RoundedBox(b, {0.05f, 0.02f, 0.03f}, 0.009f, plain ? 1 : 2);  // the speed switch
    for (float z : {-0.035f, 0.035f}) {
        b.SetTransform(Mat4::TRS({-0.03f, 0.045f, z}, Quat::Identity(), Vec3::One()));
        shapes::Cylinder(b, 0.016f, 0.03f, 0.005f, plain ? 10 : 16);  // sockets
    }
    b.ResetTransform();
    b.ComputeNormals();
    MeshExtras extras;
    extras.points["beater_left"] = {-0.03f, 0.045f, -0.035f};
    extras.points["beater_right"] = {-0.03f, 0.045f, 0.035f};
    extras.points["grip"] = {0.0f, 0.29f, 0};
    WriteMesh(ctx, b, std::move(extras));
}

// One beater: its spin axis is its local z (the beater turns about its own forward axis), from
// the socket at z = 0 to the tip at z = 0.22. Hang it with rotation (90, 0, 0) to point down.
// `sides` round each wire and `steps` along each half loop: the scene's mesh is round at 8 by 16;
// the shadow pass draws the same wires at 4 by 8 ("mixer_beater_shadow", a quarter of the
// triangles for the same outline in the map, where a wire is about a texel wide).
void Beater(ContentContext& ctx, const char* name, int sides, int steps) {
    MeshBuilder b(name);
    b.UseSlot("MixerMetal");
    shapes::Tube(b, {{0, 0, 0}, {0, 0, 0.13f}}, 0.006f, sides + 2);
    const int loops = 4;
    for (int i = 0; i < loops; ++i) {
        float a = kPi * i / loops;
        Vec3 dir{std::cos(a), std::sin(a), 0};
        std::vector<Vec3> path;
        for (int k = 0; k <= steps; ++k) {
            // A loop through the axis: out on one side, round the tip and back on the other.
            float t = kPi * static_cast<float>(k) / static_cast<float>(steps);
            float r = 0.03f * std::sin(t) * (1.0f - 0.25f * std::cos(t));
            float z = 0.115f + 0.1f * (1.0f - std::cos(t)) * 0.5f;
            path.push_back(dir * r + Vec3{0, 0, z});
        }
        for (int k = steps - 1; k >= 0; --k) {
            Vec3 q = path[static_cast<size_t>(k)];
            path.push_back({-q.x, -q.y, q.z});
        }
        path.back() = path.back() + Vec3{0, 0, 0.001f * i};  // keep the ends apart
        shapes::Tube(b, path, 0.0035f, sides);
    }
    b.SetTransform(Mat4::TRS({0, 0, 0.11f}, Euler(90, 0, 0), Vec3::One()));
    shapes::Cylinder(b, 0.011f, 0.012f, 0.003f, sides + 6);  // collar where the wires meet
    b.ResetTransform();
    b.ComputeNormals();
    MeshExtras extras;
    extras.points["tip"] = {0, 0, 0.215f};
    WriteMesh(ctx, b, std::move(extras));
}

struct KnifeStyle {
    const char* name;
    const char* blade;
    const char* handle;
    float length, height;  // blade
    float tipCurve;        // fraction of the length where the edge starts to rise
    float tipRise;         // how far the edge rises at the tip
    float spineDrop;       // fraction where the spine starts falling to the tip (1: square end)
    bool serrated;
    float handleLength, handleRadius;
};

// A knife along x: blade toward +x with its edge down (-y), handle toward -x, thin in z.
// Origin at the middle of the cutting edge, the point that saws through the bread.
void Knife(ContentContext& ctx, const KnifeStyle& s) {
    MeshBuilder b(s.name);
    const float spineHalf = 0.0035f, edgeHalf = 0.0005f;
    auto edgeY = [&](float u) {
        float e = u > s.tipCurve ? (u - s.tipCurve) / (1.0f - s.tipCurve) : 0.0f;
        float y = s.tipRise * e * e;
        if (s.serrated) y += 0.0035f * std::fabs(std::sin(u * kPi * 38.0f));
        return y;
    };
    auto spineY = [&](float u) {
        if (u <= s.spineDrop || s.spineDrop >= 1.0f) return s.height;
        float e = (u - s.spineDrop) / (1.0f - s.spineDrop);
        float y0 = edgeY(1.0f);
        return y0 + (s.height - y0) * (1.0f - std::pow(e, 1.7f));
    };
    // Cross-section j of 10 round the blade: edge, up the +z face, over the spine, down -z.
    auto section = [&](float u, float v) {
        int j = static_cast<int>(std::lround(v * 10));
        float ye = edgeY(u), ys = std::max(spineY(u), ye + 0.002f);
        if (j == 5) return Vec3{u * s.length, ys + 0.0012f, 0};
        float w = j < 5 ? j / 4.0f : (10 - j) / 4.0f;
        float side = j < 5 ? 1.0f : -1.0f;
        float z = side * (edgeHalf + (spineHalf - edgeHalf) * std::sqrt(w));
        if (j == 0 || j == 10) z = 0;
        return Vec3{u * s.length, ye + (ys - ye) * w, z};
    };
    b.UseSlot(s.blade);
    b.AddGrid(60, 10, section);
    Vec3 heelCentre{0, (edgeY(0) + spineY(0)) * 0.5f, 0};
    b.AddGrid(1, 10, [&](float u, float v) { return Lerp(section(0, 1 - v), heelCentre, u); });
    if (s.spineDrop >= 1.0f) {
        Vec3 tipCentre{s.length, (edgeY(1) + spineY(1)) * 0.5f, 0};
        b.AddGrid(1, 10, [&](float u, float v) { return Lerp(section(1, v), tipCentre, u); });
    }
    float handleY = s.height - std::max(s.handleRadius, 0.02f) - 0.004f;
    b.UseSlot(s.handle);
    b.SetTransform(Mat4::TRS({-s.handleLength * 0.5f - 0.02f, handleY, 0}, Euler(0, 0, 90),
                             Vec3{1, 1, 0.72f}));
    shapes::Capsule(b, s.handleRadius, s.handleLength, 16);
    b.UseSlot("KnifeRivet");
    b.SetTransform(Mat4::TRS({-0.015f, handleY, 0}, Euler(0, 0, 90), Vec3{1, 1, 0.8f}));
    shapes::Capsule(b, s.handleRadius * 0.95f, 0.03f, 14);  // bolster
    for (float t : {0.3f, 0.7f}) {
        float z = s.handleRadius * 0.72f + 0.002f;
        b.SetTransform(
            Mat4::TRS({-0.02f - s.handleLength * t, handleY, -z}, Euler(90, 0, 0), Vec3::One()));
        shapes::Cylinder(b, 0.0045f, 2 * z, 0.0015f, 10);
    }
    b.ResetTransform();
    b.ComputeNormals();
    Vec3 origin{s.length * 0.5f, edgeY(0.5f), 0};
    b.ApplyTransform(Mat4::Translation(-origin));
    MeshExtras extras;
    extras.points["edge_middle"] = {0, 0, 0};
    extras.points["tip"] = Vec3{s.length, edgeY(1.0f), 0} - origin;
    extras.points["handle"] = Vec3{-s.handleLength * 0.5f - 0.02f, handleY, 0} - origin;
    WriteMesh(ctx, b, std::move(extras));
}

void Knives(ContentContext& ctx) {
    const KnifeStyle styles[] = {
        {"knife_0", "KnifeBlade_Steel", "KnifeHandle_Walnut", 0.42f, 0.09f, 0.55f, 0.035f, 0.45f,
         false, 0.24f, 0.02f},
        {"knife_1", "KnifeBlade_Steel", "KnifeHandle_Coral", 0.46f, 0.062f, 0.85f, 0.012f, 0.8f,
         true, 0.24f, 0.019f},
        {"knife_2", "KnifeBlade_Rose", "KnifeHandle_Mint", 0.36f, 0.095f, 0.9f, 0.01f, 0.55f, false,
         0.23f, 0.02f},
        {"knife_3", "KnifeBlade_Dark", "KnifeHandle_Cream", 0.32f, 0.15f, 0.8f, 0.008f, 1.0f, false,
         0.22f, 0.022f},
        {"knife_4", "KnifeBlade_Gold", "KnifeHandle_Navy", 0.44f, 0.06f, 0.6f, 0.022f, 0.3f, false,
         0.25f, 0.018f},
    };
    for (const KnifeStyle& s : styles) Knife(ctx, s);
}

void WritePropMeshes(ContentContext& ctx) {
    Bowls(ctx);
    Jug(ctx);
    JugWater(ctx);
    Mixer(ctx, "mixer", 24);
    Mixer(ctx, "mixer_shadow", 16);
    Beater(ctx, "mixer_beater", 8, 16);
    Beater(ctx, "mixer_beater_shadow", 4, 8);
    Knives(ctx);
}

}  // namespace

KNEAD_CONTENT_STEP("meshes_props", 520, WritePropMeshes);

}  // namespace knead::content
