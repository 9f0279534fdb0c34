// The dough in the oven: settling into the modeled shape, the baked look ("_Blend") and the
// raw or burnt final colour.
#include <cstddef>

#include "engine/physics/RigidBody.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/dough/DoughController.h"

namespace knead {

// Shapes and colours the dough while it bakes. ModelingDough pulls bones toward the bones at the
// same index in the result dough, so both rigidbodies lists must share one order. The blend
// written by BakingMaterial is capped by maxBlendParameter, which SetBakingMaterialFinalColor sets
// for raw dough, while its other branch darkens the colour that GetColorBakongFinal reads back.
void DoughController::ModelingDough(DoughController* result) {
    if (!result) return;
    const float dt = Time::FixedDeltaTime();
    const size_t n = rigidbodies.size();
    for (size_t i = 0; i < n; ++i) {
        RigidBody* body = rigidbodies[i].Get();
        RigidBody* goal = i < result->rigidbodies.size() ? result->rigidbodies[i].Get() : nullptr;
        if (!body || !goal) continue;
        Transform& bone = body->GetTransform();
        const Transform& target = goal->GetTransform();
        const Vec3 r = target.Position();
        const Quat q = target.Rotation();
        const Vec3 scale = target.LocalScale();
        // One call moves each bone up to N single steps, N being the bone count.
        Vec3 p = bone.Position();
        Quat rot = bone.Rotation();
        Vec3 ls = bone.LocalScale();
        // With 20 bones and a fixed step of 0.02 s, a bone covers at most 20 × 0.0004 = 0.008
        // units per call, so the speed grows with the bone count.
        for (size_t k = 0; k < n; ++k) {
            p = MoveTowards(p, r, 0.02f * dt);
            rot = Nlerp(rot, q, 0.05f * dt);
            ls = MoveTowards(ls, scale, 0.02f * dt);
        }
        bone.SetPositionAndRotation(p, rot);
        bone.SetLocalScale(ls);
    }
}

void DoughController::BakingMaterial(float percent) {
    SkinnedMesh* mesh = skinnedMeshRenderer.Get();
    if (!mesh) return;
    // The scratch block keeps its storage between steps, so baking allocates nothing.
    mesh->GetPropertyBlock(bakingBlock_);
    // The cap starts at 0, which keeps the blend at 0; with a cap of 0.3 and percent 0.5 it is
    // 0.15.
    bakingBlock_.SetFloat("_Blend", maxBlendParameter * percent);
    mesh->SetPropertyBlock(bakingBlock_);
}

bool DoughController::IsMaxBakingScaleReady() const {
    return GetTransform().LocalScale().x >= MaxBakingScale;
}

void DoughController::SetBakingMaterialFinalColor(bool raw, float percent) {
    SkinnedMesh* mesh = skinnedMeshRenderer.Get();
    if (!mesh) return;
    std::vector<std::shared_ptr<Material>> slots = mesh->Materials();
    std::shared_ptr<Material> main = mesh->GetMaterial();
    auto apply = [&] {
        if (raw) {
            maxBlendParameter = 0.3f;
            return;
        }
        if (!main) return;
        Color c = main->GetColor("Color_2");
        auto darken = [percent](float v) {
            const float d = v - v * percent;
            // With percent 0.25 a channel of 0.8 becomes 0.6; one that would reach zero jumps to
            // 0.6 instead.
            return d <= 0.0f ? 0.6f : d;
        };
        c = Color(darken(c.r), darken(c.g), darken(c.b), c.a);
        main->SetColor("Color_2", c);
    };
    apply();
    mesh->SetMaterial(main);
    // Together with the call above, apply runs once more than there are slots, each time on main,
    // so darkening compounds.
    for (size_t i = 0; i < slots.size(); ++i) apply();
    mesh->Materials() = slots;
}

Color DoughController::GetColorBakongFinal() {
    SkinnedMesh* mesh = skinnedMeshRenderer.Get();
    std::shared_ptr<Material> main = mesh ? mesh->GetMaterial() : nullptr;
    return main ? main->GetColor("Color_2") : Color::White();
}

}  // namespace knead
