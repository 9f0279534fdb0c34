// Reads the one mesh of a glTF 2.0 binary (.glb) into a Mesh: primitives as sub-meshes, the
// skin, and morph targets as named blend shapes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/Mesh.h"

namespace knead {

class GltfMeshReader {
  public:
    // Null and one error naming the file when it is missing or malformed.
    static std::shared_ptr<Mesh> ReadFile(const std::string& fullPath);
    static std::shared_ptr<Mesh> ReadMemory(const uint8_t* bytes, size_t size,
                                            const std::string& source);
};

}  // namespace knead
