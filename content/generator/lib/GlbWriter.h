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

    // Whether a material is drawn blended (its triangles then keep the order they were built
    // in: blending depends on it).
    using BlendLookup = std::function<bool(const std::string& materialName)>;

    // The file's bytes; deterministic (no times, no paths). Empty on failure (message in error).
    // Vertices and triangles are put in GPU order (lib/MeshOrder.h) and the vertex data is
    // quantised (KHR_mesh_quantization), except for a mesh kept for physics (see MeshBuilder).
    static std::vector<uint8_t> Encode(const MeshBuilder& mesh, const ColorLookup& colors,
                                       std::string* error, const BlendLookup& blended = {});
};

}  // namespace knead::content
