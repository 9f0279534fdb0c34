// Bread: the three loaf shapes whole, each also as a sliced loaf of parts (one skinned mesh per
// part, crust and crumb slots, the "SliceEffect" seam blend shape), and a single slice.
#include <cmath>

#include "lib/ContentContext.h"
#include "lib/ContentStep.h"
#include "lib/MeshRegistry.h"
#include "lib/Shapes.h"

namespace knead::content {

namespace {

// A loaf along x, standing on y = 0, centred on the origin in x and z.
struct Loaf {
    std::string shape;
    float length, width, height;
    float endExponent;   // how square the ends are (2 round, 8 nearly flat)
    float heightFollow;  // how much the height falls toward the ends (1 dome, 0 flat)
    float topExponent, bottomExponent;
    float widest;  // fraction of the height where the loaf is widest
    int parts;     // slices of the sliced loaf, the end piece included

    float Scale(float x) const {
        float e = std::min(1.0f, std::fabs(2.0f * x / length));
        return std::pow(std::max(0.0f, 1.0f - std::pow(e, endExponent)), 1.0f / endExponent);
    }

    // Shallow scoring cuts in the top crust, by shape.
    float Groove(float x, float z) const {
        auto line = [](float d, float w) { return std::exp(-(d * d) / (w * w)); };
        if (shape == "round")
            return std::max(line(z, 0.01f) * (std::fabs(x) < 0.09f),
                            line(x, 0.01f) * (std::fabs(z) < 0.09f));
        if (shape == "square") return line(z, 0.012f) * (std::fabs(x) < length * 0.36f);
        float g = 0;
        for (int i = -1; i <= 1; ++i) {
            float cx = i * length * 0.24f;
            float d = (x - cx) * 0.8f - z * 0.6f;
            g = std::max(g, line(d, 0.01f) * (std::fabs(z) < width * 0.3f));
        }
        return g;
    }

    // A point of the crust: x along the loaf, t round the section (0 at +z, pi/2 on top).
    Vec3 Crust(float x, float t) const {
        float s = Scale(x);
        float hs = std::pow(s, heightFollow);
        float yMid = height * widest * hs;
        bool top = std::sin(t) >= 0;
        Vec2 q = shapes::Superellipse(t, width * 0.5f * s, top ? (height * hs - yMid) : yMid,
                                      top ? topExponent : bottomExponent);
        Vec3 p{x, yMid + q.y, q.x};
        if (top) p.y -= 0.008f * Groove(x, q.x) * std::sin(t) * std::sin(t);
        return p;
    }

    Vec3 Centre(float x) const {
        return {x, height * widest * std::pow(Scale(x), heightFollow), 0};
    }
    float TopAt(float x) const { return Crust(x, kPi * 0.5f).y; }
    // Cut planes between parts, from the +x end: part i spans [Cut(i), Cut(i - 1)].
    float Cut(int i) const {
        if (i < 0) return length * 0.5f;
        if (i >= parts - 1) return -length * 0.5f;
        return length * 0.5f - (i + 1) * length / parts;
    }
};

const Loaf kLoaves[] = {
    {"round", 0.3f, 0.3f, 0.17f, 2.0f, 1.0f, 2.2f, 6.0f, 0.3f, 6},
    {"square", 0.36f, 0.22f, 0.2f, 8.0f, 0.25f, 3.2f, 8.0f, 0.45f, 7},
    {"oval", 0.46f, 0.2f, 0.15f, 2.3f, 0.6f, 2.2f, 5.0f, 0.3f, 7},
};

constexpr int kSection = 40;

// Crust between x0 and x1 (x0 < x1).
void AddCrust(MeshBuilder& b, const Loaf& loaf, float x0, float x1, int steps) {
    b.AddGrid(steps, kSection,
              [&](float u, float v) { return loaf.Crust(x0 + (x1 - x0) * u, v * 2.0f * kPi); });
}

// A cut face at x: a thin ring of crust round the crumb. facePlusX picks the side it faces.
void AddCut(MeshBuilder& b, const Loaf& loaf, float x, bool facePlusX, const std::string& crust,
            const std::string& crumb) {
    Vec3 c = loaf.Centre(x);
    auto at = [&](float v, float k) {
        Vec3 p = loaf.Crust(x, (facePlusX ? v : 1.0f - v) * 2.0f * kPi);
        return c + (p - c) * k;
    };
    b.UseSlot(crust);
    b.AddGrid(1, kSection, [&](float u, float v) { return at(v, 1.0f - 0.08f * u); });
    b.UseSlot(crumb);
    const uint32_t first = b.VertexCount();
    b.AddGrid(4, kSection, [&](float u, float v) { return at(v, 0.92f * (1.0f - u)); });
    // The crumb's picture lies flat on the face, evenly, not wound round its middle.
    for (uint32_t k = first; k < b.VertexCount(); ++k) {
        const Vec3 q = b.Positions()[k];
        b.Uvs()[k] = {q.z / loaf.width + 0.5f, q.y / loaf.width};
    }
}

void WholeLoaf(ContentContext& ctx, const Loaf& loaf) {
    MeshBuilder b("bread_" + loaf.shape);
    b.UseSlot("Crust_Wheat");
    AddCrust(b, loaf, -loaf.length * 0.5f, loaf.length * 0.5f, 48);
    b.ComputeNormals();
    MeshExtras extras;
    extras.points["top"] = {0, loaf.TopAt(0), 0};
    extras.points["top_knife"] = {0, loaf.height + 0.12f, 0};
    // Everything a scene needs to lay out the sliced loaf, in this loaf's space.
    for (int i = 0; i < loaf.parts; ++i) {
        std::string p = "part_" + std::to_string(i) + "_";
        float a = loaf.Cut(i), z = loaf.Cut(i - 1);
        float mid = (a + z) * 0.5f;
        extras.points[p + "offset"] = {mid, 0, 0};
        extras.points[p + "begin"] = {a, loaf.TopAt(a) + 0.02f, 0};
        extras.points[p + "end"] = {a, 0.004f, 0};
        // Filling pieces sit in the part's cut faces, half in the crumb, so every slice shows
        // its filling where the knife went through: three on each face (an end piece has one).
        int spot = 0;
        for (const bool low : {true, false}) {
            if (low ? i == loaf.parts - 1 : i == 0) continue;  // the loaf's ends are crust
            const float x = low ? a + 0.003f : z - 0.003f;
            const Vec3 c = loaf.Centre(x);
            const float turn = low ? 0.0f : 0.5f;  // the two faces' pieces in different places
            extras.points[p + "filling_" + std::to_string(spot++)] = c + (loaf.Crust(x, 0.9f + turn) - c) * 0.5f;
            extras.points[p + "filling_" + std::to_string(spot++)] = c + (loaf.Crust(x, 2.6f + turn) - c) * 0.55f;
            extras.points[p + "filling_" + std::to_string(spot++)] = c + (loaf.Crust(x, 4.6f + turn) - c) * 0.3f;
        }
    }
    WriteMesh(ctx, b, std::move(extras));
}

// Part i of a sliced loaf, in its own space: origin at (middle of the part, 0, 0) of the loaf.
void LoafPart(ContentContext& ctx, const Loaf& loaf, int i) {
    MeshBuilder b("bread_" + loaf.shape + "_part_" + std::to_string(i));
    const std::string crust = "Crust_Wheat", crumb = "Crumb_Wheat";
    float x0 = loaf.Cut(i), x1 = loaf.Cut(i - 1);
    bool cutLow = i<loaf.parts - 1, cutHigh = i> 0;  // loaf ends have no cut face
    b.UseSlot(crust);
    AddCrust(b, loaf, x0, x1, 10);
    if (cutLow) AddCut(b, loaf, x0, false, crust, crumb);
    if (cutHigh) AddCut(b, loaf, x1, true, crust, crumb);
    b.ComputeNormals();
    float mid = (x0 + x1) * 0.5f;
    b.ApplyTransform(Mat4::Translation({-mid, 0, 0}));
    int root = b.AddBone("Root", -1, {0, 0, 0});
    b.SkinRigid(root);
    // The seam: while the knife saws, the part leans away (+x) from the loaf, pivoting on
    // its foot, so the cut opens at the top.
    float gap = 0.03f;
    b.AddBlendShape("SliceEffect", [&](Vec3 p, uint32_t) {
        return p + Vec3{gap * p.y / loaf.height, 0, 0};
    });
    MeshExtras extras;
    extras.points["begin"] = {x0 - mid, loaf.TopAt(x0) + 0.02f, 0};
    extras.points["end"] = {x0 - mid, 0.004f, 0};
    extras.points["offset"] = {mid, 0, 0};
    extras.boneRadii = {std::min(loaf.width, x1 - x0) * 0.5f};
    WriteMesh(ctx, b, std::move(extras));
}

// One slice standing on its edge, cut faces toward +x and -x; origin under its middle.
void Slice(ContentContext& ctx) {
    const Loaf& loaf = kLoaves[0];
    MeshBuilder b("bread_slice");
    float x0 = -0.018f, x1 = 0.018f;
    b.UseSlot("Crust_Wheat");
    AddCrust(b, loaf, x0, x1, 4);
    AddCut(b, loaf, x0, false, "Crust_Wheat", "Crumb_Wheat");
    AddCut(b, loaf, x1, true, "Crust_Wheat", "Crumb_Wheat");
    b.ComputeNormals();
    WriteMesh(ctx, b);
}

void WriteBreadMeshes(ContentContext& ctx) {
    for (const Loaf& loaf : kLoaves) {
        WholeLoaf(ctx, loaf);
        for (int i = 0; i < loaf.parts; ++i) LoafPart(ctx, loaf, i);
    }
    Slice(ctx);
}

}  // namespace

KNEAD_CONTENT_STEP("meshes_bread", 540, WriteBreadMeshes);

}  // namespace knead::content
