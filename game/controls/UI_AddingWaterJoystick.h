// The water pouring control: holding it tips the jug over the bowl and raises the water while
// the stage animation of the rising water plays.
#pragma once

#include <memory>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/IPointerPressHandler.h"

namespace knead {

class Animator;
class MaterialAnimator;
class ProgressBar;
class SceneObject;
struct SoundEmitter;

// The pouring routine runs on the level, so hiding this control at the end of the stage lets
// the water blend drain and the sound stop on their own.
class UI_AddingWaterJoystick : public Component, public IPointerPressHandler {
public:
    Ref<SceneObject> ui_help;
    Ref<SceneObject> ui_firstLevelHelper;
    Ref<ProgressBar> ui_waterProgress;
    Ref<Animator> jugAnimator;
    Ref<MaterialAnimator> materialAnimator;
    Ref<Animator> waterBSAnimator;
    Ref<Animator> stageAnimator;
    // The stream from the jug's spout, shown while the water runs.
    Ref<SceneObject> waterStream;
    float speedRiseBlendParameter = 4;
    float durationAddingWater = 1;
    bool isTouch = false;
    float full_time = 0;
    std::shared_ptr<SoundEmitter> WaterEmitter;

    // Offers the pour once the jug is over the bowl: the jug waits at the start of its clip.
    void StartPour();
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void ForceStop();

    Routine Touch_Coroutine();

    void Reflect(Fields& f) override;
    void OnFirstFrame() override;
    void OnEnable() override;

private:
    void SetJugSpeed(float multiplier);
    float WaterBlend() const;
    void SetWaterBlend(float value);
};

}  // namespace knead
