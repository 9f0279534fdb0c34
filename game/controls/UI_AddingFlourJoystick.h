// The flour pouring control: holding it tips the chosen flour box over the bowl and pours flour
// while the stage animation of the rising flour plays.
#pragma once

#include <memory>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/IPointerPressHandler.h"

namespace knead {

class Animator;
class DynamicFlourBoxController;
class ProgressBar;
class SceneObject;
struct SoundEmitter;

// Never finishes the stage by itself: the stage animation it advances ends in the level's
// flour-ready event, and the level then calls ForceStop and hides it.
class UI_AddingFlourJoystick : public Component, public IPointerPressHandler {
public:
    Ref<SceneObject> ui_help;
    Ref<SceneObject> ui_firstLevelHelper;
    Ref<ProgressBar> ui_flourProgress;
    Ref<Animator> stageAnimator;
    Ref<DynamicFlourBoxController> boxController;
    float speedRotation = 10;
    float maxAngleOffset = 90;
    float activateFlourFallAngleOffset = 45;
    float durationAddingFlour = 1;
    bool isTouch = false;
    float targetAngleX = 0;
    float startAngleX = 0;
    RoutineHandle backCoroutine;
    float time = 0;
    std::shared_ptr<SoundEmitter> FlourEmitter;

    void SetFlourBoxController(DynamicFlourBoxController* _dynamicFlourBoxController);
    DynamicFlourBoxController* GetFlourBoxController() const;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    // Lets go and tilts the box back on the level, so it returns to rest while this control
    // is hidden.
    void ForceStop();

    Routine Touch_Coroutine();
    Routine Back_Coroutine();

    void Reflect(Fields& f) override;
    void OnFirstFrame() override;
    void OnEnable() override;

private:
    // The box's pitch: the x of its local Euler angles, 0 to 360.
    float Pitch() const;
    void SetPitch(float pitch);
    void PlayFlourSound();
    void StopFlourSound();
};

}  // namespace knead
