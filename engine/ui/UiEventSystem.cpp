// Pointer dispatch: hit test, press and release, the drag threshold, clicks.
#include "engine/ui/UiEventSystem.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerPressHandler.h"

namespace knead {

namespace {

// The first active and enabled component implementing H on the object or above it.
template <class H>
Component* FindUpward(SceneObject* start) {
    for (Transform* t = start ? &start->GetTransform() : nullptr; t; t = t->Parent())
        for (const auto& c : t->GetSceneObject().Components())
            if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) return c.get();
    return nullptr;
}

// A target hidden or disabled since it was picked hears nothing more.
template <class H, class F>
void Send(const Ref<Component>& target, F&& call) {
    Component* c = target.Get();
    if (!c || !c->IsActiveAndEnabled()) return;
    if (H* h = dynamic_cast<H*>(c)) call(*h);
}

SceneObject* ObjectOf(Graphic* g) {
    return g ? &g->GetSceneObject() : nullptr;
}

}  // namespace

void UiEventSystem::Feed(const PointerEvent& event) {
    queue_.push_back(event);
}

void UiEventSystem::OnInput() {
    if (replayer_) replayer_->FeedDue(World::Current().Time().frameCount, *this);
    ProcessPending();
}

void UiEventSystem::ProcessPending() {
    frame_ = World::HasCurrent() ? World::Current().Time().frameCount : 0;
    if (queue_.empty()) return;
    // Handlers may feed events of their own: those wait for the next round.
    work_.clear();
    work_.swap(queue_);
    for (size_t i = 0; i < work_.size(); ++i) {
        const PointerEvent& e = work_[i];
        if (recorder_) recorder_->Record(frame_, e);
        bool superseded = e.phase == PointerPhase::Move && i + 1 < work_.size() &&
                          work_[i + 1].phase == PointerPhase::Move &&
                          work_[i + 1].pointerId == e.pointerId;
        if (!superseded) Dispatch(e);
    }
    work_.clear();
}

void UiEventSystem::OnSceneUnload() {
    // The targets go with the scene; a finger still down starts over with its next press.
    pointer_ = PointerState{};
}

void UiEventSystem::OnAppPause(bool paused) {
    if (paused && pointer_.down) Release(pointer_.position, true);
}

Graphic* UiEventSystem::Raycast(Vec2 pixels) {
    Canvas::CollectDrawOrder(World::Current(), drawOrder_);
    for (auto it = drawOrder_.rbegin(); it != drawOrder_.rend(); ++it) {
        Graphic* g = *it;
        if (g->raycastTarget && g->HitTest(pixels)) return g;
    }
    return nullptr;
}

PointerEventData& UiEventSystem::Data(Vec2 position, Vec2 delta, SceneObject* hit) {
    data_.pointerId = pointer_.id;
    data_.position = position;
    data_.delta = delta;
    data_.pressPosition = pointer_.pressPosition;
    data_.dragging = pointer_.dragging;
    data_.hitObject = hit;
    Component* press = pointer_.press.Get();
    Component* drag = pointer_.drag.Get();
    data_.pressObject = press ? &press->GetSceneObject() : nullptr;
    data_.dragObject = drag ? &drag->GetSceneObject() : nullptr;
    data_.frame = frame_;
    return data_;
}

void UiEventSystem::Dispatch(const PointerEvent& e) {
    if (pointer_.down && e.pointerId != pointer_.id) return;  // a second finger
    switch (e.phase) {
        case PointerPhase::Down:
            // A press without the release of the previous one: that one is cancelled.
            if (pointer_.down) Release(pointer_.position, true);
            Press(e);
            break;
        case PointerPhase::Move:
            Move(e);
            break;
        case PointerPhase::Up:
        case PointerPhase::Cancel:
            if (pointer_.down) Release(e.position, e.phase == PointerPhase::Cancel);
            break;
    }
    lastPosition_ = e.position;
}

void UiEventSystem::Press(const PointerEvent& e) {
    SceneObject* hit = ObjectOf(Raycast(e.position));
    pointer_ = PointerState{};
    pointer_.down = true;
    pointer_.id = e.pointerId;
    pointer_.position = e.position;
    pointer_.pressPosition = e.position;
    pointer_.clickEligible = true;
    Component* press = FindUpward<IPointerPressHandler>(hit);
    pointer_.press = press;
    pointer_.click = FindUpward<IPointerClickHandler>(hit);
    pointer_.drag = FindUpward<IDragHandler>(press ? &press->GetSceneObject() : hit);
    PointerEventData& d = Data(e.position, {}, hit);
    Send<IPointerPressHandler>(pointer_.press,
                               [&d](IPointerPressHandler& h) { h.OnPointerDown(d); });
}

void UiEventSystem::Move(const PointerEvent& e) {
    if (!pointer_.down) return;  // hovering: nothing listens
    Vec2 delta = e.position - pointer_.position;
    pointer_.position = e.position;
    if (!pointer_.dragging && pointer_.drag.Get() &&
        (e.position - pointer_.pressPosition).Length() >= kDragThreshold) {
        pointer_.dragging = true;
        // A drag taken by something other than the click target (a list under a button)
        // means the player is not clicking.
        if (pointer_.drag.Get() != pointer_.click.Get()) pointer_.clickEligible = false;
        PointerEventData& d = Data(e.position, delta, ObjectOf(Raycast(e.position)));
        Send<IDragHandler>(pointer_.drag, [&d](IDragHandler& h) { h.OnBeginDrag(d); });
    }
    if (pointer_.dragging && pointer_.down && (delta.x != 0 || delta.y != 0)) {
        PointerEventData& d = Data(e.position, delta, ObjectOf(Raycast(e.position)));
        Send<IDragHandler>(pointer_.drag, [&d](IDragHandler& h) { h.OnDrag(d); });
    }
}

void UiEventSystem::Release(Vec2 position, bool cancel) {
    Vec2 delta = position - pointer_.position;
    pointer_.position = position;
    SceneObject* hit = ObjectOf(Raycast(position));
    PointerEventData& d = Data(position, delta, hit);
    // Released before the handlers run, so whatever they do sees no press under way.
    PointerState p = pointer_;
    pointer_ = PointerState{};
    Send<IPointerPressHandler>(p.press, [&d](IPointerPressHandler& h) { h.OnPointerUp(d); });
    if (!cancel && p.clickEligible && p.click.Get() &&
        FindUpward<IPointerClickHandler>(hit) == p.click.Get())
        Send<IPointerClickHandler>(p.click, [&d](IPointerClickHandler& h) { h.OnPointerClick(d); });
    if (p.dragging) Send<IDragHandler>(p.drag, [&d](IDragHandler& h) { h.OnEndDrag(d); });
}

}  // namespace knead
