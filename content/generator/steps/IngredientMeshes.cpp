// Ingredients: a flour box per flour (skinned, with its lid flaps and pouring stream as blend
// shapes), the filling pieces, and a water drop for the jet.
#include <cmath>

#include "engine/base/Random.h"
#include "lib/ContentContext.h"
#include "lib/ContentStep.h"
#include "lib/MeshRegistry.h"
#include "lib/Palette.h"
#include "lib/Shapes.h"

namespace knead::content {

namespace {

constexpr float kBoxWidth = 0.22f, kBoxHeight = 0.3f, kBoxDepth = 0.14f;
constexpr float kStreamLength = 0.36f;

// A carton standing on its base (origin under its centre), opening at the top. The authored
// mesh has both flaps open and no stream; the blend shapes close the flaps ("Close 1" front,
// "Close 2" back; weight 100 = closed), pour the stream ("FlourFall 2": out of the opening
// along +y) and lower the flour inside ("ReduceFlour"). Bones: "Root" (the box) and "Stream"
// at the opening, which carries the stream so a scene can aim it straight down.
void FlourBox(ContentContext& ctx, const palette::FlourDef& f) {
    MeshBuilder b("flour_box_" + f.file);
    const float top = kBoxHeight, halfD = kBoxDepth * 0.5f;
    b.UseSlot("FlourBox_" + f.key);
    b.SetTransform(Mat4::TRS({0, top * 0.5f, 0}, Quat::Identity(), Vec3::One()));
    shapes::RoundedBox(b, {kBoxWidth, kBoxHeight, kBoxDepth}, 0.018f, 3);

    struct Flap {
        float hingeZ = 0, openDegrees = 0;
        uint32_t first = 0, end = 0;
        Mat4 open, closed;
    };
    Flap flaps[2];
    flaps[0].hingeZ = -halfD;  // front: swings out toward -z
    flaps[0].openDegrees = -112.0f;
    flaps[1].hingeZ = halfD;
    flaps[1].openDegrees = 112.0f;
    for (Flap& flap : flaps) {
        float inward = flap.hingeZ < 0 ? 1.0f : -1.0f;
        Mat4 offset = Mat4::Translation({0, 0.003f, inward * halfD * 0.5f});
        Mat4 hinge = Mat4::Translation({0, top, flap.hingeZ});
        flap.open = hinge * Mat4::Rotation(Euler(flap.openDegrees, 0, 0)) * offset;
        flap.closed = hinge * offset;
        flap.first = b.VertexCount();
        b.SetTransform(flap.open);
        shapes::RoundedBox(b, {kBoxWidth - 0.004f, 0.005f, halfD - 0.002f}, 0.0024f, 2);
        flap.end = b.VertexCount();
    }
    b.UseSlot("FlourBoxLabel");
    b.SetTransform(Mat4::TRS({0, top * 0.47f, 0}, Quat::Identity(), Vec3::One()));
    shapes::RoundedBox(b, {kBoxWidth + 0.004f, top * 0.4f, kBoxDepth + 0.004f}, 0.019f, 3);
    b.UseSlot("Flour_" + f.key);
    b.SetTransform(Mat4::TRS({0, top * 0.47f, -halfD - 0.002f}, Euler(-90, 0, 0), Vec3::One()));
    shapes::Cylinder(b, 0.036f, 0.004f, 0.0015f, 24);  // the flour's emblem on the label
    uint32_t surfaceFirst = b.VertexCount();
    b.SetTransform(Mat4::TRS({0, top + 0.0005f, 0}, Quat::Identity(), Vec3::One()));
    shapes::RoundedBox(b, {kBoxWidth - 0.03f, 0.004f, kBoxDepth - 0.03f}, 0.0018f,
                       2);  // flour inside
    uint32_t streamFirst = b.VertexCount();
    b.ResetTransform();
    std::vector<Vec3> path;
    std::vector<float> radii;
    for (int k = 0; k <= 10; ++k) {
        float t = k / 10.0f;
        path.push_back({0, top + 0.004f + kStreamLength * t, 0});
        radii.push_back(0.018f + 0.012f * t);
    }
    shapes::Tube(b, path, radii, 14);
    uint32_t streamEnd = b.VertexCount();
    b.ComputeNormals();

    // The authored stream is collapsed into the opening: only the blend shape draws it out.
    Vec3 opening{0, top + 0.002f, 0};
    std::vector<Vec3> streamFull(b.Positions().begin() + streamFirst,
                                 b.Positions().begin() + streamEnd);
    for (uint32_t i = streamFirst; i < streamEnd; ++i) {
        Vec3& p = b.Positions()[i];
        p = opening + Vec3{(p.x - opening.x) * 0.3f, 0, (p.z - opening.z) * 0.3f};
    }

    int root = b.AddBone("Root", -1, {0, 0, 0});
    int stream = b.AddBone("Stream", root, opening);
    b.SkinRigid(root, 0, streamFirst);
    b.SkinRigid(stream, streamFirst, streamEnd);

    for (int i = 0; i < 2; ++i) {
        const Flap& flap = flaps[i];
        Mat4 toClosed = flap.closed * flap.open.Inverse();
        b.AddBlendShape(
            i == 0 ? "Close 1" : "Close 2",
            [&](Vec3 p, uint32_t v) {
                return v >= flap.first && v < flap.end ? toClosed.MultiplyPoint3x4(p) : p;
            },
            100.0f);
    }
    b.AddBlendShape("FlourFall 2", [&](Vec3 p, uint32_t v) {
        return v >= streamFirst && v < streamEnd ? streamFull[v - streamFirst] : p;
    });
    b.AddBlendShape("ReduceFlour", [&](Vec3 p, uint32_t v) {
        return v >= surfaceFirst && v < streamFirst ? p - Vec3{0, top * 0.7f, 0} : p;
    });
    MeshExtras extras;
    extras.points["opening"] = opening;
    extras.points["stream_end"] = opening + Vec3{0, kStreamLength, 0};
    extras.boneRadii = {0.1f, 0.03f};
    WriteMesh(ctx, b, std::move(extras));
}

// A small lumpy piece, deformed by a few smooth bumps.
void Piece(ContentContext& ctx, const std::string& file, const std::string& material, Vec3 radii,
           float bump, float frequency, float flatBottom) {
    MeshBuilder b("filling_" + file);
    b.UseSlot(material);
    shapes::Ellipsoid(b, radii, 16, 10, [&](Vec3 p, Vec3 dir) {
        float k = 1.0f + bump * std::sin(dir.x * frequency + 0.7f) *
                             std::sin(dir.y * frequency * 0.8f + 1.3f) *
                             std::sin(dir.z * frequency * 0.9f + 2.1f);
        Vec3 q = p * k;
        if (flatBottom > 0 && q.y < 0) q.y *= flatBottom;
        return q;
    });
    b.ComputeNormals();
    WriteMesh(ctx, b);
}

void Fillings(ContentContext& ctx) {
    Piece(ctx, "raisin", "Filling_Raisin", {0.014f, 0.009f, 0.011f}, 0.1f, 7.0f, 0);
    Piece(ctx, "cranberry", "Filling_Cranberry", {0.013f, 0.011f, 0.012f}, 0.05f, 4.0f, 0);
    {
        // Half a walnut: flat below, lobed above with a groove down the middle.
        MeshBuilder b("filling_walnut");
        b.UseSlot("Filling_Walnut");
        shapes::Ellipsoid(b, {0.024f, 0.014f, 0.019f}, 20, 12, [](Vec3 p, Vec3 dir) {
            float lobes = 1.0f + 0.12f * std::cos(dir.x * 9.0f) * std::cos(dir.z * 7.0f);
            float groove =
                1.0f - 0.18f * std::exp(-(dir.z * dir.z) / 0.01f) * std::max(0.0f, dir.y);
            Vec3 q = p * (lobes * groove);
            if (q.y < 0) q.y *= 0.35f;
            return q;
        });
        b.ComputeNormals();
        WriteMesh(ctx, b);
    }
    {
        MeshBuilder b("filling_chocolate");
        b.UseSlot("Filling_Chocolate");
        b.SetTransform(Mat4::TRS({}, Euler(4, 11, -6), Vec3{1.0f, 0.8f, 0.92f}));
        shapes::RoundedBox(b, {0.032f, 0.026f, 0.028f}, 0.005f, 2);
        b.ResetTransform();
        // Knock a corner off so the chunk looks broken, not cut.
        for (Vec3& p : b.Positions()) {
            float d = p.x + p.y + p.z - 0.026f;
            if (d > 0) p = p - Vec3{1, 1, 1} * (d / 3.0f);
        }
        b.ComputeNormals();
        WriteMesh(ctx, b);
    }
    {
        MeshBuilder b("filling_cheese");
        b.UseSlot("Filling_Cheese");
        shapes::RoundedBox(b, {0.028f, 0.028f, 0.028f}, 0.004f, 2);
        b.ComputeNormals();
        WriteMesh(ctx, b);
    }
    {
        // A blueberry with the little crown dimpled into its top.
        MeshBuilder b("filling_blueberry");
        b.UseSlot("Filling_Blueberry");
        shapes::Ellipsoid(b, {0.016f, 0.014f, 0.016f}, 20, 12, [](Vec3 p, Vec3 dir) {
            float top = std::max(0.0f, dir.y);
            float dimple = 1.0f - 0.22f * std::exp(-(1.0f - top) / 0.03f);
            float a = std::atan2(dir.z, dir.x);
            float crown =
                1.0f + 0.06f * std::cos(a * 5.0f) * std::exp(-std::fabs(top - 0.96f) / 0.02f);
            return p * (dimple * crown);
        });
        b.ComputeNormals();
        WriteMesh(ctx, b);
    }
}

void WaterDrop(ContentContext& ctx) {
    MeshBuilder b("water_drop");
    b.UseSlot("Water");
    shapes::Ellipsoid(b, {0.012f, 0.018f, 0.012f}, 12, 8, [](Vec3 p, Vec3 dir) {
        return dir.y > 0
                   ? Vec3{p.x * (1.0f - 0.5f * dir.y), p.y * 1.3f, p.z * (1.0f - 0.5f * dir.y)}
                   : p;
    });
    b.ComputeNormals();
    WriteMesh(ctx, b);
}

void WriteIngredientMeshes(ContentContext& ctx) {
    for (const auto& f : palette::Flours()) FlourBox(ctx, f);
    Fillings(ctx);
    WaterDrop(ctx);
}

}  // namespace

KNEAD_CONTENT_STEP("meshes_ingredients", 530, WriteIngredientMeshes);

}  // namespace knead::content
