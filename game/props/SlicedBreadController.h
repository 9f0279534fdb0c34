// The sliced loaf at the slicing table: its parts in cutting order, the flour's materials, the
// baked look copied from the dough, the filling pieces inside and the physics switches.
#pragma once
#include <memory>
#include <vector>
#include "engine/render/Material.h"
#include "engine/render/PropertyBlock.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/props/SlicedBreadPartData.h"

namespace knead {

class SlicedBreadController : public Component {
public:
    // Its height is the knife's height between cuts.
    Ref<Transform> topKnifePoint;
    // In cutting order; the last one is the end piece that is never cut.
    std::vector<SlicedBreadPartData> parts;
    // Seam opening speed: 1.5 × this many weight units per second of sawing.
    float speedRiseBlendShape = 10.0f;
    // Seam closing speed, weight units per second.
    float speedReduceBlendShape = 20.0f;
    // Strength of the push on a cut-off part.
    float forceFallSlice = 100.0f;
    std::vector<Ref<Transform>> fillingPoints;
    // The crust and crumb materials the parts are authored with; slots are recognised by the
    // names of their per-renderer copies.
    std::shared_ptr<Material> baseMaterial_WHEAT;
    std::shared_ptr<Material> insideMaterial_WHEAT;

    // Puts the chosen flour's crust and crumb into the slots that carry the authored ones.
    void SetNewMaterials(std::shared_ptr<Material> newBaseMaterial,
                         std::shared_ptr<Material> newInsideMaterial);
    // Gives every part the baked dough's "_Blend" and final colour; black or clear reads as a
    // soft grey (0.7 in all four channels), so an unset colour never paints the loaf black.
    void CopyPropertyBlock(const PropertyBlock& other_property, Color color_2);
    // One randomly chosen piece at every filling point.
    void SettingFilling(const std::vector<std::shared_ptr<Template>>& templates);
    // Every part kinematic.
    void OffPhysics();
    // Every part simulated: mass 0.5, drag 0.2, angular drag 0.2, no constraints.
    void OnPhysics();

    void Reflect(Fields& f) override;

private:
    template <class F>
    void ForEachPartMesh(F&& fn);
};

}  // namespace knead
