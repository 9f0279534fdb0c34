// The pointer event system: hit tests the topmost raycast target and sends presses, releases,
// drags and clicks to the handlers that components implement.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/EngineSystem.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/PointerTaps.h"

namespace knead {

class Graphic;

// Events are queued by Feed and dispatched in the input step of the next frame, in the order
// fed; consecutive moves of one pointer within a frame count as one move (to the last
// position), so a drag handler hears at most one drag per frame of motion whatever the
// device's event rate. One pointer is followed at a time: while one is down, the others'
// events are ignored.
class UiEventSystem : public EngineSystem {
  public:
    // Distance in pixels from the press position at which a drag begins.
    static constexpr float kDragThreshold = 10.0f;

    void OnInput() override;
    void OnSceneUnload() override;
    // Pausing the app cancels a press under way: no click, the drag ends.
    void OnAppPause(bool paused) override;

    void Feed(const PointerEvent& event);
    void Feed(int pointerId, Vec2 position, PointerPhase phase) {
        Feed(PointerEvent{pointerId, position, phase});
    }
    // Dispatches the queued events now (the input step does this).
    void ProcessPending();
    size_t PendingCount() const { return queue_.size(); }

    // The topmost enabled raycast target under a screen point, or null.
    Graphic* Raycast(Vec2 pixels);
    bool IsPointerOverUi(Vec2 pixels) { return Raycast(pixels) != nullptr; }

    bool IsPressed() const { return pointer_.down; }
    // Id of the pointer that is down, or -1.
    int ActivePointerId() const { return pointer_.down ? pointer_.id : -1; }
    // Last position of any dispatched event.
    Vec2 PointerPosition() const { return lastPosition_; }
    // The components that got the current press and drag (empty when none).
    Component* PressTarget() const { return pointer_.press.Get(); }
    Component* DragTarget() const { return pointer_.dragging ? pointer_.drag.Get() : nullptr; }
    bool IsDragging() const { return pointer_.dragging; }

    // Every dispatched event is written to the recorder with its frame number; the replayer
    // feeds its events at their frame numbers before each input step. Either may be null.
    void SetRecorder(std::shared_ptr<PointerEventSink> recorder) { recorder_ = std::move(recorder); }
    void SetReplayer(std::shared_ptr<PointerEventSource> replayer) { replayer_ = std::move(replayer); }
    PointerEventSink* Recorder() const { return recorder_.get(); }
    PointerEventSource* Replayer() const { return replayer_.get(); }

  private:
    struct PointerState {
        bool down = false;
        int id = 0;
        Vec2 position;
        Vec2 pressPosition;
        bool dragging = false;
        bool clickEligible = false;
        Ref<Component> press, click, drag;
    };

    void Dispatch(const PointerEvent& e);
    void Press(const PointerEvent& e);
    void Move(const PointerEvent& e);
    void Release(Vec2 position, bool cancel);
    PointerEventData& Data(Vec2 position, Vec2 delta, SceneObject* hit);

    std::vector<PointerEvent> queue_, work_;
    std::vector<Graphic*> drawOrder_;
    PointerState pointer_;
    PointerEventData data_;
    Vec2 lastPosition_;
    int64_t frame_ = 0;
    std::shared_ptr<PointerEventSink> recorder_;
    std::shared_ptr<PointerEventSource> replayer_;
};

}  // namespace knead
