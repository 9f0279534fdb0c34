// What a scene's first frame would otherwise upload and build, done ahead: every renderer's
// meshes and textures, shown or not, and the shader variants their slots are drawn with.
#include "engine/backends/gl/GlSceneRenderer.h"

#include "engine/backends/gl/GlTextureCache.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/scene/World.h"

namespace knead {

bool GlSceneRenderer::PrewarmWithShadows(const World& world) const {
    const RenderWorld* rw = world.FindSystem<RenderWorld>();
    const Light* light = rw ? rw->MainLight() : nullptr;
    return shadowsEnabled_ && shadowsByQuality_ && light && light->shadows && light->shadowStrength > 0;
}

void GlSceneRenderer::PrewarmRenderer(const Renderer& r, bool shadows, uint32_t& variants) {
    const GlMeshBuffers* b = nullptr;
    if (const auto* sk = dynamic_cast<const SkinnedMesh*>(&r)) {
        b = meshes_.Skinned(*sk);
    } else if (const auto* mr = dynamic_cast<const MeshRenderer*>(&r)) {
        b = meshes_.Static(mr->mesh);
        if (mr->shadowMesh && mr->castShadows) meshes_.Static(mr->shadowMesh);
    }
    const size_t slots = b ? b->subMeshes.size() : r.sharedMaterials.size();
    for (size_t s = 0; s < slots; ++s) {
        const Material* m = s < r.sharedMaterials.size() ? r.sharedMaterials[s].get() : nullptr;
        Item item{};
        Resolve(item, r, static_cast<int>(s), m);  // uploads the slot's textures
        // The variant the slot will be drawn with (every program costs the driver memory and a
        // compile, so the other is left until a frame asks for it).
        const bool shadowed = shadows && item.receiveShadows && !(item.variant & kUnlit);
        variants |= 1u << ((shadowed ? item.variant | kShadows : item.variant) & (kVariantCount - 1));
    }
}

void GlSceneRenderer::Prewarm(const World& world) {
    prewarmedWorld_ = &world;
    prewarmedLoads_ = world.SceneLoads();
    const bool shadows = PrewarmWithShadows(world);
    uint32_t variants = 0;
    for (Renderer* r : world.FindComponents<Renderer>(true)) PrewarmRenderer(*r, shadows, variants);
    for (unsigned v = 0; v < kVariantCount; ++v)
        if (variants & (1u << v)) Program(v);
    for (ParticleEffect* fx : world.FindComponents<ParticleEffect>(true))
        if (const Material* m = fx->material.get()) textures_->Get(m->MainTexture(), false);
}

}  // namespace knead
