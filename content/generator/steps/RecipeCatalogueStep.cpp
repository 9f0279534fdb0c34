// The recipe catalogue as data assets: every flour (icon, paint colour, dough and box, crumbs,
// loaf materials per shape) and every filling (icon, paint colour, the pieces inside the loaf).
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

void WriteFlours(ContentContext& ctx) {
    for (const palette::FlourDef& f : palette::Flours()) {
        for (const std::string& shape : palette::ShapeNames()) {
            // One crust and crumb per flour whatever the shape; each shape keeps its own asset so
            // a shape can get its own look without touching the flours.
            ctx.WriteJson(recipes::ShapeAsset(f, shape),
                          Json{{"bakedBlend", Mat("Crust_" + f.key)}, {"slicedInside", Mat("Crumb_" + f.key)}});
        }
        Json flour{
            {"Icon", "textures/ui/flour_" + f.file + ".png"},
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
