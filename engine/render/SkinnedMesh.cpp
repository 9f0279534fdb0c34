// Blend-shape weights and CPU skinning.
#include "engine/render/SkinnedMesh.h"

#include "engine/scene/TypeRegistry.h"

namespace knead {

// Deforms a mesh on the CPU and returns it in world space. Blend-shape deltas are added first, in
// mesh space; the result then goes through a weighted mix of bone matrices, or through the
// renderer's own transform when the mesh is not skinned. The stored weights may be shorter than
// the mesh's shape list, so reads go through GetBlendShapeWeight, which fills the gap with the
// mesh's defaults. Nothing is cached between calls: the pose is rebuilt from the current bones and
// weights.
KNEAD_REGISTER_COMPONENT(SkinnedMesh);

void SkinnedMesh::Reflect(Fields& f) {
    f("sharedMesh", sharedMesh);
    if (f.GetMode() == Fields::Mode::Read)
        f("mesh", sharedMesh);  // the MeshRenderer's name reads too
    Renderer::Reflect(f);
    f("bones", bones)("rootBone", rootBone)("blendShapeWeights", blendShapeWeights_);
}

int SkinnedMesh::BlendShapeCount() const {
    return sharedMesh ? sharedMesh->BlendShapeCount() : 0;
}

int SkinnedMesh::BlendShapeIndex(const std::string& name) const {
    return sharedMesh ? sharedMesh->BlendShapeIndex(name) : -1;
}

float SkinnedMesh::GetBlendShapeWeight(int index) const {
    if (index < 0 || index >= BlendShapeCount()) return 0.0f;
    // The stored list reaches only as far as the highest index ever set or loaded; shapes beyond
    // it still follow the mesh.
    if (static_cast<size_t>(index) < blendShapeWeights_.size())
        return blendShapeWeights_[static_cast<size_t>(index)];
    return sharedMesh->blendShapes[static_cast<size_t>(index)].defaultWeight;
}

void SkinnedMesh::SetBlendShapeWeight(int index, float weight) {
    if (index < 0 || index >= BlendShapeCount()) return;
    // Fills the gap with defaults so that setting one shape leaves the others unchanged. With an
    // empty list, setting index 2 to 50 first appends the defaults of shapes 0, 1 and 2, then
    // overwrites the last.
    while (blendShapeWeights_.size() <= static_cast<size_t>(index))
        blendShapeWeights_.push_back(
            sharedMesh->blendShapes[blendShapeWeights_.size()].defaultWeight);
    blendShapeWeights_[static_cast<size_t>(index)] = weight;
}

void SkinnedMesh::ComputeWorldVertices(std::vector<Vec3>& out) const {
    ComputeWorldVertices(out, nullptr, nullptr);
}

namespace {

// The affine part of a matrix as three columns and a translation.
struct Affine {
    // Matrices are stored column by column: elements 0-2, 4-6 and 8-10 are the axes and 12-14 the
    // translation. The bottom row is dropped, so a projective matrix would not survive this.
    Vec3 c0, c1, c2, t;
    explicit Affine(const Mat4& m)
        : c0(m.m[0], m.m[1], m.m[2]),
          c1(m.m[4], m.m[5], m.m[6]),
          c2(m.m[8], m.m[9], m.m[10]),
          t(m.m[12], m.m[13], m.m[14]) {}
    Affine() = default;
    Vec3 Point(Vec3 p) const { return c0 * p.x + c1 * p.y + c2 * p.z + t; }
    Vec3 Vector(Vec3 v) const { return c0 * v.x + c1 * v.y + c2 * v.z; }
    // Normals go through the inverse transpose; the cofactor matrix is that times the
    // determinant, and the length is normalised away, so only the sign of the determinant stays.
    Vec3 Normal(Vec3 n) const {
        // With a scale of (2, 1, 1) the normal (1, 1, 0) becomes (1, 2, 0) before normalising,
        // which stays perpendicular to the stretched surface; the plain matrix would give (2, 1,
        // 0).
        Vec3 r = Cross(c1, c2) * n.x + Cross(c2, c0) * n.y + Cross(c0, c1) * n.z;
        // A mirroring matrix has a negative determinant, which would leave the cofactor result
        // pointing the wrong way.
        if (Dot(c0, Cross(c1, c2)) < 0) r = -r;
        return r.Normalized();
    }
    // Sums weighted matrices, so a vertex is transformed once by the mix instead of once per bone.
    void AddScaled(const Mat4& m, float w) {
        c0 += Vec3(m.m[0], m.m[1], m.m[2]) * w;
        c1 += Vec3(m.m[4], m.m[5], m.m[6]) * w;
        c2 += Vec3(m.m[8], m.m[9], m.m[10]) * w;
        t += Vec3(m.m[12], m.m[13], m.m[14]) * w;
    }
};

}  // namespace

void SkinnedMesh::ComputeWorldVertices(std::vector<Vec3>& positions, std::vector<Vec3>* normals,
                                       std::vector<Vec4>* tangents) const {
    const Mesh* mesh = sharedMesh.get();
    if (!mesh) {
        positions.clear();
        if (normals) normals->clear();
        if (tangents) tangents->clear();
        return;
    }
    const size_t n = mesh->positions.size();
    positions.assign(mesh->positions.begin(), mesh->positions.end());
    // Normals and tangents are used only when there is one per vertex; otherwise the caller gets
    // an empty list, not stale or partial data.
    const bool doNormals = normals && mesh->normals.size() == n;
    const bool doTangents = tangents && mesh->tangents.size() == n;
    if (normals) {
        if (doNormals)
            normals->assign(mesh->normals.begin(), mesh->normals.end());
        else
            normals->clear();
    }
    if (tangents) {
        if (doTangents)
            tangents->assign(mesh->tangents.begin(), mesh->tangents.end());
        else
            tangents->clear();
    }

    for (int s = 0; s < mesh->BlendShapeCount(); ++s) {
        // Weights are percentages: 50 adds half of the delta, and 150 overshoots to one and a
        // half.
        const float w = GetBlendShapeWeight(s) / 100.0f;
        if (w == 0.0f) continue;
        const BlendShape& shape = mesh->blendShapes[static_cast<size_t>(s)];
        // Delta arrays whose length differs from the vertex count are skipped, which keeps the
        // indexing in range. Tangents take no blend-shape deltas.
        if (shape.deltaPositions.size() == n)
            for (size_t i = 0; i < n; ++i) positions[i] += shape.deltaPositions[i] * w;
        if (doNormals && shape.deltaNormals.size() == n)
            for (size_t i = 0; i < n; ++i) (*normals)[i] += shape.deltaNormals[i] * w;
    }

    const Mat4& own = GetTransform().LocalToWorld();
    const Affine ownA(own);
    if (!mesh->IsSkinned() || mesh->boneWeights.size() != n) {
        for (size_t i = 0; i < n; ++i) {
            positions[i] = ownA.Point(positions[i]);
            if (doNormals) (*normals)[i] = ownA.Normal((*normals)[i]);
            if (doTangents) {
                Vec4& t = (*tangents)[i];
                Vec3 d = ownA.Vector({t.x, t.y, t.z}).Normalized();
                t = {d.x, d.y, d.z, t.w};
            }
        }
        return;
    }

    const size_t boneCount = mesh->bindPoses.size();
    // The scratch buffer is shared by calls on this object, so they must not overlap, even though
    // the method is const.
    skin_.resize(boneCount);
    for (size_t j = 0; j < boneCount; ++j) {
        Transform* b = j < bones.size() ? bones[j].Get() : nullptr;
        // The bind pose applies first, taking the vertex from mesh space to the bone's space, and
        // the bone's matrix then places it in the world. A joint without a live bone falls back to
        // the renderer's matrix, with no bind pose.
        skin_[j] = b ? b->LocalToWorld() * mesh->bindPoses[j] : own;
    }
    for (size_t i = 0; i < n; ++i) {
        const BoneWeight& bw = mesh->boneWeights[i];
        Affine m;
        float sum = 0;
        for (int k = 0; k < 4; ++k) {
            const float w = bw.weight[k];
            if (w <= 0) continue;
            const int b = bw.bone[k];
            m.AddScaled(
                b >= 0 && static_cast<size_t>(b) < boneCount ? skin_[static_cast<size_t>(b)] : own,
                w);
            sum += w;
        }
        // Without a positive weight the mix would be empty and collapse the vertex.
        if (sum <= 0) {
            m = ownA;
        } else if (std::fabs(sum - 1.0f) > 1e-4f) {
            // Brings weights back to a total of one: 0.5 and 0.3 sum to 0.8, so the mix is scaled
            // by 1.25. Unscaled, the vertex would be pulled towards the world origin.
            const float inv = 1.0f / sum;
            m.c0 *= inv;
            m.c1 *= inv;
            m.c2 *= inv;
            m.t *= inv;
        }
        positions[i] = m.Point(positions[i]);
        if (doNormals) (*normals)[i] = m.Normal((*normals)[i]);
        if (doTangents) {
            Vec4& t = (*tangents)[i];
            Vec3 d = m.Vector({t.x, t.y, t.z}).Normalized();
            // The fourth component is carried over untransformed, since it is not part of the
            // direction.
            t = {d.x, d.y, d.z, t.w};
        }
    }
}

}  // namespace knead
