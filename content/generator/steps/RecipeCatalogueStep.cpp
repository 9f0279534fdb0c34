// The recipe catalogue as data assets: every flour (icon, paint colour, dough and box, crumbs,
// loaf materials per shape) and every filling (icon, paint colour, the pieces inside the loaf).
#include <cmath>

#include "lib/Canvas.h"
#include "lib/ContentContext.h"
#include "lib/ContentStep.h"
#include "lib/JsonUtil.h"
#include "lib/MeshRegistry.h"
#include "lib/Palette.h"
#include "lib/SceneWriter.h"
#include "steps/RecipeCatalogue.h"

namespace knead::content {

namespace {

std::string Mat(const std::string& name) { return "materials/" + name + ".mat.json"; }

Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// A point turned about a centre (degrees, y down).
Vec2 Turn(Vec2 p, Vec2 centre, float degrees) {
    float a = degrees * kDeg2Rad, c = std::cos(a), s = std::sin(a);
    Vec2 d = p - centre;
    return {centre.x + d.x * c + d.y * s, centre.y - d.x * s + d.y * c};
}

// A grain: a small ellipse-like rounded box turned by `degrees`.
float Grain(Vec2 p, Vec2 centre, Vec2 half, float degrees) {
    return sdf::RoundedBox(Turn(p, centre, degrees), centre, half, std::min(half.x, half.y));
}

// The flour's own sign on its bag, so flours of near colours still read apart on a card: an
// ear of wheat, a bearded rye ear, loose whole grains, a corn cob, three-sided buckwheat.
void DrawFlourSign(Canvas& c, const palette::FlourDef& f, Vec2 m, Color ink) {
    if (f.file == "wheat") {
        c.Fill([&](Vec2 p) { return sdf::Segment(p, m + Vec2{0, 34}, m + Vec2{0, -30}, 2.5f); }, ink);
        for (int i = 0; i < 4; ++i) {
            float y = 18.0f - 13.0f * static_cast<float>(i);
            c.Fill([&](Vec2 p) { return Grain(p, m + Vec2{-8, y}, {9, 5}, 35); }, ink);
            c.Fill([&](Vec2 p) { return Grain(p, m + Vec2{8, y}, {9, 5}, -35); }, ink);
        }
        c.Fill([&](Vec2 p) { return Grain(p, m + Vec2{0, -36}, {4, 8}, 0); }, ink);
    } else if (f.file == "rye") {
        c.Fill([&](Vec2 p) { return sdf::Segment(p, m + Vec2{6, 36}, m + Vec2{-4, -20}, 2.0f); }, ink);
        for (int i = 0; i < 6; ++i) {
            Vec2 g = m + Vec2{-4.0f + 1.4f * static_cast<float>(i), 10.0f - 7.0f * static_cast<float>(i)};
            c.Fill([&](Vec2 p) { return Grain(p, g, {5, 3}, 60); }, ink);
            // The long beard of the rye ear.
            c.Fill([&](Vec2 p) { return sdf::Segment(p, g, g + Vec2{14, -16}, 1.0f); }, ink);
        }
    } else if (f.file == "whole_grain") {
        const Vec2 at[5] = {{-16, 10}, {14, 12}, {0, -12}, {-4, 28}, {20, -14}};
        const float turn[5] = {30, -40, 10, 80, -70};
        for (int i = 0; i < 5; ++i) {
            c.Fill([&](Vec2 p) { return Grain(p, m + at[i], {12, 7}, turn[i]); }, ink);
            // The crease down each grain.
            c.Fill([&](Vec2 p) { return Grain(p, m + at[i], {8, 1.2f}, turn[i]); }, Color::Hex(0xFFF8EC));
        }
    } else if (f.file == "corn") {
        Color leaf = Color::Hex(0x7DB457);
        c.Fill([&](Vec2 p) { return sdf::Polygon(p, {m + Vec2{-4, 36}, m + Vec2{-22, -6}, m + Vec2{-6, 10}}); }, leaf);
        c.Fill([&](Vec2 p) { return sdf::Polygon(p, {m + Vec2{4, 36}, m + Vec2{6, 10}, m + Vec2{22, -6}}); }, leaf);
        c.Fill([&](Vec2 p) { return sdf::RoundedBox(p, m + Vec2{0, -4}, {13, 28}, 12); }, Shade(f.flour, 0.92f));
        for (int row = 0; row < 6; ++row)
            for (int col = 0; col < 3; ++col)
                c.Fill([&](Vec2 p) {
                    return sdf::Circle(p, m + Vec2{-7.0f + 7.0f * static_cast<float>(col), -24.0f + 8.5f * static_cast<float>(row)}, 2.6f);
                }, ink);
    } else {
        // Buckwheat: a sprig with its heart-shaped leaf and pink-white flowers behind three
        // faceted groats, each a pyramid seen from above (a light and a dark side).
        Color leaf = Color::Hex(0x7DB457), bloom = Color::Hex(0xF6D7DC);
        auto heart = [&](Vec2 p) {
            Vec2 q = Turn(p, m + Vec2{-14, -18}, -25);
            Vec2 o = m + Vec2{-14, -18};
            return sdf::SmoothUnion(sdf::Union(sdf::Circle(q, o + Vec2{-7, -4}, 9), sdf::Circle(q, o + Vec2{7, -4}, 9)),
                                    sdf::Polygon(q, {o + Vec2{-15, -1}, o + Vec2{15, -1}, o + Vec2{0, 18}}), 3);
        };
        c.Fill([&](Vec2 p) { return sdf::Segment(p, m + Vec2{-2, 6}, m + Vec2{16, -26}, 1.8f); }, leaf);
        c.Fill(heart, leaf);
        for (const Vec2& b : {Vec2{16, -30}, Vec2{24, -24}, Vec2{10, -24}, Vec2{20, -33}})
            c.Fill([&](Vec2 p) { return sdf::Circle(p, m + b, 4.2f); }, bloom);
        const Vec2 at[3] = {{-14, 14}, {12, 16}, {0, -4}};
        const float turn[3] = {-12, 18, 180};
        for (int i = 0; i < 3; ++i) {
            Vec2 k = m + at[i];
            Vec2 a = k + Turn({0, -13}, {}, turn[i]), b = k + Turn({12, 8}, {}, turn[i]),
                 d = k + Turn({-12, 8}, {}, turn[i]);
            c.Fill([&](Vec2 p) { return sdf::Round(sdf::Polygon(p, {a, b, d}), 2); }, ink);
            // The lit face between the ridge lines from the tip.
            c.Fill([&](Vec2 p) { return sdf::Polygon(p, {k, a, d}); }, Shade(f.flour, 1.05f));
            c.Fill([&](Vec2 p) { return sdf::Segment(p, k, a, 1.0f); }, ink);
            c.Fill([&](Vec2 p) { return sdf::Segment(p, k, b, 1.0f); }, ink);
            c.Fill([&](Vec2 p) { return sdf::Segment(p, k, d, 1.0f); }, ink);
        }
    }
}

// The flour's card picture: a paper bag in the flour's box colour, flour showing at the open
// top, and its sign on a cream label.
Canvas FlourPicture(const palette::FlourDef& f) {
    Canvas c(160, 160);
    Color outline = Shade(f.box, 0.6f);
    auto bag = [](Vec2 p) { return sdf::RoundedBox(p, {80, 90}, {52, 60}, 20); };
    c.SoftShadow([&](Vec2 p) { return bag(p - Vec2{0, 5}); }, Color{palette::kShadow.r, palette::kShadow.g, palette::kShadow.b, 0.26f}, 6);
    c.Fill([&](Vec2 p) { return bag(p) - 5; }, outline);
    c.Fill(bag, f.box);
    c.Fill([&](Vec2 p) { return sdf::RoundedBox(p, {80, 34}, {46, 6}, 6); }, f.flour);
    Vec2 label{80, 100};
    c.Fill([&](Vec2 p) { return sdf::Circle(p, label, 40); }, Color::Hex(0xFFF8EC));
    c.Fill([&](Vec2 p) { return std::fabs(sdf::Circle(p, label, 40)) - 1.5f; }, outline);
    DrawFlourSign(c, f, label, Shade(f.crust, 0.7f));
    return c;
}

std::string FlourPicturePath(const palette::FlourDef& f) { return "textures/ui/recipe_flour_" + f.file + ".png"; }

void WriteFlours(ContentContext& ctx) {
    for (const palette::FlourDef& f : palette::Flours()) {
        ctx.WriteBytes(FlourPicturePath(f), FlourPicture(f).EncodePng());
        for (const std::string& shape : palette::ShapeNames()) {
            // One crust and crumb per flour whatever the shape; each shape keeps its own asset so
            // a shape can get its own look without touching the flours.
            ctx.WriteJson(recipes::ShapeAsset(f, shape),
                          Json{{"bakedBlend", Mat("Crust_" + f.key)}, {"slicedInside", Mat("Crumb_" + f.key)}});
        }
        Json flour{
            {"Icon", FlourPicturePath(f)},
            {"colorForMixing", ToJson(f.flour)},
            {"flourMaterial", Mat("Flour_" + f.key)},
            {"readyDoughMaterial", Mat("Dough_" + f.key)},
            {"flourBoxPrefab", recipes::FlourBoxTemplate(f)},
            // Crumbs fly in the crumb's colour and the crust's, mixed at random.
            {"crumbsColors", Json{{"mode", "TwoColors"}, {"colorMin", ToJson(f.crumb)}, {"colorMax", ToJson(f.crust)}}},
            {"roundMaterials", recipes::ShapeAsset(f, "round")},
            {"squareMaterials", recipes::ShapeAsset(f, "square")},
            {"ovalMaterials", recipes::ShapeAsset(f, "oval")},
        };
        ctx.WriteJson(recipes::FlourAsset(f), flour);
    }
}

// A filling piece as it sits in the crumb: a little smaller than in the bowl, and the second
// kind turned so neighbouring pieces do not look stamped out.
void WriteFillingPieces(ContentContext& ctx, const palette::FillingDef& f) {
    const MeshInfo& mesh = MeshRegistry::Get("filling_" + f.file);
    const float scale[recipes::kPiecesPerFilling] = {0.7f, 0.55f};
    const Vec3 turn[recipes::kPiecesPerFilling] = {{0, 0, 0}, {35, 70, 10}};
    for (int n = 0; n < recipes::kPiecesPerFilling; ++n) {
        SceneWriter t("FillingPiece_" + f.key + "_" + std::to_string(n));
        int piece = t.AddObject(t.Name(), 0, {}, turn[n], Vec3{scale[n], scale[n], scale[n]});
        t.AddComponent(piece, "MeshRenderer", Json{{"mesh", mesh.path}, {"materials", mesh.MaterialPaths()}});
        t.Write(ctx, recipes::FillingPieceTemplate(f, n));
    }
}

void WriteFillings(ContentContext& ctx) {
    for (const palette::FillingDef& f : palette::Fillings()) {
        WriteFillingPieces(ctx, f);
        Json parts = Json::array();
        for (int n = 0; n < recipes::kPiecesPerFilling; ++n) parts.push_back(recipes::FillingPieceTemplate(f, n));
        ctx.WriteJson(recipes::FillingAsset(f), Json{{"Icon", "textures/ui/filling_" + f.file + ".png"},
                                                      {"partsPrefabs", parts},
                                                      {"colorForMixing", ToJson(f.color)}});
    }
}

void WriteRecipeCatalogue(ContentContext& ctx) {
    WriteFlours(ctx);
    WriteFillings(ctx);
}

}  // namespace

KNEAD_CONTENT_STEP("recipe catalogue", 650, WriteRecipeCatalogue);

}  // namespace knead::content
