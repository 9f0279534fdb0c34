// Turns a MeshBuilder into a glTF 2.0 binary (one mesh, its skin, its morph targets).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "lib/MeshBuilder.h"

namespace knead::content {

class GlbWriter {
  public:
    // Looks up a material's main colour for the glTF material (so other viewers show colours);
    // the game takes its look from materials/<name>.mat.json.
    using ColorLookup = std::function<bool(const std::string& materialName, Color& color)>;

    // The file's bytes; deterministic (no times, no paths). Empty on failure (message in error).
    static std::vector<uint8_t> Encode(const MeshBuilder& mesh, const ColorLookup& colors,
                                       std::string* error);
};

}  // namespace knead::content
