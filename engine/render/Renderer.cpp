// Material slots, per-renderer copies and property blocks.
#include "engine/render/Renderer.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/render/RenderWorld.h"

namespace knead {

// Registers renderers with RenderWorld while they are enabled, and manages their materials and
// property blocks. Reading through Materials or GetMaterial swaps shared materials for copies
// stamped with this renderer's id, so edits stay local, while the shared accessors never copy.
// Property blocks are kept apart from materials, one for the whole renderer and one per slot.
void Renderer::OnEnable() {
    GetSceneObject().GetWorld().System<RenderWorld>().Add(this);
}

void Renderer::OnDisable() {
    if (auto* rw = GetSceneObject().GetWorld().FindSystem<RenderWorld>()) rw->Remove(this);
}

void Renderer::Reflect(Fields& f) {
    f("materials", sharedMaterials)("visible", visible)("castShadows", castShadows)(
        "receiveShadows", receiveShadows);
}

std::shared_ptr<Material> Renderer::SharedMaterial() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials[0];
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (sharedMaterials.empty()) sharedMaterials.resize(1);
    sharedMaterials[0] = std::move(m);
}

std::vector<std::shared_ptr<Material>>& Renderer::Materials() {
    const uint32_t self = InstanceId();
    for (auto& m : sharedMaterials) {
        // The owner stamp makes repeated calls return the same copies with their edits. A copy
        // stamped by another renderer is cloned again.
        if (!m || m->instanceOwner_ == self) continue;
        auto copy = m->Clone(m->name + " (Instance)");
        copy->instanceOwner_ = self;
        m = std::move(copy);
    }
    return sharedMaterials;
}

std::shared_ptr<Material> Renderer::GetMaterial() {
    if (sharedMaterials.empty()) return nullptr;
    std::shared_ptr<Material>& m = sharedMaterials[0];
    // Only slot 0 is copied here, and a later Materials() call keeps this copy.
    if (m && m->instanceOwner_ != InstanceId()) {
        auto copy = m->Clone(m->name + " (Instance)");
        copy->instanceOwner_ = InstanceId();
        m = std::move(copy);
    }
    return m;
}

void Renderer::SetMaterial(std::shared_ptr<Material> m) {
    SetSharedMaterial(std::move(m));
}

void Renderer::SetPropertyBlock(const PropertyBlock& block, int slot) {
    if (slot < 0) {
        block_ = block;
        return;
    }
    // Setting slot 2 on an empty list grows it to 3, leaving slots 0 and 1 with empty blocks.
    if (static_cast<size_t>(slot) >= slotBlocks_.size())
        slotBlocks_.resize(static_cast<size_t>(slot) + 1);
    slotBlocks_[static_cast<size_t>(slot)] = block;
}

void Renderer::GetPropertyBlock(PropertyBlock& out, int slot) const {
    out = PropertyBlockOf(slot);
}

bool Renderer::HasPropertyBlock(int slot) const {
    return !PropertyBlockOf(slot).IsEmpty();
}

const PropertyBlock& Renderer::PropertyBlockOf(int slot) const {
    // Static, so the reference returned for a slot that was never set stays valid after the call.
    static const PropertyBlock empty;
    if (slot < 0) return block_;
    if (static_cast<size_t>(slot) < slotBlocks_.size())
        return slotBlocks_[static_cast<size_t>(slot)];
    return empty;
}

}  // namespace knead
