// Gathering a frame's drawing from the render system's lists.
#include "engine/render/RenderScene.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/PropertyBlock.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/assets/Texture.h"

namespace knead {

// Builds the frame's draw lists in Collect and resolves material values through MaterialView.
// Collect resets the last snapshot, takes the camera and light from RenderWorld, then filters
// renderers and particle effects by the camera's culling mask. Each item owns a run of entries in
// the shared slot list, and each slot points at a material and up to two property blocks that stay
// where they are. The backend later asks the slot's MaterialView for values, which searches those
// layers from most to least specific.
const std::string& MaterialView::Shader() const {
    static const std::string standard = "Standard";
    return material ? material->shader : standard;
}

bool MaterialView::Transparent() const {
    return material && material->transparent;
}

bool MaterialView::IsKeywordEnabled(const std::string& k) const {
    return material && material->IsKeywordEnabled(k);
}

// Has is asked before Get because a block returns clear black for a missing name, which would
// otherwise hide the layers below.
Color MaterialView::GetColor(const std::string& prop) const {
    if (slotBlock && slotBlock->HasColor(prop)) return slotBlock->GetColor(prop);
    if (rendererBlock && rendererBlock->HasColor(prop)) return rendererBlock->GetColor(prop);
    return material ? material->GetColor(prop) : Color::White();
}

// With no slot entry, 0.2 in the renderer's block and 0.8 in the material, the result is 0.2. A
// stored 0 also counts as an override.
float MaterialView::GetFloat(const std::string& prop) const {
    if (slotBlock && slotBlock->HasFloat(prop)) return slotBlock->GetFloat(prop);
    if (rendererBlock && rendererBlock->HasFloat(prop)) return rendererBlock->GetFloat(prop);
    return material ? material->GetFloat(prop) : 0.0f;
}

const Texture* MaterialView::GetTexture(const std::string& prop) const {
    // Find cannot return null here, since HasTexture has just found the entry. The entry may
    // itself hold a null texture, which then hides the material's one. The raw pointer returned
    // carries no ownership.
    if (slotBlock && slotBlock->HasTexture(prop)) return slotBlock->Textures().Find(prop)->get();
    if (rendererBlock && rendererBlock->HasTexture(prop))
        return rendererBlock->Textures().Find(prop)->get();
    if (!material) return nullptr;
    const auto* t = material->Textures().Find(prop);
    return t ? t->get() : nullptr;
}

bool MaterialView::HasProperty(const std::string& prop) const {
    return (slotBlock && slotBlock->HasProperty(prop)) ||
           (rendererBlock && rendererBlock->HasProperty(prop)) ||
           (material && material->HasProperty(prop));
}

namespace {
// The range test comes first because shifting a 32-bit value by a negative count or by 32 and more
// is undefined. With mask 5, layer 2 passes (5 >> 2 is 1) and layer 1 does not (5 >> 1 is 2, low
// bit 0).
bool InMask(uint32_t mask, int layer) {
    return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0;
}

// Midpoint of the bounding box, not the average: x values 0, 0 and 10 give 5.
Vec3 CentreOf(const std::vector<Vec3>& ps) {
    if (ps.empty()) return {};
    Vec3 lo = ps[0], hi = ps[0];
    for (const Vec3& p : ps) {
        lo = Min(lo, p);
        hi = Max(hi, p);
    }
    return (lo + hi) * 0.5f;
}
}  // namespace

void RenderScene::Collect(World& world, Vec2 screenSize) {
    // Clearing keeps the vectors' capacity. The skinning buffers are left alone so that their
    // inner vectors can be refilled in place.
    items_.clear();
    slots_.clear();
    particles_.clear();
    camera_ = CameraView{};
    light_ = LightView{};
    // A screen with a zero side, such as a minimised window, gets aspect 1 instead of a division
    // by zero.
    camera_.aspect = screenSize.y > 0 && screenSize.x > 0 ? screenSize.x / screenSize.y : 1.0f;
    // These defaults stand when there is no render system or no camera.
    camera_.projection = Mat4::Perspective(40.0f, camera_.aspect, 0.3f, 1000.0f);
    camera_.viewProjection = camera_.projection;

    RenderWorld* rw = world.FindSystem<RenderWorld>();
    if (!rw) return;

    // Without a camera every layer from 0 to 31 passes.
    uint32_t mask = 0xFFFFFFFFu;
    if (Camera* cam = rw->MainCamera()) {
        camera_.camera = cam;
        camera_.position = cam->GetTransform().Position();
        camera_.forward = cam->GetTransform().Forward();
        camera_.view = cam->View();
        camera_.projection = cam->Projection(camera_.aspect);
        camera_.viewProjection = camera_.projection * camera_.view;
        camera_.background = cam->backgroundColor;
        mask = cam->cullingMask;
    }
    if (Light* l = rw->MainLight()) {
        light_.present = true;
        light_.direction = l->Direction();
        light_.color = l->color;
        light_.intensity = l->intensity;
        light_.shadows = l->shadows;
        light_.shadowStrength = l->shadowStrength;
        light_.skyAmbient = l->skyAmbient;
        light_.groundAmbient = l->groundAmbient;
    }

    // Skinning buffers are sized before any pointer into them is taken.
    size_t skinned = 0;
    // Counts hidden and masked-out renderers too, so the total is an upper bound on the buffers
    // the main loop takes.
    for (Renderer* r : rw->Renderers())
        if (auto* s = dynamic_cast<SkinnedMesh*>(r))
            if (s->sharedMesh) ++skinned;
    // Only ever grows. A resize inside the main loop could move the buffers and break the pointers
    // already stored in items.
    if (skins_.size() < skinned) skins_.resize(skinned);

    size_t nextSkin = 0;
    for (Renderer* r : rw->Renderers()) {
        if (!r->IsDrawn()) continue;
        const int layer = r->GetSceneObject().layer;
        if (!InMask(mask, layer)) continue;
        RenderItem item;
        item.renderer = r;
        item.layer = layer;
        item.castShadows = r->castShadows;
        item.receiveShadows = r->receiveShadows;
        Vec3 centre;
        if (auto* s = dynamic_cast<SkinnedMesh*>(r)) {
            if (!s->sharedMesh) continue;
            SkinBuffers& b = skins_[nextSkin++];
            s->ComputeWorldVertices(b.positions, &b.normals, &b.tangents);
            item.mesh = s->sharedMesh.get();
            item.positions = &b.positions;
            item.normals = &b.normals;
            item.tangents = &b.tangents;
            item.skinned = true;
            centre = CentreOf(b.positions);
        } else if (auto* m = dynamic_cast<MeshRenderer*>(r)) {
            if (!m->mesh) continue;
            item.mesh = m->mesh.get();
            item.positions = &m->mesh->positions;
            item.normals = &m->mesh->normals;
            item.tangents = &m->mesh->tangents;
            item.localToWorld = r->GetTransform().LocalToWorld();
            // The centre of the mesh's local bounds, moved to world space so that it is comparable
            // with the skinned case.
            centre = item.localToWorld.MultiplyPoint3x4(
                (m->mesh->BoundsMin() + m->mesh->BoundsMax()) * 0.5f);
        } else {
            continue;
        }
        item.viewDepth = camera_.view.MultiplyPoint3x4(centre).z;
        item.firstSlot = static_cast<int>(slots_.size());
        const PropertyBlock& whole = r->PropertyBlockOf(-1);
        // Submeshes and materials pair up by index, and the surplus of either is dropped: 3
        // submeshes with 2 materials give at most 2 slots.
        const size_t n = std::min(item.mesh->subMeshes.size(), r->sharedMaterials.size());
        for (size_t i = 0; i < n; ++i) {
            const Material* mat = r->sharedMaterials[i].get();
            if (!mat) continue;
            const PropertyBlock& own = r->PropertyBlockOf(static_cast<int>(i));
            RenderSlot slot;
            slot.subMesh = static_cast<int>(i);
            slot.material.material = mat;
            // An empty block becomes null, so lookups skip that layer.
            slot.material.slotBlock = own.IsEmpty() ? nullptr : &own;
            slot.material.rendererBlock = whole.IsEmpty() ? nullptr : &whole;
            slots_.push_back(slot);
        }
        // Counted from the list's growth because null materials add no slot. Materials A, null, B
        // starting at slot 5 give firstSlot 5 and slotCount 2, for submeshes 0 and 2.
        item.slotCount = static_cast<int>(slots_.size()) - item.firstSlot;
        items_.push_back(item);
    }

    for (ParticleEffect* p : rw->ParticleEffects()) {
        // The live count decides, not IsPlaying, so a stopped effect is drawn until its last
        // particle dies.
        if (p->ParticleCount() == 0) continue;
        const int layer = p->GetSceneObject().layer;
        if (!InMask(mask, layer)) continue;
        ParticleItem item;
        item.effect = p;
        item.material = p->material.get();
        item.simulationToWorld = p->SimulationToWorld();
        // Points into the effect's own pool while the count is copied, so simulating after Collect
        // would put the two out of step.
        item.particles = p->Particles();
        item.count = p->ParticleCount();
        item.layer = layer;
        particles_.push_back(item);
    }
}

}  // namespace knead
