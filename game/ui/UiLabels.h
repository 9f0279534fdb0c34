// Display names of catalogue entries for the choice cards, read from their data assets' file
// names ("data/recipes/flour_whole_grain.json" reads "Whole grain").
#pragma once

#include <string>
#include <string_view>

#include "engine/assets/Asset.h"

namespace knead::ui_labels {

// The file name's stem split into words at underscores and at lower-to-upper changes, first
// letter capitalised, the rest lower case; a word equal to `dropPrefix` at the start is left out.
std::string NameFromPath(std::string_view path, std::string_view dropPrefix = {});
// The entry's name from its data asset's path, without the kind word the file names start
// with; empty for an asset made in code.
std::string EntryName(const Asset& asset, std::string_view kind);

}  // namespace knead::ui_labels
