// The mixing control: pressing lowers the running hand mixer into the bowl, dragging steers it
// and fills the mixing bar, colours first and then the dough the level reports.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IPointerPressHandler.h"

namespace knead {

class Mixer;
class ParticleEffect;
class ProgressBar;
class SceneObject;
class Transform;
class WaterMeshController;
struct SoundEmitter;

class UI_MixingJoystick : public Component, public IPointerPressHandler, public IDragHandler {
public:
    Ref<SceneObject> ui_help;
    Ref<SceneObject> ui_firstLevelHelper;
    Ref<ProgressBar> ui_mixingProgress;
    Ref<SceneObject> mixer;
    Ref<Mixer> mixerController;
    std::vector<Ref<ParticleEffect>> effectsGO;
    std::vector<Ref<SceneObject>> activateGO;
    Ref<Transform> center;
    float radius = 3;
    float sensetivity = 1;
    Vec3 startMixerPosition;
    RoutineHandle mixerDownCoroutine;
    RoutineHandle mixerUpCoroutine;
    Vec2 old_mouse_pos;
    Vec2 center2D;
    bool stopMixingStage = false;
    RoutineHandle mixingCoroutine;
    float mixingColorsProgress = 0;
    float mixingDoughProgress = 0;
    RoutineHandle vibrationCoroutine;
    bool isDrag = false;
    bool isTouch = false;
    Ref<WaterMeshController> waterClone;
    std::shared_ptr<SoundEmitter> MixerEmitter;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

    // Ends the stage: input is ignored from now on, the control hides and the mixer travels
    // back on the level, after which `action` runs.
    void StopMixingStage(std::function<void()> action);

    Routine MixerDown_Coroutine();
    Routine MixerUp_Coroutine();
    Routine MixerReturn_Coroutine(std::function<void()> callback);
    Routine Touch_Coroutine();
    Routine MixingColors_Coroutine();
    Routine Vibration_Coroutine();

    void Reflect(Fields& f) override;
    void OnFirstFrame() override;
    void OnEnable() override;

private:
    void PlayEffects(bool play);
    void ShowActivated(bool shown);
    Vec3 MixerPosition() const;
};

}  // namespace knead
