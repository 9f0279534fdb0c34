// Mesh queries; loading is GltfMeshReader's.
#include "engine/assets/Mesh.h"

#include "engine/assets/GltfMeshReader.h"

namespace knead {

// Lookups scan the blend shapes and bounds fold over the positions on every call; nothing is
// cached, so edits to the vectors show at once. Loading hands the full path to the glTF reader.
int Mesh::BlendShapeIndex(const std::string& shapeName) const {
    for (size_t i = 0; i < blendShapes.size(); ++i)
        if (blendShapes[i].name == shapeName) return static_cast<int>(i);
    return -1;
}

const std::string& Mesh::BlendShapeName(int index) const {
    // A reference is returned, so the out-of-range answer needs storage that outlives the call.
    // The -1 from BlendShapeIndex ends here too.
    static const std::string empty;
    if (index < 0 || index >= BlendShapeCount()) return empty;
    return blendShapes[static_cast<size_t>(index)].name;
}

Vec3 Mesh::BoundsMin() const {
    if (positions.empty()) return {};
    Vec3 r = positions[0];
    for (const Vec3& p : positions) r = Min(r, p);
    return r;
}

Vec3 Mesh::BoundsMax() const {
    if (positions.empty()) return {};
    Vec3 r = positions[0];
    for (const Vec3& p : positions) r = Max(r, p);
    return r;
}

std::shared_ptr<Mesh> AssetTraits<Mesh>::Load(const std::string& fullPath,
                                              const std::string& path) {
    (void)path;
    return GltfMeshReader::ReadFile(fullPath);
}

}  // namespace knead
