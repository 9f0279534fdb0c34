// A mesh under construction.
#include "lib/MeshBuilder.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <tuple>

namespace knead::content {

namespace {

using PositionKey = std::tuple<int64_t, int64_t, int64_t>;

// Builds indexed triangle meshes with one index list per material slot, plus normals, tangents,
// skin weights and blend shapes. Vertices pass through the current transform as they are added,
// and triangles go to the current slot, so a slot must be chosen first. Normals come from summed
// face normals, merged across vertices that share a rounded position, which lets duplicated seam
// vertices shade as one. Tangents need final normals, and blend shapes need the final vertices and
// triangles, so those steps come last. The per-vertex arrays are parallel and indexed by vertex
// number.
PositionKey KeyOf(Vec3 p) {
    // 1e-5 units: vertices this close are the same point for smoothing.
    return {static_cast<int64_t>(std::llround(p.x * 1e5)),
            static_cast<int64_t>(std::llround(p.y * 1e5)),
            static_cast<int64_t>(std::llround(p.z * 1e5))};
}

// Unit length whatever the scale: face sums of tiny parts (rivets) are far below the 1e-5 that
// Vec3::Normalized treats as zero.
Vec3 Unit(Vec3 v) {
    // Summed in double, because the squares of very small components would underflow to zero in
    // float.
    double l = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    return l > 1e-30 ? Vec3{float(v.x / l), float(v.y / l), float(v.z / l)} : Vec3{};
}

}  // namespace

MeshBuilder::MeshBuilder(std::string name) : name_(std::move(name)) {}

// Makes the material's slot current, creating it on first use, and returns its index. Using A, B,
// then A again gives 0, 1, 0, and later triangles join the first list.
int MeshBuilder::UseSlot(const std::string& materialName) {
    for (size_t i = 0; i < materialNames_.size(); ++i) {
        if (materialNames_[i] == materialName) return slot_ = static_cast<int>(i);
    }
    materialNames_.push_back(materialName);
    subMeshes_.emplace_back();
    return slot_ = static_cast<int>(materialNames_.size() - 1);
}

// Affects only vertices and triangles added afterwards. Normals use the inverse transpose to stay
// perpendicular under uneven scaling: doubling x turns the normal (1, 1, 0) into (0.5, 1, 0),
// which is still square to the stretched surface direction (2, -1, 0). The matrix must be
// invertible.
void MeshBuilder::SetTransform(const Mat4& m) {
    transform_ = m;
    normalTransform_ = m.Inverse().Transposed();
}

uint32_t MeshBuilder::AddVertex(Vec3 position, Vec3 normal, Vec2 uv) {
    // A blend shape stores one delta per vertex, so the vertex count is fixed once the first shape
    // exists.
    if (!blendShapes_.empty())
        throw std::logic_error(name_ + ": vertices added after blend shapes");
    positions_.push_back(transform_.MultiplyPoint3x4(position));
    normals_.push_back(Unit(normalTransform_.MultiplyVector(normal)));
    uvs_.push_back(uv);
    // Keeps the weights parallel to the positions once skinning has begun. While the list is empty
    // the mesh has no weights to extend.
    if (!weights_.empty()) weights_.emplace_back();
    return static_cast<uint32_t>(positions_.size() - 1);
}

void MeshBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    if (slot_ < 0) throw std::logic_error(name_ + ": triangle added before a material slot");
    // A mirroring transform turns the winding around; keep it counter-clockwise outward.
    const Mat4& m = transform_;
    // Determinant of the upper 3x3 part; negative means the transform mirrors. It is read from the
    // current transform, so that should still be the one the corners were added with. Scaling x by
    // -1 gives -1, and (0, 1, 2) is stored as (0, 2, 1).
    float det = m.At(0, 0) * (m.At(1, 1) * m.At(2, 2) - m.At(1, 2) * m.At(2, 1)) -
                m.At(0, 1) * (m.At(1, 0) * m.At(2, 2) - m.At(1, 2) * m.At(2, 0)) +
                m.At(0, 2) * (m.At(1, 0) * m.At(2, 1) - m.At(1, 1) * m.At(2, 0));
    auto& list = subMeshes_[static_cast<size_t>(slot_)];
    if (det < 0) std::swap(b, c);
    list.push_back(a);
    list.push_back(b);
    list.push_back(c);
}

// The corners go around the outline in order; the quad is split along a to c.
void MeshBuilder::AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

// Samples f on (nu + 1) by (nv + 1) points and returns the first new vertex index. Both counts
// must be at least 1, as they divide. Faces point along the u direction crossed with the v
// direction: u along x and v along y face +z. The up normals are placeholders, replaced at the end
// wherever a face touches the vertex.
uint32_t MeshBuilder::AddGrid(int nu, int nv, const std::function<Vec3(float, float)>& f,
                              const std::function<Vec2(float, float)>& uv) {
    uint32_t first = VertexCount();
    for (int i = 0; i <= nu; ++i) {
        for (int j = 0; j <= nv; ++j) {
            float u = static_cast<float>(i) / static_cast<float>(nu);
            float v = static_cast<float>(j) / static_cast<float>(nv);
            AddVertex(f(u, v), Vec3::Up(), uv ? uv(u, v) : Vec2{u, v});
        }
    }
    // Vertices are stored with v running fastest, so with nv = 3 each row has 4 entries and at(2,
    // 1) is first + 9.
    auto at = [&](int i, int j) { return first + static_cast<uint32_t>(i * (nv + 1) + j); };
    auto tri = [&](uint32_t a, uint32_t b, uint32_t c) {
        Vec3 n = Cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
        // Drops triangles without area, such as those at a pole where a whole grid edge falls on
        // one point.
        if (n.SqrLength() > 1e-20f) AddTriangle(a, b, c);
    };
    // The transform may mirror; AddTriangle handles that, but the degenerate test above uses
    // transformed positions, which is what matters.
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            // Pick the shorter diagonal so thin quads fold evenly.
            if ((positions_[a] - positions_[c]).SqrLength() <=
                (positions_[b] - positions_[d]).SqrLength()) {
                tri(a, b, c);
                tri(a, c, d);
            } else {
                tri(a, b, d);
                tri(b, c, d);
            }
        }
    }
    ComputeNormals(first, VertexCount());
    return first;
}

// Adds each face's unnormalised cross product to its three corners, so large faces count for more.
// Takes the positions as an argument so that blend shape targets can reuse the mesh's triangles.
std::vector<Vec3> MeshBuilder::FaceNormalSums(const std::vector<Vec3>& positions) const {
    std::vector<Vec3> sums(positions.size());
    for (const auto& list : subMeshes_) {
        for (size_t t = 0; t + 2 < list.size(); t += 3) {
            uint32_t a = list[t], b = list[t + 1], c = list[t + 2];
            Vec3 n =
                Cross(positions[b] - positions[a], positions[c] - positions[a]);  // twice the area
            sums[a] += n;
            sums[b] += n;
            sums[c] += n;
        }
    }
    return sums;
}

// Merges the sums of vertices at the same position when their own normals lie within the crease
// angle. At 60 degrees the cosine limit is 0.5: faces 20 degrees apart (0.94) blend, while a box
// edge at 90 degrees (0) stays sharp. Only vertices from `from` up to but not including `to`
// change, but neighbours outside that range still contribute.
void MeshBuilder::SmoothShared(const std::vector<Vec3>& positions, std::vector<Vec3>& sums,
                               uint32_t from, uint32_t to, float creaseDegrees) const {
    std::vector<uint32_t> order(positions.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::vector<PositionKey> keys(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) keys[i] = KeyOf(positions[i]);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    float cosCrease = std::cos(creaseDegrees * kDeg2Rad);
    // Results go into a copy, so every comparison sees the unsmoothed sums and the outcome does
    // not depend on which vertex of a group comes first.
    std::vector<Vec3> result = sums;
    size_t g = 0;
    while (g < order.size()) {
        size_t e = g + 1;
        while (e < order.size() && keys[order[e]] == keys[order[g]]) ++e;
        if (e - g > 1) {
            for (size_t i = g; i < e; ++i) {
                uint32_t vi = order[i];
                if (vi < from || vi >= to) continue;
                Vec3 ni = Unit(sums[vi]);
                Vec3 acc;
                for (size_t j = g; j < e; ++j) {
                    uint32_t vj = order[j];
                    Vec3 nj = Unit(sums[vj]);
                    // A vertex always counts itself, and one with no face normal of its own takes
                    // the sum of its whole group.
                    if (vj == vi || Dot(ni, nj) >= cosCrease || ni.SqrLength() == 0.0f)
                        acc += sums[vj];
                }
                result[vi] = acc;
            }
        }
        g = e;
    }
    sums.swap(result);
}

void MeshBuilder::ComputeNormals(uint32_t from, uint32_t to, float creaseDegrees) {
    to = std::min(to, VertexCount());
    std::vector<Vec3> sums = FaceNormalSums(positions_);
    SmoothShared(positions_, sums, from, to, creaseDegrees);
    for (uint32_t i = from; i < to; ++i) {
        Vec3 n = Unit(sums[i]);
        // Unit returns length 1 or 0, so this test skips vertices without a usable face and leaves
        // the normal they were given.
        if (n.SqrLength() > 0.5f) normals_[i] = n;
    }
}

// The whole-mesh counterpart of ComputeNormals for other positions, leaving the mesh unchanged. It
// needs one position per vertex, in the mesh's order; vertices without a usable face fall back to
// the stored normal.
std::vector<Vec3> MeshBuilder::NormalsFor(const std::vector<Vec3>& positions,
                                          float creaseDegrees) const {
    std::vector<Vec3> sums = FaceNormalSums(positions);
    SmoothShared(positions, sums, 0, static_cast<uint32_t>(positions.size()), creaseDegrees);
    for (size_t i = 0; i < sums.size(); ++i) {
        Vec3 n = Unit(sums[i]);
        sums[i] = n.SqrLength() > 0.5f ? n : normals_[i];
    }
    return sums;
}

// Solves each triangle's edges for the directions in which u and v grow, sums them per vertex and
// makes the result perpendicular to the normal. With edges (2, 0, 0) and (0, 2, 0) and uv steps
// (1, 0) and (0, 1), det is 1, the tangent sum gets (2, 0, 0) and the bitangent sum (0, 2, 0).
// Vertices added later leave the tangent count short, and GlbWriter then omits tangents.
void MeshBuilder::ComputeTangents() {
    size_t n = positions_.size();
    std::vector<Vec3> tan(n), bit(n);
    for (const auto& list : subMeshes_) {
        for (size_t t = 0; t + 2 < list.size(); t += 3) {
            uint32_t i0 = list[t], i1 = list[t + 1], i2 = list[t + 2];
            Vec3 e1 = positions_[i1] - positions_[i0], e2 = positions_[i2] - positions_[i0];
            Vec2 d1 = uvs_[i1] - uvs_[i0], d2 = uvs_[i2] - uvs_[i0];
            float det = d1.x * d2.y - d2.x * d1.y;
            // A triangle with no area in uv space has no texture direction and would divide by
            // zero.
            if (std::fabs(det) < 1e-12f) continue;
            float r = 1.0f / det;
            Vec3 sdir = (e1 * d2.y - e2 * d1.y) * r;
            Vec3 tdir = (e2 * d1.x - e1 * d2.x) * r;
            for (uint32_t i : {i0, i1, i2}) {
                tan[i] += sdir;
                bit[i] += tdir;
            }
        }
    }
    tangents_.assign(n, Vec4{1, 0, 0, 1});
    for (size_t i = 0; i < n; ++i) {
        Vec3 nn = normals_[i];
        Vec3 t = Unit(tan[i] - nn * Dot(nn, tan[i]));
        if (t.SqrLength() < 0.5f) {
            // No usable texture direction: any direction across the normal will do.
            Vec3 axis = std::fabs(nn.y) < 0.9f ? Vec3::Up() : Vec3::Right();
            t = Cross(axis, nn).Normalized();
        }
        // The sign tells whether the texture is mirrored: -1 where the cross product of normal and
        // tangent points against the summed v direction.
        float w = Dot(Cross(nn, t), bit[i]) < 0.0f ? -1.0f : 1.0f;
        tangents_[i] = Vec4{t.x, t.y, t.z, w};
    }
}

// Returns the new bone's index. The bind position is stored as given, without the current
// transform that AddVertex applies. Parents must be added before their children, or GlbWriter
// refuses the mesh.
int MeshBuilder::AddBone(const std::string& name, int parent, Vec3 bindPosition) {
    if (weights_.size() != positions_.size()) weights_.resize(positions_.size());
    bones_.push_back(MeshBone{name, parent, bindPosition});
    return static_cast<int>(bones_.size() - 1);
}

int MeshBuilder::BoneIndex(const std::string& name) const {
    for (size_t i = 0; i < bones_.size(); ++i) {
        if (bones_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Ties the vertices from `from` up to but not including `to` to one bone, replacing their earlier
// weights. The index is not checked here; GlbWriter rejects one that names no bone.
void MeshBuilder::SkinRigid(int bone, uint32_t from, uint32_t to) {
    weights_.resize(positions_.size());
    to = std::min(to, VertexCount());
    for (uint32_t i = from; i < to; ++i) {
        weights_[i] = SkinWeight{};
        weights_[i].bone[0] = static_cast<uint16_t>(bone);
    }
}

void MeshBuilder::SkinSmooth(const std::vector<int>& bones, float sigma, uint32_t from,
                             uint32_t to) {
    SkinSmoothScaled(bones, sigma, Vec3::One(), from, to);
}

// Weights each vertex by a Gaussian of its distance to the listed bones' bind positions, keeping
// the nearest four. The metric scales each axis before measuring, so 0.5 on y makes distance along
// y count half. Sigma must not be zero.
void MeshBuilder::SkinSmoothScaled(const std::vector<int>& bones, float sigma, Vec3 metric,
                                   uint32_t from, uint32_t to) {
    weights_.resize(positions_.size());
    to = std::min(to, VertexCount());
    std::vector<std::pair<float, int>> near;
    for (uint32_t i = from; i < to; ++i) {
        near.clear();
        for (int b : bones) {
            Vec3 d = Scale(positions_[i] - bones_[static_cast<size_t>(b)].bindPosition, metric);
            near.emplace_back(d.SqrLength(), b);
        }
        std::sort(near.begin(), near.end());
        auto gauss = [&](float d2) { return std::exp(-d2 / (sigma * sigma)); };
        // Subtracting the fifth bone's value lets a weight fade to zero before its bone drops out
        // of the nearest four, which avoids a jump between neighbouring vertices. Values 0.8, 0.5,
        // 0.3, 0.2 with a fifth of 0.1 become 0.7, 0.4, 0.2, 0.1, then are divided by their total
        // of 1.4.
        float floor = near.size() > 4 ? gauss(near[4].first) : 0.0f;
        SkinWeight w;
        float total = 0;
        size_t count = std::min<size_t>(4, near.size());
        for (size_t k = 0; k < 4; ++k) {
            w.bone[k] = k < count ? static_cast<uint16_t>(near[k].second) : 0;
            w.weight[k] = k < count ? std::max(0.0f, gauss(near[k].first) - floor) : 0.0f;
            total += w.weight[k];
        }
        // Reached when every bone is too far away for its Gaussian to register, when five or more
        // are equally near, or when the list is empty. The vertex goes to the nearest bone, or to
        // bone 0 if there is none.
        if (total <= 1e-12f) {
            w = SkinWeight{};
            w.bone[0] = static_cast<uint16_t>(near.empty() ? 0 : near[0].second);
        } else {
            for (float& x : w.weight) x /= total;
        }
        weights_[i] = w;
    }
}

void MeshBuilder::AddBlendShape(const std::string& name, const std::vector<Vec3>& targetPositions,
                                float defaultWeight) {
    if (targetPositions.size() != positions_.size()) {
        throw std::logic_error(name_ + ": blend shape '" + name + "' has the wrong vertex count");
    }
    MeshBlendShape shape;
    shape.name = name;
    shape.defaultWeight = defaultWeight;
    // The base normals are recomputed in the same way as the target's instead of taken from the
    // stored ones, so vertices whose surroundings do not move get a zero normal delta even where
    // normals were set by hand.
    std::vector<Vec3> baseNormals = NormalsFor(positions_);
    std::vector<Vec3> targetNormals = NormalsFor(targetPositions);
    shape.deltaPositions.resize(positions_.size());
    shape.deltaNormals.resize(positions_.size());
    for (size_t i = 0; i < positions_.size(); ++i) {
        shape.deltaPositions[i] = targetPositions[i] - positions_[i];
        shape.deltaNormals[i] = targetNormals[i] - baseNormals[i];
    }
    blendShapes_.push_back(std::move(shape));
}

// Calls target with each stored position, which already includes the transform, and its vertex
// index, then passes the list to the overload above.
void MeshBuilder::AddBlendShape(const std::string& name,
                                const std::function<Vec3(Vec3, uint32_t)>& target,
                                float defaultWeight) {
    std::vector<Vec3> targets(positions_.size());
    for (uint32_t i = 0; i < positions_.size(); ++i) targets[i] = target(positions_[i], i);
    AddBlendShape(name, targets, defaultWeight);
}

// Moves what is already in the mesh, bones included, and leaves the current transform for new
// vertices alone. Blend deltas are differences between points, so they go through MultiplyVector
// and take no translation.
void MeshBuilder::ApplyTransform(const Mat4& m) {
    Mat4 nm = m.Inverse().Transposed();
    for (auto& p : positions_) p = m.MultiplyPoint3x4(p);
    for (auto& n : normals_) n = Unit(nm.MultiplyVector(n));
    for (auto& b : bones_) b.bindPosition = m.MultiplyPoint3x4(b.bindPosition);
    for (auto& s : blendShapes_) {
        for (auto& d : s.deltaPositions) d = m.MultiplyVector(d);
        for (auto& d : s.deltaNormals) d = nm.MultiplyVector(d);
    }
}

namespace {

template <class T>
void Permute(std::vector<T>& v, const std::vector<uint32_t>& newIndex) {
    if (v.size() != newIndex.size()) return;  // absent (empty) attributes stay absent
    std::vector<T> out(v.size());
    for (size_t i = 0; i < v.size(); ++i) out[newIndex[i]] = v[i];
    v.swap(out);
}

}  // namespace

void MeshBuilder::Reorder(const std::vector<uint32_t>& newIndex,
                          std::vector<std::vector<uint32_t>> subMeshes) {
    const size_t n = positions_.size();
    std::vector<bool> taken(n, false);
    if (newIndex.size() != n || subMeshes.size() != subMeshes_.size())
        throw std::logic_error(name_ + ": a reorder that does not cover the mesh");
    for (uint32_t k : newIndex) {
        if (k >= n || taken[k]) throw std::logic_error(name_ + ": a reorder that is no permutation");
        taken[k] = true;
    }
    for (const auto& list : subMeshes)
        for (uint32_t k : list)
            if (k >= n) throw std::logic_error(name_ + ": a reordered triangle past the vertices");
    Permute(positions_, newIndex);
    Permute(normals_, newIndex);
    Permute(tangents_, newIndex);
    Permute(uvs_, newIndex);
    Permute(weights_, newIndex);
    for (auto& s : blendShapes_) {
        Permute(s.deltaPositions, newIndex);
        Permute(s.deltaNormals, newIndex);
    }
    subMeshes_ = std::move(subMeshes);
}

size_t MeshBuilder::TriangleCount() const {
    size_t n = 0;
    for (const auto& list : subMeshes_) n += list.size() / 3;
    return n;
}

// Starts from the first vertex so that the origin is not drawn into the box; an empty mesh gives a
// default vector.
Vec3 MeshBuilder::BoundsMin() const {
    if (positions_.empty()) return {};
    Vec3 m = positions_[0];
    for (const Vec3& p : positions_) m = Min(m, p);
    return m;
}

Vec3 MeshBuilder::BoundsMax() const {
    if (positions_.empty()) return {};
    Vec3 m = positions_[0];
    for (const Vec3& p : positions_) m = Max(m, p);
    return m;
}

}  // namespace knead::content
