// A dough body: a skinned mesh driven by bone rigid bodies, with the rise and shrink motions of
// the mixing stage, its material and blend-shape operations, and the records that go with it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Math.h"
#include "engine/render/PropertyBlock.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace knead {

class FillingAdhesive;
class Material;
class RigidBody;
class SceneObject;
class SkinnedMesh;

// Bones of one controller that rise together; the designer fills it.
struct RigidbodysChain {
    std::vector<Ref<RigidBody>> chain;

    void Reflect(Fields& f);
};

// One bone of the rise list and the world position it rises to.
struct DoughRiseData {
    DoughRiseData(int _indexBone, Vec3 _targetPosition)
        : indexBone(_indexBone), targetPosition(_targetPosition) {}
    int indexBone = 0;
    Vec3 targetPosition;
};

struct DoughRiseDataExtension {
    static bool ContainsIndex(const std::vector<DoughRiseData>& list, int index);
};

// Per-bone spring state of kneading.
struct SpringEffectData {
    explicit SpringEffectData(Vec3 _targetPosition) : targetPosition(_targetPosition) {}
    bool dragActive = false;
    Vec3 targetPosition;
    // The frame whose physics steps leave the bone where the last drag put it: the one in which
    // the first step after the drag ran. A slow frame runs several steps for one input, and
    // easing back in all but the first of them would make kneading slower the slower the device.
    int64_t heldFrame = -1;
};

// A bone and where a contact with it began.
struct DoughData {
    DoughData(Vec3 position, RigidBody* bone);
    explicit DoughData(RigidBody* bone);
    Vec3 beginContactPosition;
    Ref<RigidBody> rigidbody;
};

struct DoughDataExtension {
    static bool ContainsRigidbody(const std::vector<DoughData>& list, const RigidBody* rigidbody);
};

class DoughController : public Component {
public:
    // Designer data.
    Ref<SkinnedMesh> skinnedMeshRenderer;
    std::vector<Ref<RigidBody>> rigidbodies;  // the bones; the index is a bone's identity in a pair
    std::vector<Ref<RigidBody>> rootBones;
    std::vector<RigidbodysChain> bonesChains;
    float angleForModeling = 30.0f;
    float MaxBakingScale = 1.0f;
    // Run-time state.
    float scaleReadyDough = 1.5f;
    std::vector<int> indexesReduceBones;
    std::vector<DoughRiseData> dataRiseBones;
    RoutineHandle mixMaterialCoroutine;
    RoutineHandle riseReadyDoughCoroutine;
    RoutineHandle mixingReadyDoughCoroutine;
    RoutineHandle springEffectCoroutine;
    RoutineHandle movementCoroutine;
    RoutineHandle reduceCoroutine;
    std::vector<SpringEffectData> springEffectDatas;
    float TotalBonesPositionDistance = 0.0f;
    float TotalBonesScaleDistance = 0.0f;
    float maxBlendParameter = 0.0f;

    void Reflect(Fields& f) override;
    void OnFirstFrame() override;

    // Bones and pairs.
    int BoneCount() const { return static_cast<int>(rigidbodies.size()); }
    // The bone at `index`, or null outside the list (or when it is gone).
    RigidBody* Bone(int index) const;
    int IndexBone(const RigidBody* rigidbody) const;
    void RegisterTotalDistanceBones(DoughController* target);

    // Physics switches.
    void ActivatePhysicsFreeze();
    void DeactivatePhysics();

    // Shrinking.
    void StartReduceBone(int indexBone);
    void StartReduceAllBone();
    Routine Reduce_Coroutine();

    // Rising toward a paired controller's bones.
    void StartRiseAndMoveToPosition(int indexBone, DoughController* target);
    void StartRiseAllBones(DoughController* target);
    void CheckRiseChains(RigidBody* bone, DoughController* target);
    float GetPercentRiseBones() const;
    Routine RiseAndMoveToPosition_Coroutine(DoughController* target);

    // Materials.
    std::shared_ptr<Material> GetMaterial();
    void SetMaterial(const std::shared_ptr<Material>& new_material);
    PropertyBlock GetMaterialPropertyBlock() const;

    // Colour phase and formed dough.
    void MixingColorDough(Vec3 centerRotation, Vec3 center, float radius);
    bool CheckReadyMixingDough() const;
    float GetMixingDoughProgress(const DoughController* target) const;
    bool StartMixingReadyDough(RigidBody* rigidbodyCenter);
    void StopMixingReadyDough();
    Routine MixingReadyDough_Coroutine(RigidBody* rigidbodyCenter);
    Routine MixMaterial_Coroutine();

    // Filling pieces.
    void AddFilling(int index, FillingAdhesive* filling);
    RigidBody* GlueFilling(SceneObject* filling) const;

    // ---- Modeling and baking (DoughControllerModeling.cpp, DoughControllerBaking.cpp) ----
    void ModelingDough(DoughController* result, Vec3 point, Vec3 offset);
    Routine ModelingDoughSpringEffect_Coroutine();
    void SpringEffectIteration(int32_t index);
    bool CheckModelingDoughReady(DoughController* result);
    void StopModelingEffects();
    float GetModelingProgress(DoughController* target);
    void ModelingDough(Vec3 point, Vec3 offset);
    void ModelingDough(DoughController* result);
    void BakingMaterial(float percent);
    bool IsMaxBakingScaleReady() const;
    void SetBakingMaterialFinalColor(bool raw, float percent);
    Color GetColorBakongFinal();
    bool springEffectStarted = false;  // the spring routine runs at most once
    PropertyBlock bakingBlock_;         // scratch block reused by every baking step
    // ---- end of modeling and baking ----

private:
    // A routine handle stays set once its routine has been started, even after it ends, so
    // each of these runs at most once in a controller's life.
    bool riseStarted_ = false;
    bool reduceStarted_ = false;
};

}  // namespace knead
