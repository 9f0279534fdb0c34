// Puts a mesh's triangles and vertices in the order a GPU draws fastest (meshoptimizer).
#pragma once

#include <vector>

#include "lib/MeshBuilder.h"

namespace knead::content {

// A copy of `mesh` with each slot's triangles ordered for the post-transform vertex cache and
// then for less overdraw (clusters that face outward first, at most 5 % more cache misses), and
// the vertices in the order the triangles first use them (vertices no triangle uses go last).
// Triangles keep their winding and their slot; every vertex is kept. Slots marked in
// `keepTriangleOrder` (blended ones, whose look depends on the order triangles are drawn in)
// keep their triangles' order and only have their vertices renumbered.
MeshBuilder OrderedForGpu(const MeshBuilder& mesh, const std::vector<bool>& keepTriangleOrder = {});

}  // namespace knead::content
