// Vertex cache, overdraw and vertex fetch order through meshoptimizer.
#include "lib/MeshOrder.h"

#include <meshoptimizer.h>

#include <vector>

namespace knead::content {

MeshBuilder OrderedForGpu(const MeshBuilder& mesh, const std::vector<bool>& keepTriangleOrder) {
    MeshBuilder out = mesh;
    const size_t n = mesh.VertexCount();
    if (n == 0) return out;
    const float* positions = &mesh.Positions()[0].x;
    std::vector<std::vector<uint32_t>> slots;
    std::vector<uint32_t> all;
    for (size_t slot = 0; slot < mesh.SubMeshes().size(); ++slot) {
        const auto& given = mesh.SubMeshes()[slot];
        std::vector<uint32_t> cached(given.size()), ordered(given);
        const bool keep = slot < keepTriangleOrder.size() && keepTriangleOrder[slot];
        if (!given.empty() && !keep) {
            meshopt_optimizeVertexCacheStrip(cached.data(), given.data(), given.size(), n);
            meshopt_optimizeOverdraw(ordered.data(), cached.data(), cached.size(), positions, n,
                                     sizeof(Vec3), 1.05f);
        }
        all.insert(all.end(), ordered.begin(), ordered.end());
        slots.push_back(std::move(ordered));
    }
    std::vector<uint32_t> newIndex(n);
    size_t used = meshopt_optimizeVertexFetchRemap(newIndex.data(), all.data(), all.size(), n);
    for (uint32_t& k : newIndex)
        if (k == ~0u) k = static_cast<uint32_t>(used++);
    for (auto& list : slots)
        for (uint32_t& k : list) k = newIndex[k];
    out.Reorder(newIndex, std::move(slots));
    return out;
}

}  // namespace knead::content
