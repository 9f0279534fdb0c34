// The baking control of stage 5: hold to sweep the timing indicator, lift to stop it once; then
// two seconds of baking with fire, steam, sound and a steady vibration.
#pragma once
#include <memory>
#include <vector>
#include "engine/assets/Texture.h"
#include "engine/render/ParticleEffect.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/IPointerPressHandler.h"
#include "engine/ui/ProgressBar.h"
#include "game/controls/StageControlSupport.h"
#include "game/services/SoundEmitter.h"

namespace knead {

class UI_BakingJoystick : public Component, public IPointerPressHandler {
public:
    // The timing indicator, 0 to 1.
    Ref<ProgressBar> controlSlider;
    // The green zone, closed at both ends.
    float minGreenZone = 0.7f;
    float maxGreenZone = 0.8f;
    std::shared_ptr<Texture> rawBread;
    std::shared_ptr<Texture> normalBread;
    std::shared_ptr<Texture> burnBread;
    Ref<SceneObject> ui_help;
    Ref<SceneObject> ui_firstLevelHelper;
    Ref<ProgressBar> ui_bakingProgress;
    Ref<SceneObject> stoveFire;
    std::vector<Ref<ParticleEffect>> steamPS;
    std::vector<Ref<ParticleEffect>> stoveFirePS;
    float percent = 0.0f;
    RoutineHandle bakingCoroutine;
    bool isReady = false;
    // The one attempt has been used.
    bool isClick = false;
    bool resultRight = true;
    RoutineHandle vibrationCoroutine;
    // Runs on the level, so hiding this control does not stop it by itself.
    RoutineHandle controlSliderCoroutine;
    std::shared_ptr<SoundEmitter> StoveFireEmitter;

    bool ResultRight() const { return resultRight; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

    Routine ControlSlider_Coroutine();
    Routine TouchBaking_Coroutine();
    Routine Vibration_Coroutine();

    void Reflect(Fields& f) override;
    void OnFirstFrame() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    stagecontrols::PressGate gate_;
};

}  // namespace knead
