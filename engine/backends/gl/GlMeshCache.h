// Vertex and index buffers for the render model's meshes: static meshes uploaded once per mesh
// version, skinned meshes re-skinned on the CPU and re-uploaded only in frames where a bone, a
// blend-shape weight or the mesh changed.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/Math.h"

namespace knead {

class Mesh;
class SkinnedMesh;

struct GlMeshBuffers {
    GLuint vao = 0, vbo = 0, ebo = 0;
    struct Range {
        uint32_t first = 0;  // index offset
        uint32_t count = 0;
    };
    std::vector<Range> subMeshes;
    int vertexCount = 0;
    // Bounds of the uploaded vertices (model space for static meshes, world for skinned ones).
    Vec3 boundsMin, boundsMax;
    // Changes with every vertex upload (a skinned mesh's new pose), for caches of what was
    // drawn from these buffers such as the shadow map.
    uint64_t contentVersion = 0;
    int64_t vertexBytes = 0, indexBytes = 0;  // the buffers' storage
};

class GlMeshCache {
public:
    GlMeshCache() = default;
    ~GlMeshCache();
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    // Null for a missing or empty mesh.
    const GlMeshBuffers* Static(const std::shared_ptr<Mesh>& mesh);
    // World-space vertices of a skinned renderer, refreshed when its pose changed.
    const GlMeshBuffers* Skinned(const SkinnedMesh& renderer);

    // Vertex uploads so far (the benchmark and tests see that still meshes stay put).
    int64_t UploadCount() const { return uploads_; }
    // Bytes of every live vertex and index buffer.
    int64_t Bytes() const;
    // Bytes of buffer storage made so far at a new size (a mesh's first upload, a pose or index
    // list that changed its length); a new pose of the same size does not count.
    int64_t CreatedBytes() const { return createdBytes_; }
    // Frees the buffers of meshes and renderers that are gone.
    void Collect();
    void Clear();

private:
    struct StaticEntry {
        std::weak_ptr<Mesh> source;
        uint64_t version = 0;
        GlMeshBuffers buffers;
    };
    struct SkinnedEntry {
        uint32_t generation = 0;
        const Mesh* mesh = nullptr;
        uint64_t meshVersion = 0;
        uint64_t poseSignature = 0;
        bool live = false;
        GlMeshBuffers buffers;
    };
    void Release(GlMeshBuffers& b);
    void UploadIndices(GlMeshBuffers& b, const Mesh& mesh);
    void FillVertices(const Mesh& mesh, const std::vector<Vec3>& positions, const std::vector<Vec3>* normals,
                      const std::vector<Vec4>* tangents);
    void UploadVertices(GlMeshBuffers& b, bool dynamic, bool resize);

    std::unordered_map<const Mesh*, StaticEntry> static_;
    std::unordered_map<uint32_t, SkinnedEntry> skinned_;
    std::vector<uint8_t> scratch_;  // packed vertices (GlMeshCache.cpp)
    std::vector<Vec3> positions_, normals_;
    std::vector<Vec4> tangents_;
    std::vector<uint32_t> indices_;
    int64_t uploads_ = 0;
    int64_t createdBytes_ = 0;
};

}  // namespace knead
