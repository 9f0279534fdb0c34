// The mesh files, written last: each shape once, and only the meshes some scene, template or
// data file names (lib/MeshRegistry.h).
#include "lib/ContentStep.h"
#include "lib/MeshRegistry.h"

namespace knead::content {

KNEAD_CONTENT_STEP("mesh files", 990, WriteReferencedMeshFiles);

}  // namespace knead::content
