// The modeling control of stage 4: drags over the dough knead it toward the ordered shape.
#pragma once
#include <cstdint>
#include "engine/base/Math.h"
#include "engine/render/Camera.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/ProgressBar.h"
#include "game/controls/StageControlSupport.h"

namespace knead {

class UI_ModelingJoystick : public Component, public IDragHandler {
public:
    Ref<SceneObject> ui_help;
    Ref<SceneObject> ui_firstLevelHelper;
    Ref<ProgressBar> ui_modelingProgress;
    // The layers the pointer ray can hit; the modeling dough is expected on them.
    uint32_t raycastTarget = 0xFFFFFFFFu;
    float maxRaycastDistance = 200.0f;
    Ref<Camera> camera;
    // The hit point when the current drag began; (0, 0, 0) until a drag start hits.
    Vec3 old_point{};
    RoutineHandle soundsCoroutine;
    // Drag steps a second of a drag: a slow frame's drag event makes as many steps, along the
    // way the finger went, as the frames of a 60 fps screen would in that time, so a stroke
    // kneads alike at any frame rate.
    static constexpr float kDragStepsPerSecond = 60.0f;

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

    Routine PlaybackSounds_Coroutine();

    void Reflect(Fields& f) override;
    void OnFirstFrame() override;
    void OnEnable() override;

private:
    bool CastPointer(Vec2 screenPosition, Vec3& hitPoint) const;
    // One drag step at this screen position: the ray, the dough, the bar.
    void DragStep(Vec2 screenPosition);
    stagecontrols::PressGate gate_;
    // Where the last drag step was made, and the steps this drag has earned but not made.
    Vec2 lastStepPosition_;
    float stepCredit_ = 0.0f;
};

}  // namespace knead
