// Mesh data: vertices, sub-meshes (one per material slot), skin weights, bind poses and named
// blend shapes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/base/Math.h"

namespace knead {

// Up to four bones per vertex; weights of a loaded mesh sum to 1 (unused entries: bone 0,
// weight 0).
struct BoneWeight {
    int bone[4] = {0, 0, 0, 0};
    float weight[4] = {0, 0, 0, 0};
};

// Offsets added to the vertices at full weight (100). deltaNormals may be empty.
struct BlendShape {
    std::string name;
    std::vector<Vec3> deltaPositions, deltaNormals;
    float defaultWeight = 0;  // 0..100, from the file's mesh weights
};

class Mesh : public Asset {
  public:
    std::string name;
    std::vector<Vec3> positions, normals;
    std::vector<Vec4> tangents;  // xyz direction, w handedness (±1); may be empty
    std::vector<Vec2> uvs;       // (0, 0) is the bottom-left of the picture
    std::vector<std::vector<uint32_t>> subMeshes;  // triangle index lists, one per material slot
    std::vector<std::string> materialNames;        // per sub-mesh (from the glTF)
    std::vector<BoneWeight> boneWeights;           // empty unless skinned
    std::vector<Mat4> bindPoses;                   // inverse bind matrices, per bone
    std::vector<std::string> boneNames;
    std::vector<BlendShape> blendShapes;

    int VertexCount() const { return static_cast<int>(positions.size()); }
    bool IsSkinned() const { return !boneWeights.empty(); }
    int BlendShapeIndex(const std::string& shapeName) const;  // -1 if none
    int BlendShapeCount() const { return static_cast<int>(blendShapes.size()); }
    const std::string& BlendShapeName(int index) const;  // empty when out of range
    // Bounds of the positions; zero for an empty mesh.
    Vec3 BoundsMin() const;
    Vec3 BoundsMax() const;

    // Bumped when the data changes (the renderer re-uploads); call after editing the vectors.
    uint64_t version = 1;
    void MarkChanged() { ++version; }
};

// meshes/NAME.glb (glTF 2.0 binary): see docs/rendering-model.md for what is read.
template <>
struct AssetTraits<Mesh> {
    static std::shared_ptr<Mesh> Load(const std::string& fullPath, const std::string& path);
};

}  // namespace knead
