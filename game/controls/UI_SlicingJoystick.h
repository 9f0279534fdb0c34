// The slicing control of stage 6: while pressed the knife saws through the loaf part after part.
#pragma once
#include "engine/anim/Animator.h"
#include "engine/render/ColorSource.h"
#include "engine/render/ParticleEffect.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/IPointerPressHandler.h"
#include "game/controls/StageControlSupport.h"
#include "game/props/SlicedBreadController.h"

namespace knead {

class UI_SlicingJoystick : public Component, public IPointerPressHandler {
public:
    Ref<SceneObject> ui_help;
    Ref<SceneObject> ui_firstLevelHelper;
    Ref<SceneObject> knifeGO;
    Ref<ParticleEffect> crumbsPS;
    // The sawing animation: speed 1 while sawing, 0 otherwise.
    Ref<Animator> knifeAnimator;
    Ref<SlicedBreadController> slicedBreadController;
    int32_t indexCurrentPart = 0;
    // The finger is up: the knife waits inside a cut.
    bool pause = true;
    // The first cut's routine; once started, presses no longer start one.
    RoutineHandle slicingCoroutine;
    bool isSlicing = false;
    RoutineHandle vibrationCoroutine;

    void SetCrumbsColor(const ColorSource& colors);
    void SetSlicedBreadController(SlicedBreadController* _slicedBreadController) {
        slicedBreadController = _slicedBreadController;
    }
    // True once the chain of cuts has been started (the handle has been set).
    bool SlicingStarted() const { return slicingStarted_; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

    // One cut of part `indexCurrentPart`; each cut starts the next.
    Routine Slicing_Coroutine();
    Routine Vibration_Coroutine();
    // Closes a part's seam down to weight 10; runs on the level so it finishes after the
    // control is hidden.
    static Routine ReduceBlandShapeWeight_Coroutine(Ref<SlicedBreadController> bread, int part,
                                                    float speed);

    void Reflect(Fields& f) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnFirstFrame() override;

private:
    void MoveKnifeToward(Vec3 target, float speed);
    bool KnifeAt(Vec3 target) const;
    bool slicingStarted_ = false;
    stagecontrols::PressGate gate_;
};

}  // namespace knead
