// The sliced loaf's material swaps, baked look, filling pieces and physics switches.
#include "game/props/SlicedBreadController.h"

#include "engine/base/Random.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(SlicedBreadController);

void SlicedBreadController::Reflect(Fields& f) {
    f("topKnifePoint", topKnifePoint)("parts", parts)("speedRiseBlendShape", speedRiseBlendShape)(
        "speedReduceBlendShape", speedReduceBlendShape)("forceFallSlice", forceFallSlice)(
        "fillingPoints", fillingPoints)("baseMaterial_WHEAT", baseMaterial_WHEAT)(
        "insideMaterial_WHEAT", insideMaterial_WHEAT);
}

template <class F>
void SlicedBreadController::ForEachPartMesh(F&& fn) {
    for (auto& part : parts) {
        RigidBody* body = part.rigidbody.Get();
        if (!body) continue;
        if (SkinnedMesh* mesh = body->GetComponent<SkinnedMesh>()) fn(*mesh);
    }
}

void SlicedBreadController::SetNewMaterials(std::shared_ptr<Material> newBaseMaterial,
                                            std::shared_ptr<Material> newInsideMaterial) {
    const std::string baseName = baseMaterial_WHEAT ? baseMaterial_WHEAT->name + " (Instance)" : "";
    const std::string insideName =
        insideMaterial_WHEAT ? insideMaterial_WHEAT->name + " (Instance)" : "";
    ForEachPartMesh([&](SkinnedMesh& mesh) {
        auto& slots = mesh.Materials();
        for (auto& slot : slots) {
            if (!slot) continue;
            if (baseMaterial_WHEAT && slot->name == baseName) slot = newBaseMaterial;
            else if (insideMaterial_WHEAT && slot->name == insideName) slot = newInsideMaterial;
        }
    });
}

void SlicedBreadController::CopyPropertyBlock(const PropertyBlock& other_property, Color color_2) {
    const float blend = other_property.GetFloat("_Blend");
    if (color_2 == Color::Clear() || color_2 == Color::Black()) color_2 = Color::White() * 0.7f;
    PropertyBlock block;
    ForEachPartMesh([&](SkinnedMesh& mesh) {
        mesh.GetPropertyBlock(block);
        block.SetFloat("_Blend", blend);
        mesh.SetPropertyBlock(block);
        for (auto& material : mesh.Materials())
            if (material) material->SetColor("Color_2", color_2);
    });
}

void SlicedBreadController::SettingFilling(const std::vector<std::shared_ptr<Template>>& templates) {
    if (templates.empty()) return;
    for (auto& pointRef : fillingPoints) {
        // The draw happens for every listed point, so the random sequence does not depend on
        // which points the scene left empty.
        const int pick = Random::Below(static_cast<int>(templates.size()));
        Transform* point = pointRef.Get();
        const auto& tmpl = templates[pick];
        if (!point || !tmpl) continue;
        SceneObject* piece = World::Current().Instantiate(*tmpl, point);
        if (!piece) continue;
        Transform& t = piece->GetTransform();
        t.SetParent(point, false);
        t.SetLocalPosition(Vec3::Zero());
        t.SetLocalRotation(Quat::Identity());
        t.SetLocalScale(Vec3::One());
    }
}

void SlicedBreadController::OffPhysics() {
    for (auto& part : parts)
        if (RigidBody* body = part.rigidbody.Get()) body->SetKinematic(true);
}

void SlicedBreadController::OnPhysics() {
    for (auto& part : parts) {
        RigidBody* body = part.rigidbody.Get();
        if (!body) continue;
        body->SetKinematic(false);
        body->SetMass(0.5f);
        body->SetDrag(0.2f);
        body->SetAngularDrag(0.2f);
        body->SetConstraints(RigidBodyConstraints::None);
    }
}

}  // namespace knead
