// A mesh under construction: vertices, material slots, an optional skin and named blend shapes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Math.h"

namespace knead::content {

struct SkinWeight {
    uint16_t bone[4] = {0, 0, 0, 0};
    float weight[4] = {1, 0, 0, 0};
};

struct MeshBone {
    std::string name;
    int parent = -1;    // index into the bones, -1 for a root
    Vec3 bindPosition;  // in mesh space; bones carry no bind rotation or scale
};

struct MeshBlendShape {
    std::string name;
    std::vector<Vec3> deltaPositions;
    std::vector<Vec3> deltaNormals;
    float defaultWeight = 0;  // 0..100, the weight the mesh is authored to show
};

class MeshBuilder {
  public:
    explicit MeshBuilder(std::string name);

    const std::string& Name() const { return name_; }

    // Material slots: one sub-mesh per material name. Selecting a slot makes it the target of
    // AddTriangle; a name seen before selects its existing slot.
    int UseSlot(const std::string& materialName);
    int CurrentSlot() const { return slot_; }

    // Vertices added from here on are moved by this transform (normals by its inverse transpose).
    void SetTransform(const Mat4& m);
    void ResetTransform() { SetTransform(Mat4::Identity()); }
    const Mat4& Transform() const { return transform_; }

    uint32_t AddVertex(Vec3 position, Vec3 normal, Vec2 uv);
    // Counter-clockwise about the outward normal by the right-hand rule on these coordinates.
    // The GLB writer mirrors the game's left-handed space into glTF's right-handed one, so the
    // files wind counter-clockwise as glTF has it and the runtime, which culls back faces,
    // draws them counter-clockwise on screen.
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    void AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

    // A grid surface: f(u, v) for u in 0..1 (nu steps), v in 0..1 (nv steps). The outward side
    // is the one dP/du x dP/dv points to. Normals come from ComputeNormals (called here on the
    // new vertices). Zero-area triangles (poles) are skipped. Returns the first new vertex.
    uint32_t AddGrid(int nu, int nv, const std::function<Vec3(float, float)>& f,
                     const std::function<Vec2(float, float)>& uv = {});

    // Recomputes normals of vertices [from, to) from their faces, area weighted. Vertices that
    // share a position are smoothed together when their normals are within creaseDegrees.
    void ComputeNormals(uint32_t from = 0, uint32_t to = UINT32_MAX, float creaseDegrees = 60.0f);
    // Normals the faces give for another set of positions with this topology (blend shapes).
    std::vector<Vec3> NormalsFor(const std::vector<Vec3>& positions,
                                 float creaseDegrees = 60.0f) const;
    void ComputeTangents();
    void ClearTangents() { tangents_.clear(); }

    // Skin.
    int AddBone(const std::string& name, int parent, Vec3 bindPosition);
    int BoneIndex(const std::string& name) const;
    bool HasSkin() const { return !bones_.empty(); }
    // Every vertex in [from, to) follows one bone fully.
    void SkinRigid(int bone, uint32_t from = 0, uint32_t to = UINT32_MAX);
    // Soft weights: the four nearest of `bones` by a Gaussian of distance (sigma), with the
    // fifth nearest's weight taken off so weights fade out continuously between bones.
    void SkinSmooth(const std::vector<int>& bones, float sigma, uint32_t from = 0,
                    uint32_t to = UINT32_MAX);
    // Like SkinSmooth with distances measured after scaling offsets by `metric` (per axis).
    void SkinSmoothScaled(const std::vector<int>& bones, float sigma, Vec3 metric,
                          uint32_t from = 0, uint32_t to = UINT32_MAX);

    // A blend shape from the positions the mesh should take at weight 100.
    void AddBlendShape(const std::string& name, const std::vector<Vec3>& targetPositions,
                       float defaultWeight = 0);
    // A blend shape from a per-vertex displacement function (position, vertex index) -> target.
    void AddBlendShape(const std::string& name, const std::function<Vec3(Vec3, uint32_t)>& target,
                       float defaultWeight = 0);

    // Moves every vertex (and bone) by m; for putting an origin where a scene wants it.
    void ApplyTransform(const Mat4& m);

    // A physics collider is built from this mesh: its file keeps 32-bit float positions and
    // texture coordinates and the vertex and triangle order as built, so the collider, and what
    // rays read off it, are exactly what the builder made. Other meshes are reordered for the
    // GPU and stored quantised (docs/content.md).
    void KeepForPhysics() { forPhysics_ = true; }
    bool ForPhysics() const { return forPhysics_; }
    // Puts the vertices in a new order: vertex i becomes newIndex[i] (a permutation of all
    // vertices, skin weights and blend shapes follow), and the slots' triangles become
    // `subMeshes` (given in the new numbering).
    void Reorder(const std::vector<uint32_t>& newIndex,
                 std::vector<std::vector<uint32_t>> subMeshes);

    // Data.
    const std::vector<Vec3>& Positions() const { return positions_; }
    std::vector<Vec3>& Positions() { return positions_; }
    const std::vector<Vec3>& Normals() const { return normals_; }
    const std::vector<Vec4>& Tangents() const { return tangents_; }
    const std::vector<Vec2>& Uvs() const { return uvs_; }
    std::vector<Vec2>& Uvs() { return uvs_; }
    const std::vector<std::vector<uint32_t>>& SubMeshes() const { return subMeshes_; }
    const std::vector<std::string>& MaterialNames() const { return materialNames_; }
    const std::vector<SkinWeight>& Weights() const { return weights_; }
    const std::vector<MeshBone>& Bones() const { return bones_; }
    const std::vector<MeshBlendShape>& BlendShapes() const { return blendShapes_; }
    uint32_t VertexCount() const { return static_cast<uint32_t>(positions_.size()); }
    size_t TriangleCount() const;
    Vec3 BoundsMin() const;
    Vec3 BoundsMax() const;

  private:
    std::vector<Vec3> FaceNormalSums(const std::vector<Vec3>& positions) const;
    void SmoothShared(const std::vector<Vec3>& positions, std::vector<Vec3>& sums, uint32_t from,
                      uint32_t to, float creaseDegrees) const;

    std::string name_;
    std::vector<Vec3> positions_, normals_;
    std::vector<Vec4> tangents_;
    std::vector<Vec2> uvs_;
    std::vector<std::vector<uint32_t>> subMeshes_;
    std::vector<std::string> materialNames_;
    std::vector<SkinWeight> weights_;
    std::vector<MeshBone> bones_;
    std::vector<MeshBlendShape> blendShapes_;
    int slot_ = -1;
    bool forPhysics_ = false;
    Mat4 transform_;
    Mat4 normalTransform_;
};

}  // namespace knead::content
