// The flour box's lid routine, clamped blend-shape writes, stream effect and materials.
#include "game/props/DynamicFlourBoxController.h"

#include <algorithm>

#include "engine/assets/Mesh.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/TypeRegistry.h"

namespace knead {

// Drives the box's mesh through blend-shape weights looked up by name. The lid routine and both
// setters write through ClampedWrite, which holds weights between 0 and maxWeightBlendShape, while
// GetWeightBS does the reading. A missing mesh or unknown shape name makes a write do nothing and
// a read give 0, so the lid routine then ends at once.
KNEAD_REGISTER_COMPONENT(DynamicFlourBoxController);

void DynamicFlourBoxController::Reflect(Fields& f) {
    f("flourBoxGO", flourBoxGO)("skinnedMeshRenderer", skinnedMeshRenderer)("Close_1", Close_1)(
        "Close_2", Close_2)("FlourFall", FlourFall)("FlourReduce", FlourReduce)(
        "flourFallPS", flourFallPS)("flourPoofPS", flourPoofPS)("flourLoopDustPS",
                                                                flourLoopDustPS);
}

void DynamicFlourBoxController::OnFirstFrame() {
    maxWeightBlendShape = 100.0f;
}

void DynamicFlourBoxController::OpenBoxAnimation() {
    StartRoutine(OpenBoxAnimation_Coroutine());
}

// Each loop starts from the flap's current weight, so a half-open flap takes less time and an open
// one is skipped. With a 0.02 s step, a pass takes off 6: from 100 that makes 17 passes, the last
// computing -2 and storing 0.
Routine DynamicFlourBoxController::OpenBoxAnimation_Coroutine() {
    // The running value may go below 0 while the mesh weight stays clamped at 0.
    float w = GetWeightBS(Close_1);
    while (w > 0.0f) {
        w -= 300.0f * Time::FixedDeltaTime();
        ClampedWrite(Close_1, w);
        co_await WaitPhysicsStep();
    }
    w = GetWeightBS(Close_2);
    while (w > 0.0f) {
        w -= 300.0f * Time::FixedDeltaTime();
        ClampedWrite(Close_2, w);
        co_await WaitPhysicsStep();
    }
}

void DynamicFlourBoxController::ClampedWrite(const std::string& name, float value) {
    SkinnedMesh* mesh = skinnedMeshRenderer.Get();
    if (!mesh) return;
    int index = mesh->BlendShapeIndex(name);
    if (index < 0) return;
    mesh->SetBlendShapeWeight(index, value);
    if (mesh->GetBlendShapeWeight(index) > maxWeightBlendShape)
        mesh->SetBlendShapeWeight(index, maxWeightBlendShape);
    if (mesh->GetBlendShapeWeight(index) < 0.0f) mesh->SetBlendShapeWeight(index, 0.0f);
}

void DynamicFlourBoxController::SetProgressBS(const std::string& blend_shape_name, float percent) {
    // Here percent is a fraction: 0.25 gives 25 under a limit of 100, while 25 would hit the
    // limit.
    ClampedWrite(blend_shape_name, maxWeightBlendShape * percent);
}

void DynamicFlourBoxController::SetWeightBS(const std::string& blend_shape_name, float value) {
    ClampedWrite(blend_shape_name, value);
}

bool DynamicFlourBoxController::IsMaximumWeightBS(const std::string& blend_shape_name) const {
    // Exact equality holds after an over-limit write because ClampedWrite stores the limit itself;
    // 99.9 does not count.
    return GetWeightBS(blend_shape_name) == maxWeightBlendShape;
}

float DynamicFlourBoxController::GetWeightBS(const std::string& blend_shape_name) const {
    SkinnedMesh* mesh = skinnedMeshRenderer.Get();
    if (!mesh) return 0.0f;
    int index = mesh->BlendShapeIndex(blend_shape_name);
    return index < 0 ? 0.0f : mesh->GetBlendShapeWeight(index);
}

void DynamicFlourBoxController::ActivateFlourFallEffect() {
    if (flourFallPS && !flourFallPS->IsPlaying()) flourFallPS->Play();
}

void DynamicFlourBoxController::DeactivateFlourFallEffect() {
    if (flourFallPS && flourFallPS->IsPlaying()) flourFallPS->Stop();
}

void DynamicFlourBoxController::ResetFlourBoxMaterials(
    const std::vector<std::shared_ptr<Material>>& new_mats) {
    SkinnedMesh* mesh = skinnedMeshRenderer.Get();
    if (!mesh) return;
    size_t slots = mesh->sharedMaterials.size();
    // Slots grow to one per submesh and never shrink. With 1 material, 3 submeshes and 2 new
    // materials, slots 0 and 1 are filled and slot 2 stays null.
    if (mesh->sharedMesh) slots = std::max(slots, mesh->sharedMesh->subMeshes.size());
    mesh->sharedMaterials.resize(slots);
    for (size_t i = 0; i < slots && i < new_mats.size(); ++i) mesh->sharedMaterials[i] = new_mats[i];
}

}  // namespace knead
