// Skinned dough-like bodies: the dough (one body for every stage and shape), the flour heap,
// the water mass with its lumps, loose lumps, the shape outlines and the mixing surface.
#include <cmath>

#include "engine/base/Random.h"
#include "lib/ContentContext.h"
#include "lib/ContentStep.h"
#include "lib/MeshRegistry.h"
#include "lib/Shapes.h"
#include "steps/BowlShape.h"

namespace knead::content {

namespace {

using shapes::ProfilePoint;

// The 5 x 5 grid of a lattice layer mapped onto the unit disc (squares to circles), so the
// outer ring of 16 bones sits on the rim and the corners are not crowded.
Vec2 DiscMap(float u, float v) {
    return {u * std::sqrt(1.0f - v * v * 0.5f), v * std::sqrt(1.0f - u * u * 0.5f)};
}
constexpr int kGrid = 5;
float GridCoord(int i) {
    return -1.0f + 2.0f * static_cast<float>(i) / (kGrid - 1);
}
std::string LatticeName(const std::string& prefix, int layer, int row, int col) {
    return prefix + "_" + std::to_string(layer) + "_" + std::to_string(row) + "_" +
           std::to_string(col);
}

// A dome: flat-ish bottom, widest at y0, rounded top (superellipse of exponent n).
std::vector<ProfilePoint> DomeProfile(float radius, float height, float widest, float n,
                                      int steps) {
    std::vector<ProfilePoint> p;
    for (int k = 0; k <= steps; ++k) {  // bottom quarter, from the centre out
        float t = -kPi * 0.5f + kPi * 0.5f * static_cast<float>(k) / steps;
        Vec2 q = shapes::Superellipse(t, radius, widest, 3.0f);
        p.push_back({q.x, widest + q.y});
    }
    for (int k = 1; k <= steps * 2; ++k) {  // top, from the widest ring in to the crown
        float t = kPi * 0.5f * static_cast<float>(k) / (steps * 2);
        Vec2 q = shapes::Superellipse(t, radius, height - widest, n);
        p.push_back({q.x, widest + q.y});
    }
    p.front().r = 0;
    p.back().r = 0;
    return p;
}

float DomeHeight(float r, float radius, float height, float widest, float n) {
    float x = std::min(1.0f, std::fabs(r) / radius);
    return widest + (height - widest) * std::pow(1.0f - std::pow(x, n), 1.0f / n);
}

// Texture coordinates seen from above, 0..1 across `extent`: painting looks right from the top.
void TopDownUvs(MeshBuilder& b, float extent) {
    for (size_t i = 0; i < b.Positions().size(); ++i) {
        const Vec3& p = b.Positions()[i];
        b.Uvs()[i] = {p.x / extent + 0.5f, p.z / extent + 0.5f};
    }
}

// Bones of a two-layer lattice. Returns their indices; heights per layer come from `layerY`.
std::vector<int> AddLattice(MeshBuilder& b, const std::string& prefix, float boneRadius,
                            const std::function<float(int layer, Vec2 xz)>& layerY) {
    std::vector<int> bones;
    for (int layer = 0; layer < 2; ++layer) {
        for (int row = 0; row < kGrid; ++row) {
            for (int col = 0; col < kGrid; ++col) {
                Vec2 d = DiscMap(GridCoord(col), GridCoord(row)) * boneRadius;
                Vec3 pos{d.x, layerY(layer, d), d.y};
                bones.push_back(b.AddBone(LatticeName(prefix, layer, row, col), -1, pos));
            }
        }
    }
    return bones;
}

// Poses of the dough lattice for the finished shapes and the lump the bowl gives.
std::map<std::string, std::vector<BonePose>> DoughPoses(const MeshBuilder& b, float boneRadius) {
    std::map<std::string, std::vector<BonePose>> poses;
    const auto& bones = b.Bones();
    RandomStream random(41);
    for (size_t i = 0; i < bones.size(); ++i) {
        Vec3 p = bones[i].bindPosition;
        int row = static_cast<int>((i % 25) / 5), col = static_cast<int>(i % 5);
        poses["Bind"].push_back({p});
        poses["Round"].push_back({Vec3{p.x, p.y * 1.15f, p.z}});
        Vec3 square{GridCoord(col) * boneRadius * 0.92f, p.y * 1.08f,
                    GridCoord(row) * boneRadius * 0.92f};
        poses["Square"].push_back({square});
        poses["Oval"].push_back({Vec3{p.x * 1.45f, p.y * 0.95f, p.z * 0.72f}});
        Vec3 jitter{random.Range(-0.012f, 0.012f), random.Range(-0.01f, 0.01f),
                    random.Range(-0.012f, 0.012f)};
        poses["Lump"].push_back({Vec3{p.x * 0.78f, p.y * 1.3f, p.z * 0.78f} + jitter});
    }
    return poses;
}

void Dough(ContentContext& ctx) {
    const float radius = 0.14f, height = 0.1f, widest = 0.032f, n = 2.4f;
    MeshBuilder b("dough");
    b.UseSlot("Dough_Wheat");
    shapes::Lathe(b, DomeProfile(radius, height, widest, n, 6), 36);
    b.ComputeNormals();
    TopDownUvs(b, radius * 2);
    const float boneRadius = radius * 0.78f;
    std::vector<int> bones = AddLattice(b, "Dough", boneRadius, [&](int layer, Vec2 d) {
        return layer == 0 ? widest * 0.8f
                          : DomeHeight(d.Length(), radius, height, widest, n) * 0.72f;
    });
    b.SkinSmoothScaled(bones, 0.055f, {1.0f, 1.4f, 1.0f});
    MeshExtras extras;
    extras.poses = DoughPoses(b, boneRadius);
    extras.boneRadii.assign(bones.size(), 0.035f);
    extras.points["top"] = {0, height, 0};
    WriteMesh(ctx, b, std::move(extras));
}

// Height of the heap's mound above the floor at radius r: a soft dome, flat at the top.
float HeapSurface(float r, float radius, float height) {
    float x = std::min(1.0f, r / radius);
    return height * std::pow(1.0f - x * x, 1.3f) * (0.75f + 0.25f * (1.0f - x * x));
}

void FlourHeap(ContentContext& ctx) {
    const float radius = 0.17f, height = 0.095f;
    // The heap lies on the bowl's inside, floor and lower wall, a little above it.
    auto bottom = [](float r) { return bowl::InnerHeight(r) + 0.003f; };
    MeshBuilder b("flour_heap");
    b.UseSlot("Flour_Wheat");
    std::vector<ProfilePoint> p;
    const int rings = 12;
    for (int k = 0; k <= rings; ++k) {
        float r = radius * k / rings;
        p.push_back({r, bottom(r)});
    }
    p.back().hard = true;
    for (int k = rings - 1; k >= 0; --k) {
        float r = radius * k / rings;
        p.push_back({r, bottom(r) + HeapSurface(r, radius, height)});
    }
    shapes::Lathe(b, p, 36);
    b.ComputeNormals();
    TopDownUvs(b, radius * 2);
    const float boneRadius = radius * 0.74f;
    std::vector<int> bones = AddLattice(b, "Heap", boneRadius, [&](int layer, Vec2 d) {
        float r = d.Length();
        return bottom(r) +
               (layer == 0 ? 0.01f : std::max(0.02f, HeapSurface(r, radius, height) * 0.7f));
    });
    b.SkinSmoothScaled(bones, 0.06f, {1.0f, 1.5f, 1.0f});
    auto lift = [&](Vec3 q) {
        float r = std::sqrt(q.x * q.x + q.z * q.z);
        return std::make_pair(r / radius, q.y - bottom(r));
    };
    // "Pile": the fresh pour, heaped higher in the middle; "Default": the stirred, rounded mass
    // the mixing morphs the heap into.
    b.AddBlendShape(
        "Pile",
        [&](Vec3 q, uint32_t) {
            auto [x, up] = lift(q);
            return Vec3{q.x, q.y + up * 0.5f * std::exp(-x * x * 5.0f), q.z};
        },
        100.0f);
    b.AddBlendShape("Default", [&](Vec3 q, uint32_t) {
        auto [x, up] = lift(q);
        if (up <= 0.0005f) return q;
        float dome = height * 0.85f *
                     std::pow(std::max(0.0f, 1.0f - std::pow(std::min(x, 1.0f), 2.6f)), 0.45f);
        return Vec3{q.x, q.y - up + dome, q.z};
    });
    MeshExtras extras;
    extras.boneRadii.assign(bones.size(), 0.035f);
    WriteMesh(ctx, b, std::move(extras));
}

void WaterMass(ContentContext& ctx) {
    const float bottom = bowl::kFloorY + 0.003f, level = 0.105f, inset = 0.004f;
    MeshBuilder b("water");
    b.UseSlot("Water");
    float rimR = bowl::InnerRadius(level) - inset;
    std::vector<ProfilePoint> p;
    p.push_back({0, bottom});
    for (int k = 1; k <= 4; ++k) p.push_back({(bowl::kInnerBaseRadius - inset) * k / 4, bottom});
    for (int k = 1; k <= 8; ++k) {
        float y = bottom + (level - bottom) * k / 8;
        p.push_back({bowl::InnerRadius(y) - inset, y});
    }
    p.back().hard = true;
    for (int k = 5; k >= 0; --k) p.push_back({rimR * k / 6, level});
    shapes::Lathe(b, p, 36);
    uint32_t waterEnd = b.VertexCount();

    // Lumps of flour floating on the water, in their own slot.
    b.UseSlot("Lumps");
    RandomStream random(51);
    std::vector<Vec3> lumpCentres;
    for (int i = 0; i < 7; ++i) {
        float a = 2.0f * kPi * i / 7.0f + random.Range(-0.3f, 0.3f);
        float r = (i % 2 == 0 ? 0.55f : 0.3f) * rimR;
        Vec3 c{r * std::cos(a), level + 0.004f, r * std::sin(a)};
        lumpCentres.push_back(c);
        float s = random.Range(0.018f, 0.028f);
        b.SetTransform(
            Mat4::TRS(c, Euler(0, random.Range(0.0f, 360.0f), 0), Vec3{s, s * 0.55f, s * 0.85f}));
        shapes::Ellipsoid(b, Vec3::One(), 10, 6, [&](Vec3 q, Vec3 dir) {
            return q * (1.0f + 0.12f * std::sin(dir.x * 7.0f + i) * std::cos(dir.z * 5.0f));
        });
    }
    b.ResetTransform();
    b.ComputeNormals();
    TopDownUvs(b, rimR * 2);

    // 19 bones in rings at mid depth: 1 + 6 + 12.
    float boneY = (bottom + level) * 0.5f + 0.01f;
    std::vector<int> bones;
    auto add = [&](Vec3 pos) {
        bones.push_back(b.AddBone("Water_" + std::to_string(bones.size()), -1, pos));
    };
    add({0, boneY, 0});
    for (int i = 0; i < 6; ++i) {
        float a = 2.0f * kPi * i / 6.0f;
        add({0.42f * rimR * std::cos(a), boneY, 0.42f * rimR * std::sin(a)});
    }
    for (int i = 0; i < 12; ++i) {
        float a = 2.0f * kPi * (i + 0.5f) / 12.0f;
        add({0.8f * rimR * std::cos(a), boneY + 0.005f, 0.8f * rimR * std::sin(a)});
    }
    b.SkinSmoothScaled(bones, 0.06f, {1.0f, 0.5f, 1.0f}, 0, waterEnd);
    // Each lump rides its nearest bone whole, so it stays a lump as the water moves.
    uint32_t v = waterEnd;
    for (const Vec3& c : lumpCentres) {
        int best = bones[0];
        for (int bone : bones) {
            if ((b.Bones()[bone].bindPosition - c).SqrLength() <
                (b.Bones()[best].bindPosition - c).SqrLength())
                best = bone;
        }
        uint32_t count = (b.VertexCount() - waterEnd) / static_cast<uint32_t>(lumpCentres.size());
        b.SkinRigid(best, v, v + count);
        v += count;
    }
    // "Wave": the surface stirred by pouring and mixing, rippling rings that rise toward the
    // middle; the water's animator drives it through "Blend_DynamicWater".
    b.AddBlendShape("Wave", [&](Vec3 q, uint32_t i) {
        if (i >= waterEnd || q.y < level - 0.004f) return q;
        float r = std::sqrt(q.x * q.x + q.z * q.z) / rimR;
        float lift = 0.012f * (1.0f - r) + 0.004f * std::sin(r * 18.0f + std::atan2(q.z, q.x) * 3.0f);
        return Vec3{q.x, q.y + lift, q.z};
    });
    MeshExtras extras;
    extras.boneRadii.assign(bones.size(), 0.045f);
    extras.points["surface"] = {0, level, 0};
    WriteMesh(ctx, b, std::move(extras));
}

void Lump(ContentContext& ctx) {
    MeshBuilder b("lump");
    b.UseSlot("Lumps");
    shapes::Ellipsoid(b, Vec3{0.03f, 0.022f, 0.027f}, 18, 11, [](Vec3 q, Vec3 dir) {
        return q * (1.0f +
                    0.09f * std::sin(dir.x * 5.0f + 1.0f) * std::cos(dir.z * 4.0f + dir.y * 3.0f));
    });
    b.ComputeNormals();
    WriteMesh(ctx, b);
}

// Flat outlines of the finished shapes, drawn on the board as the kneading target.
void Contours(ContentContext& ctx) {
    struct Outline {
        const char* name;
        float a, b, exponent;
    };
    const Outline outlines[] = {{"round", 0.15f, 0.15f, 2.0f},
                                {"square", 0.14f, 0.14f, 5.0f},
                                {"oval", 0.21f, 0.11f, 2.0f}};
    for (const Outline& o : outlines) {
        MeshBuilder b(std::string("contour_") + o.name);
        b.UseSlot("Contour");
        const int steps = 96;
        const float half = 0.005f;
        b.AddGrid(steps, 1, [&](float u, float v) {
            // v runs outward across the band and u round the outline from +x toward +z, so
            // the band faces up.
            Vec2 q = shapes::Superellipse(u * 2.0f * kPi, o.a, o.b, o.exponent);
            float len = q.Length();
            Vec2 dir = len > 0 ? q / len : Vec2{1, 0};
            float off = (v - 0.5f) * 2.0f * half;
            return Vec3{q.x + dir.x * off, 0.002f, q.y + dir.y * off};
        });
        b.ComputeNormals();
        WriteMesh(ctx, b);
    }
}

// A disc that takes the paint of the mixing brushes; 0..1 texture coordinates across it.
void MixSurface(ContentContext& ctx) {
    MeshBuilder b("mix_surface");
    b.UseSlot("DoughPaint");
    const float radius = 0.2f;
    b.AddGrid(
        8, 40,
        [&](float u, float v) {
            float a = -v * 2.0f * kPi;  // clockwise from above: the disc faces up
            return Vec3{radius * u * std::cos(a), 0, radius * u * std::sin(a)};
        },
        [&](float u, float v) {
            float a = -v * 2.0f * kPi;
            return Vec2{0.5f + 0.5f * u * std::cos(a), 0.5f + 0.5f * u * std::sin(a)};
        });
    b.ComputeNormals();
    b.KeepForPhysics();  // the painters' rays hit it and read its texture coordinates
    WriteMesh(ctx, b);
}

void WriteDoughMeshes(ContentContext& ctx) {
    Dough(ctx);
    FlourHeap(ctx);
    WaterMass(ctx);
    Lump(ctx);
    Contours(ctx);
    MixSurface(ctx);
}

}  // namespace

KNEAD_CONTENT_STEP("meshes_dough", 510, WriteDoughMeshes);

}  // namespace knead::content
