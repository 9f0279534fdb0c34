// Mesh uploads. Vertices are interleaved as position (3 floats), normal and tangent (4
// normalised bytes each: the files store them so, and a step under half a degree is below what
// lighting shows) and uv (2 floats: tiling coordinates reach past 0..1): 28 bytes a vertex
// where 12 floats took 48. Every sub-mesh's indices share one index buffer.
#include "engine/backends/gl/GlMeshCache.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/assets/Mesh.h"
#include "engine/render/SkinnedMesh.h"

namespace knead {

namespace {

struct PackedVertex {
    float position[3];
    int8_t normal[4];   // xyz, 0
    int8_t tangent[4];  // xyz and the handedness w
    float uv[2];
};
static_assert(sizeof(PackedVertex) == 28, "vertices are packed without padding");

int8_t Snorm8(float x) {
    return static_cast<int8_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 127.0f));
}

void SetLayout() {
    const GLsizei stride = sizeof(PackedVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(PackedVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, tangent)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, uv)));
}

// Starts from the first point rather than the origin, so points at x = 5 and x = 7 give 5 to 7,
// not 0 to 7.
void Bounds(const std::vector<Vec3>& p, Vec3& lo, Vec3& hi) {
    lo = hi = p.empty() ? Vec3{} : p[0];
    for (const Vec3& v : p) {
        lo = Min(lo, v);
        hi = Max(hi, v);
    }
}
}  // namespace

GlMeshCache::~GlMeshCache() { Clear(); }

// Zeroing the names makes a second Release harmless, and a zero `vao` is how Static and Skinned
// see that buffers must be made.
void GlMeshCache::Release(GlMeshBuffers& b) {
    if (b.vao) glDeleteVertexArrays(1, &b.vao);
    if (b.vbo) glDeleteBuffers(1, &b.vbo);
    if (b.ebo) glDeleteBuffers(1, &b.ebo);
    b = GlMeshBuffers{};
}

// The upload counter is not reset, so a content version handed out before a Clear does not come
// back after it.
void GlMeshCache::Clear() {
    for (auto& kv : static_) Release(kv.second.buffers);
    for (auto& kv : skinned_) Release(kv.second.buffers);
    static_.clear();
    skinned_.clear();
}

int64_t GlMeshCache::Bytes() const {
    int64_t total = 0;
    for (const auto& kv : static_) total += kv.second.buffers.vertexBytes + kv.second.buffers.indexBytes;
    for (const auto& kv : skinned_) total += kv.second.buffers.vertexBytes + kv.second.buffers.indexBytes;
    return total;
}

void GlMeshCache::Collect() {
    for (auto it = static_.begin(); it != static_.end();) {
        if (it->second.source.expired()) {
            Release(it->second.buffers);
            it = static_.erase(it);
        } else {
            ++it;
        }
    }
    // Skinned entries not drawn since the last collection belong to renderers that are gone
    // or hidden; hidden ones are simply rebuilt when they show again.
    for (auto it = skinned_.begin(); it != skinned_.end();) {
        // Skinned sets `live` and this pass clears it, so an entry in use survives the next
        // collection and is freed by the one after if nobody asks for it in between.
        if (!it->second.live) {
            Release(it->second.buffers);
            it = skinned_.erase(it);
        } else {
            it->second.live = false;
            ++it;
        }
    }
}

void GlMeshCache::FillVertices(const Mesh& mesh, const std::vector<Vec3>& positions, const std::vector<Vec3>* normals,
                               const std::vector<Vec4>* tangents) {
    size_t n = positions.size();
    scratch_.resize(n * sizeof(PackedVertex));
    bool hasNormals = normals && normals->size() == n;
    bool hasTangents = tangents && tangents->size() == n;
    bool hasUvs = mesh.uvs.size() == n;
    for (size_t i = 0; i < n; ++i) {
        PackedVertex v;
        const Vec3& p = positions[i];
        v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
        Vec3 nn = hasNormals ? (*normals)[i] : Vec3::Up();
        v.normal[0] = Snorm8(nn.x), v.normal[1] = Snorm8(nn.y), v.normal[2] = Snorm8(nn.z), v.normal[3] = 0;
        Vec4 t = hasTangents ? (*tangents)[i] : Vec4{1, 0, 0, 1};
        v.tangent[0] = Snorm8(t.x), v.tangent[1] = Snorm8(t.y), v.tangent[2] = Snorm8(t.z);
        v.tangent[3] = t.w < 0 ? -127 : 127;
        Vec2 uv = hasUvs ? mesh.uvs[i] : Vec2{};
        v.uv[0] = uv.x, v.uv[1] = uv.y;
        std::memcpy(scratch_.data() + i * sizeof(PackedVertex), &v, sizeof v);
    }
}

void GlMeshCache::UploadVertices(GlMeshBuffers& b, bool dynamic, bool resize) {
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    GLsizeiptr bytes = static_cast<GLsizeiptr>(scratch_.size());
    // Skinned vertices get a fresh store each time (orphaning), so the driver need not wait
    // for the previous frame's draws before taking the new pose.
    (void)resize;
    glBufferData(GL_ARRAY_BUFFER, bytes, scratch_.data(), dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    if (bytes != b.vertexBytes) createdBytes_ += bytes;
    b.vertexBytes = bytes;
    ++uploads_;
    b.contentVersion = static_cast<uint64_t>(uploads_);
}

void GlMeshCache::UploadIndices(GlMeshBuffers& b, const Mesh& mesh) {
    indices_.clear();
    b.subMeshes.clear();
    uint32_t limit = static_cast<uint32_t>(mesh.positions.size());
    for (const auto& sub : mesh.subMeshes) {
        GlMeshBuffers::Range r;
        r.first = static_cast<uint32_t>(indices_.size());
        // Whole triangles only, and no index past the vertices (a bad file must not crash the
        // driver).
        size_t usable = sub.size() - sub.size() % 3;
        for (size_t i = 0; i < usable; i += 3) {
            if (sub[i] >= limit || sub[i + 1] >= limit || sub[i + 2] >= limit) continue;
            indices_.push_back(sub[i]);
            indices_.push_back(sub[i + 1]);
            indices_.push_back(sub[i + 2]);
        }
        r.count = static_cast<uint32_t>(indices_.size()) - r.first;
        b.subMeshes.push_back(r);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)), indices_.data(),
                 GL_STATIC_DRAW);
    const int64_t indexBytes = static_cast<int64_t>(indices_.size() * sizeof(uint32_t));
    if (indexBytes != b.indexBytes) createdBytes_ += indexBytes;
    b.indexBytes = indexBytes;
}

const GlMeshBuffers* GlMeshCache::Static(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->positions.empty() || mesh->subMeshes.empty()) return nullptr;
    StaticEntry& e = static_[mesh.get()];
    if (e.buffers.vao && e.source.expired()) {
        // A new mesh at the address of a dead one.
        Release(e.buffers);
        e = StaticEntry{};
    }
    if (!e.buffers.vao) {
        glGenVertexArrays(1, &e.buffers.vao);
        glGenBuffers(1, &e.buffers.vbo);
        glGenBuffers(1, &e.buffers.ebo);
        glBindVertexArray(e.buffers.vao);
        glBindBuffer(GL_ARRAY_BUFFER, e.buffers.vbo);
        SetLayout();
        // The array remembers this binding, which is why it is unbound while the index buffer is
        // still bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.buffers.ebo);
        glBindVertexArray(0);
        e.source = mesh;
    }
    if (e.version != mesh->version) {
        glBindVertexArray(e.buffers.vao);
        FillVertices(*mesh, mesh->positions, &mesh->normals, &mesh->tangents);
        UploadVertices(e.buffers, false, true);
        UploadIndices(e.buffers, *mesh);
        glBindVertexArray(0);
        e.buffers.vertexCount = mesh->VertexCount();
        Bounds(mesh->positions, e.buffers.boundsMin, e.buffers.boundsMax);
        e.version = mesh->version;
    }
    // Points into a map node: it survives the adding of other entries, but not Collect or Clear.
    return &e.buffers;
}

const GlMeshBuffers* GlMeshCache::Skinned(const SkinnedMesh& r) {
    const std::shared_ptr<Mesh>& mesh = r.sharedMesh;
    if (!mesh || mesh->positions.empty() || mesh->subMeshes.empty()) return nullptr;
    SkinnedEntry& e = skinned_[r.InstanceId()];
    // Entries are keyed by instance id; a different generation under the same id is treated as
    // another renderer and starts afresh.
    if (e.buffers.vao && e.generation != r.Generation()) {
        Release(e.buffers);
        e = SkinnedEntry{};
    }
    e.live = true;
    bool fresh = false;
    if (!e.buffers.vao) {
        glGenVertexArrays(1, &e.buffers.vao);
        glGenBuffers(1, &e.buffers.vbo);
        glGenBuffers(1, &e.buffers.ebo);
        glBindVertexArray(e.buffers.vao);
        glBindBuffer(GL_ARRAY_BUFFER, e.buffers.vbo);
        SetLayout();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.buffers.ebo);
        glBindVertexArray(0);
        e.generation = r.Generation();
        fresh = true;
    }
    // The pose signature folds every input of the skinning: transform versions only grow, so
    // their sum changes whenever any of them does; weights are hashed by their bits.
    uint64_t sig = r.GetTransform().Version() * 1000003ull;
    for (const Ref<Transform>& bone : r.bones) {
        const Transform* t = bone.Get();
        // A missing bone adds 0 and a present one its version plus 1, so losing a bone at version
        // 0 still changes the signature.
        sig = sig * 31 + (t ? t->Version() + 1 : 0);
    }
    for (int i = 0, n = r.BlendShapeCount(); i < n; ++i) {
        float w = r.GetBlendShapeWeight(i);
        uint32_t bits;
        std::memcpy(&bits, &w, sizeof bits);
        sig = sig * 131 + bits;
    }
    bool meshChanged = e.mesh != mesh.get() || e.meshVersion != mesh->version;
    if (fresh || meshChanged || sig != e.poseSignature) {
        bool wantTangents = mesh->tangents.size() == mesh->positions.size();
        r.ComputeWorldVertices(positions_, &normals_, wantTangents ? &tangents_ : nullptr);
        glBindVertexArray(e.buffers.vao);
        FillVertices(*mesh, positions_, &normals_, wantTangents ? &tangents_ : nullptr);
        bool resize = fresh || meshChanged || e.buffers.vertexCount != static_cast<int>(positions_.size());
        UploadVertices(e.buffers, true, resize);
        // Indices depend on the mesh alone, so a new pose sends vertices only.
        if (fresh || meshChanged) UploadIndices(e.buffers, *mesh);
        glBindVertexArray(0);
        e.buffers.vertexCount = static_cast<int>(positions_.size());
        Bounds(positions_, e.buffers.boundsMin, e.buffers.boundsMax);
        // Kept for comparison only and not followed, so it does not have to outlive the mesh.
        e.mesh = mesh.get();
        e.meshVersion = mesh->version;
        e.poseSignature = sig;
    }
    return &e.buffers;
}

}  // namespace knead
