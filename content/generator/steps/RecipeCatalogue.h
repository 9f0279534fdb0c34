// Where the recipe catalogue's data assets live, shared by the catalogue step and the scene.
#pragma once

#include <string>

#include "lib/Palette.h"

namespace knead::content::recipes {

// data/recipes/flour_wheat.json and the like.
inline std::string FlourAsset(const palette::FlourDef& f) { return "data/recipes/flour_" + f.file + ".json"; }
inline std::string FillingAsset(const palette::FillingDef& f) { return "data/recipes/filling_" + f.file + ".json"; }
// One shape's loaf materials of one flour: data/recipes/shape_wheat_round.json.
inline std::string ShapeAsset(const palette::FlourDef& f, const std::string& shape) {
    return "data/recipes/shape_" + f.file + "_" + shape + ".json";
}
// The flour box model with its controller (templates/FlourBox_Wheat.json).
inline std::string FlourBoxTemplate(const palette::FlourDef& f) { return "templates/FlourBox_" + f.key + ".json"; }
// The pieces of a filling inside the sliced loaf (templates/FillingPiece_Raisin_0.json, _1).
inline constexpr int kPiecesPerFilling = 2;
inline std::string FillingPieceTemplate(const palette::FillingDef& f, int n) {
    return "templates/FillingPiece_" + f.key + "_" + std::to_string(n) + ".json";
}

}  // namespace knead::content::recipes
