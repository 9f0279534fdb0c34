// The flour box: opens its lid flaps, sets and reads its blend-shape weights with clamping, and
// switches the stream of falling flour. The pouring control tips it and drives the flow.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace knead {

class Material;
class ParticleEffect;
class SceneObject;
class SkinnedMesh;

class DynamicFlourBoxController : public Component {
public:
    Ref<SceneObject> flourBoxGO;
    Ref<SkinnedMesh> skinnedMeshRenderer;
    std::string Close_1 = "Close 1";
    std::string Close_2 = "Close 2";
    std::string FlourFall = "FlourFall 2";
    std::string FlourReduce = "ReduceFlour";
    Ref<ParticleEffect> flourFallPS;
    Ref<ParticleEffect> flourPoofPS;
    Ref<ParticleEffect> flourLoopDustPS;
    float maxWeightBlendShape = 100.0f;

    void Reflect(Fields& f) override;
    void OnFirstFrame() override;

    // Opens the two flaps one after the other, each in a third of a second.
    void OpenBoxAnimation();
    Routine OpenBoxAnimation_Coroutine();

    // Weight = maxWeightBlendShape × percent, clamped to 0..maxWeightBlendShape.
    void SetProgressBS(const std::string& blend_shape_name, float percent);
    // Weight = value, clamped to 0..maxWeightBlendShape.
    void SetWeightBS(const std::string& blend_shape_name, float value);
    bool IsMaximumWeightBS(const std::string& blend_shape_name) const;
    float GetWeightBS(const std::string& blend_shape_name) const;

    void ActivateFlourFallEffect();
    void DeactivateFlourFallEffect();
    // Slot i takes new_mats[i] for i below both counts; later slots keep theirs.
    void ResetFlourBoxMaterials(const std::vector<std::shared_ptr<Material>>& new_mats);

private:
    void ClampedWrite(const std::string& name, float value);
};

}  // namespace knead
