// The base of everything drawn with a mesh: material slots, per-renderer material copies and
// property blocks; and MeshRenderer, which draws a static mesh with its transform.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/render/Material.h"
#include "engine/assets/Mesh.h"
#include "engine/render/PropertyBlock.h"

namespace knead {

class Renderer : public Component {
  public:
    bool IsPassive() const override { return true; }
    void OnEnable() override;
    void OnDisable() override;
    void Reflect(Fields& f) override;

    // The materials drawn, one per sub-mesh. Assigning a material here shares it: changing it
    // changes every renderer that uses it.
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    std::shared_ptr<Material> SharedMaterial() const;     // slot 0, or null
    void SetSharedMaterial(std::shared_ptr<Material> m);  // slot 0

    // Per-renderer copies: each slot whose material is not yet this renderer's own copy gets
    // one named "<name> (Instance)", which replaces it in sharedMaterials; later calls return
    // the same copies. The original material is never changed. The list returned is
    // sharedMaterials itself, so assigning into it (or assigning it) installs materials.
    std::vector<std::shared_ptr<Material>>& Materials();
    std::shared_ptr<Material> GetMaterial();  // slot 0 instance, or null when there is no slot
    // Installs a material in slot 0 (as shared; GetMaterial() copies it on first use, unless
    // it already is this renderer's own copy).
    void SetMaterial(std::shared_ptr<Material> m);

    // Overrides drawn on top of the materials. Slot -1 is the whole renderer; a slot's own block
    // overrides the renderer's entries of the same name.
    void SetPropertyBlock(const PropertyBlock& block, int slot = -1);
    void GetPropertyBlock(PropertyBlock& out, int slot = -1) const;
    bool HasPropertyBlock(int slot = -1) const;
    // The block for a slot (-1: the renderer's); an empty block when none was set.
    const PropertyBlock& PropertyBlockOf(int slot) const;

    bool visible = true;
    bool castShadows = true;
    bool receiveShadows = true;

    // True when it should be drawn: active, enabled and visible.
    bool IsDrawn() const { return visible && IsActiveAndEnabled(); }

  private:
    PropertyBlock block_;
    std::vector<PropertyBlock> slotBlocks_;
};

class MeshRenderer : public Renderer {
  public:
    void Reflect(Fields& f) override;
    std::shared_ptr<Mesh> mesh;
    // Optional: a plainer mesh of the same outline that the shadow pass draws in place of `mesh`
    // (all of it, for the renderer's first shadow-casting slot); the scene pass never draws it.
    std::shared_ptr<Mesh> shadowMesh;
};

}  // namespace knead
