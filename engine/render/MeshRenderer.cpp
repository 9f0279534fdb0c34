// The static-mesh renderer's fields.
#include "engine/render/MeshRenderer.h"

#include "engine/scene/TypeRegistry.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(MeshRenderer);

void MeshRenderer::Reflect(Fields& f) {
    f("mesh", mesh)("shadowMesh", shadowMesh);
    Renderer::Reflect(f);
}

}  // namespace knead
