// The stage machine of one level: the order, the dough bodies and props of every stage, the
// stage flags, and the feedback services the rest of the level borrows. The rooms below the
// level reach it only through the small interfaces they own (PropLevel, DoughLevel,
// ControlLevel, ScreenLevel), which it implements and provides (LevelManager.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/controls/ControlLevel.h"
#include "game/core/Order.h"
#include "game/core/SingletonParent.h"
#include "game/dough/DoughLevel.h"
#include "game/props/PropLevel.h"
#include "game/ui/ScreenLevel.h"

namespace knead {

class Animator;
class AudioManager;
class CameraController;
class DoughController;
class FillingAdhesive;
class FillingController;
class OrderDataHandler;
class RigidBody;
class SlicedBreadController;
class VibrationManager;
class WaterMeshController;

class LevelManager : public SingletonParent,
                     public PropLevel,
                     public DoughLevel,
                     public ControlLevel,
                     public ScreenLevel {
public:
    // ---- scene references and tuning values, in declaration order ----
    Ref<OrderDataHandler> orderDataHandler;
    Ref<CameraController> cameraController;
    Ref<VibrationManager> vibrationManager;
    Ref<AudioManager> audioManager;
    Ref<Animator> animator_dynamicFlourBoxes;
    Ref<Animator> animator_dynamicJug;
    Ref<Animator> animator_CreateDoughStage;
    Ref<Transform> FillingContainer;
    Ref<Animator> animator_MixerStage;
    Ref<DoughController> doughMixingStart;
    Ref<WaterMeshController> waterController;
    Ref<DoughController> doughMixingReady;
    Ref<DoughController> doughMixingTarget;
    // Set from the order's shape set.
    Ref<DoughController> doughModeling;
    Ref<DoughController> doughModelingResult;
    float timeDoughFall = 2.0f;
    Ref<SceneObject> conturGO;
    Ref<Animator> animator_BakingStage;
    float waitGettingDough = 2.0f;
    float waitMovementToStove = 2.0f;
    // The same body as doughModeling once the shape is set.
    Ref<DoughController> doughBaking;
    Ref<Transform> doughParent_BakingStage;
    Ref<Animator> animator_SliceStage;
    Ref<SceneObject> slicedBreadContainerGO;
    Ref<SceneObject> finalSlicedBreadContainerGO;
    // Set from the order's shape set.
    Ref<SlicedBreadController> sliceBread;
    Ref<Transform> knifeContainer;
    Ref<Transform> finalPointForKnife;
    float waitMoveToSlicingTable = 2.0f;
    float waitKnifeMovementToSlicing = 2.0f;
    std::shared_ptr<Template> MixingDoughEffect;
    std::shared_ptr<Template> MixingWaterEffect;
    std::shared_ptr<Template> SplashesWaterEffect;

    // ---- run-time state ----
    std::vector<Ref<SceneObject>> effectsClones;
    // Filling fragments in the bowl; each adds itself when it starts.
    std::vector<Ref<FillingAdhesive>> fillingParts;
    // The whole pieces of the chosen filling.
    std::vector<Ref<FillingController>> fillingControllers;
    // The mixing-effect routine still in its first second, if any.
    RoutineHandle mixingEffectsCoroutine;
    bool isRiseFlourReady = false;
    bool isRiseWaterReady = false;
    bool mixingReady = false;
    bool mixingColorsReady = false;
    bool isModelingDoughReady = false;
    // The customer's order and the player's picks.
    Order originalOrder;
    Order playerResultOrder;
    // Shapes drawn so far in this level.
    int32_t countGeneration = 0;
    bool SlicingWasDone = false;

    static LevelManager* Instance() { return instance.Get(); }

    void Reflect(Fields& f) override;
    void OnCreate() override;
    void OnFirstFrame() override;

    // ---- properties ----
    bool IsRiseWaterReady() const override { return isRiseWaterReady; }
    bool IsMixingReady() const override { return mixingReady; }
    bool IsMixingColorsReady() const override { return mixingColorsReady; }
    bool IsModelingDoughReady() const override { return isModelingDoughReady; }

    // ---- what the rooms below read through their interfaces ----
    void AddFillingPart(FillingAdhesive* part) override;
    Transform* GetFillingContainer() const override;
    WaterMeshController* GetWaterController() const override;
    const Template* GetSplashesWaterEffect() const override { return SplashesWaterEffect.get(); }
    VibrationManager* GetVibrationManager() const override;
    AudioManager* GetAudioManager() const override;
    DoughController* GetDoughMixingStart() const override;
    DoughController* GetDoughModeling() const override;
    DoughController* GetDoughModelingResult() const override;
    DoughController* GetDoughBaking() const override;
    // Routines that must outlive a switched-off prop or a hidden control run on the level.
    Component& RoutineHost() override { return *this; }

    // ---- the order (LevelManager.cpp) ----
    // A flour button's pick: its box flies to the bowl ("AddFlour_" + trigger), the pick is
    // recorded, the kitchen is dressed and stage 1 starts.
    void SetupFlour(const std::shared_ptr<FlourData>& flourData,
                    const std::string& trigger) override;
    // A filling button's pick: recorded, the kitchen dressed, stage 2 starts.
    void SetupFilling(const std::shared_ptr<FillingData>& _fillingData) override;
    const Order& GetOriginalOrder() const override { return originalOrder; }
    Transform* GetFlourEffectsPoint() const override;

    // ---- general timers (LevelManager.cpp) ----
    // Runs `action` after `time` seconds as a routine of this object.
    void StartTimer(float time, std::function<void()> action);
    Routine Timer_Coroutine(float time, std::function<void()> action);

    // ---- stages 1-3: flour, water, filling, mixer (LevelManagerStages.cpp) ----
    void StartStage_1_Dough();
    void OnEndFlyFlourBox();
    void OnRiseFlourReady();
    void OnEndFlyJugToBowl();
    void OnAddingWaterReady();
    void StartStage_2_Filling();
    void StartStage_3_Mixer();
    // Ending the colour phase breaks the filling, glues it to the water 1 s later and freezes
    // the flour body; false only clears the flag.
    void SetIsMixingColorsReady(bool value) override;
    void ForceDestructFilling();
    void ForceAdhesiveFilling();
    void MixDough(RigidBody* bone) override;
    void CreateMixingWaterEffect(Vec3 pos) override;
    void CreateMixingDoughEffect(Vec3 pos);
    float MixingDoughProgress() override;
    void OnMixingReady() override;
    // Moves every filling piece, where it is in the world and at its own size, into the
    // filling container, or with a dough body onto that dough's nearest bones.
    void RehomeFilling(DoughController* dough);

    // ---- stages 4-6 and the result (LevelManagerFinish.cpp) ----
    // Starts baking on the first true.
    void SetIsModelingDoughReady(bool value) override;
    void Start_Stage_5_Baking();
    void OnBakingDone() override;
    // Makes a cut-off slice kinematic 2 s later unless slicing is over by then; the slicing
    // control starts it on this object.
    Routine TurnPieceKinematic(RigidBody* Body) override;
    void OnSlicingDone() override;

private:
    // ---- the order (LevelManager.cpp) ----
    void GenerateOrder();

    // ---- stages 1-3 (LevelManagerStages.cpp) ----
    Routine MixingWaterEffects_Coroutine(Vec3 pos);
    Routine MixingDoughEffects_Coroutine(Vec3 pos);

    // ---- stages 4-6 and the result (LevelManagerFinish.cpp) ----
    Routine Stage_4_Modeling_Coroutine();
    Routine Stage_5_Baking_Coroutine();
    Routine Stage_6_Slicing_Coroutine();
    Routine KnifeMoveToFinalPoint_Coroutine();
    void Final();

    static Ref<LevelManager> instance;
    bool isInstance_ = false;
};

}  // namespace knead
