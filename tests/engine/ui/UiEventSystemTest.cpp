// Pointer dispatch: presses to the first press handler upward, releases to the pressed one,
// drags only past 10 pixels, clicks only on a release over the pressed target.
#include "UiTestScene.h"
#include "engine/ui/Button.h"

using namespace knead;
using namespace knead::test;

namespace {

using Log = std::vector<std::string>;

// Fixture with an empty canvas. Each test adds its own images and probes; the probes log object
// name, event and position, so the comparisons check receiver, order and coordinates together.
class EventTest : public UiTest {
  protected:
    void SetUp() override { canvas = MakeCanvas(); }
    SceneObject* canvas = nullptr;
};

TEST_F(EventTest, PressGoesToFirstHandlerUpwardAndReleaseToTheSameOne) {
    // A stage control: a full-screen surface whose handler sits on the parent of the image.
    SceneObject* control = MakeRect(canvas, "control", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    // The probe sits on the parent, which has no image. The press hits the child image and finds
    // its handler by searching upward.
    AddProbe<PressProbe>(control);
    MakeImage(control, "surface", {0, 0}, {400, 400});
    SceneObject* other = MakeImage(canvas, "other", {0, 600}, {200, 200});
    AddProbe<PressProbe>(other);

    Send(PointerPhase::Down, {540, 960});
    // The release reports where the pointer is now, but goes to the handler that took the press;
    // "other" hears nothing although it has a handler too.
    Send(PointerPhase::Up, {540, 1560});  // released over "other"
    EXPECT_EQ(log, (Log{"control.down@(540,960)", "control.up@(540,1560)"}));
}

// The target spans 490 to 590 across, so the press at (10, 10) misses it. A later release over the
// target must not reach it without a press.
TEST_F(EventTest, PressOverNothingReachesNoOne) {
    SceneObject* target = MakeImage(canvas, "target", {0, 0}, {100, 100});
    AddProbe<PressProbe>(target);
    Send(PointerPhase::Down, {10, 10});
    Send(PointerPhase::Up, {540, 960});
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(Events().IsPressed());
}

// The distance is measured from the press point, and exactly 10 px is enough to start a drag.
TEST_F(EventTest, DragStartsOnlyOncePastTenPixels) {
    SceneObject* joystick = MakeImage(canvas, "joy", {0, 0}, {800, 800});
    AddProbe<DragProbe>(joystick);
    const Vec2 p0{540, 960};
    Send(PointerPhase::Down, p0);
    Send(PointerPhase::Move, {546, 967});  // 9.2 px away
    Send(PointerPhase::Move, {540, 969});  // 9 px
    EXPECT_EQ(log, (Log{"joy.down@(540,960)"}));
    EXPECT_FALSE(Events().IsDragging());
    Send(PointerPhase::Move, {540, 970});  // 10 px: the drag begins and this move is its first
    Send(PointerPhase::Move, {550, 970});
    Send(PointerPhase::Move, {550, 970});  // no motion: no drag event
    Send(PointerPhase::Up, {551, 971});
    // The first drag delta is (0,1), counted from the previous move at 969 and not from the press.
    // The last pixel of motion comes with the release and makes no drag event, and the release is
    // sent before the drag end.
    EXPECT_EQ(log, (Log{"joy.down@(540,960)", "joy.begin@(540,970)", "joy.drag@(540,970)d(0,1)",
                        "joy.drag@(550,970)d(10,0)", "joy.up@(551,971)", "joy.end@(551,971)"}));
}

// Press and drag handlers are searched for separately. The item takes the press, so the list logs
// no press of its own, yet the list gets the drag because the item has no drag handler.
TEST_F(EventTest, DragGoesToFirstDragHandlerUpwardFromThePressTarget) {
    SceneObject* list = MakeRect(canvas, "list", {0, 0}, {600, 600});
    AddProbe<DragProbe>(list);
    SceneObject* item = MakeImage(list, "item", {0, 0}, {200, 200});
    AddProbe<PressProbe>(item);
    Send(PointerPhase::Down, {540, 960});
    Send(PointerPhase::Move, {540, 1000});
    Send(PointerPhase::Up, {540, 1000});
    EXPECT_EQ(log,
              (Log{"item.down@(540,960)", "list.begin@(540,1000)", "list.drag@(540,1000)d(0,40)",
                   "item.up@(540,1000)", "list.end@(540,1000)"}));
}

TEST_F(EventTest, MovesWithinOneFrameMakeOneDrag) {
    SceneObject* joystick = MakeImage(canvas, "joy", {0, 0}, {800, 800});
    AddProbe<DragProbe>(joystick);
    Send(PointerPhase::Down, {540, 960});
    // Feed only queues the move, and the three are dispatched together by Frame. The single drag
    // carries the last position and the whole motion: 600 - 540 = 60.
    Events().Feed(0, {560, 960}, PointerPhase::Move);
    Events().Feed(0, {580, 960}, PointerPhase::Move);
    Events().Feed(0, {600, 960}, PointerPhase::Move);
    Frame();
    EXPECT_EQ(log, (Log{"joy.down@(540,960)", "joy.begin@(600,960)", "joy.drag@(600,960)d(60,0)"}));
}

TEST_F(EventTest, ClickOnlyOnReleaseOverThePressedTarget) {
    SceneObject* a = MakeImage(canvas, "A", {-300, 0}, {200, 200});
    SceneObject* b = MakeImage(canvas, "B", {300, 0}, {200, 200});
    AddProbe<ClickProbe>(a);
    AddProbe<ClickProbe>(b);
    const Vec2 onA{240, 960}, onB{840, 960}, nowhere{540, 200};
    struct Case {
        const char* what;
        // Needs at least two points, because the first and last are used as press and release.
        std::vector<Vec2> path;  // down at the first point, moves, up at the last
        Log expected;
    };
    const Case cases[] = {
        {"press and release on A", {onA, onA}, {"A.click@(240,960)"}},
        {"press on A, release on B", {onA, onB}, {}},
        {"press on B, release on A", {onB, onA}, {}},
        {"press on A, release over nothing", {onA, nowhere}, {}},
        {"press on A, wander off and back", {onA, onB, nowhere, onA}, {"A.click@(240,960)"}},
        {"press over nothing, release on A", {nowhere, onA}, {}},
    };
    for (const Case& c : cases) {
        // The cases share one log and one scene, so the entries of the case before have to go
        // first.
        log.clear();
        Send(PointerPhase::Down, c.path.front());
        // Sends only the points between the first and the last; a path of two points sends no
        // move. Writing i + 1 on the left avoids subtracting from an unsigned size.
        for (size_t i = 1; i + 1 < c.path.size(); ++i) Send(PointerPhase::Move, c.path[i]);
        Send(PointerPhase::Up, c.path.back());
        EXPECT_EQ(log, c.expected) << c.what;
    }
}

// The pointer is still over A when the cancel comes, so a normal release here would be over the
// pressed target. The press and drag handlers are still told of the end, which lets them reset
// their state.
TEST_F(EventTest, CancelEndsThePressWithoutAClick) {
    SceneObject* a = MakeImage(canvas, "A", {0, 0}, {400, 400});
    AddProbe<ClickProbe>(a);
    AddProbe<DragProbe>(a);
    Send(PointerPhase::Down, {540, 960});
    Send(PointerPhase::Move, {560, 960});
    Send(PointerPhase::Cancel, {560, 960});
    EXPECT_EQ(log, (Log{"A.down@(540,960)", "A.begin@(560,960)", "A.drag@(560,960)d(20,0)",
                        "A.up@(560,960)", "A.end@(560,960)"}));
}

TEST_F(EventTest, AppPauseCancelsThePress) {
    SceneObject* a = MakeImage(canvas, "A", {0, 0}, {400, 400});
    AddProbe<ClickProbe>(a);
    AddProbe<PressProbe>(a);
    Send(PointerPhase::Down, {540, 960});
    // Pausing sends the release at once, at the last known position. The real release after
    // resuming finds no press and adds nothing to the log.
    world.SetAppPaused(true);
    world.SetAppPaused(false);
    Send(PointerPhase::Up, {540, 960});  // the press is over: no click, no second release
    EXPECT_EQ(log, (Log{"A.down@(540,960)", "A.up@(540,960)"}));
}

TEST_F(EventTest, HiddenTargetHearsNoRelease) {
    // The level hides a stage control while the finger is still down.
    SceneObject* control = MakeImage(canvas, "control", {0, 0}, {400, 400});
    AddProbe<DragProbe>(control);
    Send(PointerPhase::Down, {540, 960});
    Send(PointerPhase::Move, {540, 1000});
    // From here the control gets neither drag, release nor drag end, so a handler cannot count on
    // OnPointerUp to clean up after being hidden.
    control->SetActive(false);
    Send(PointerPhase::Move, {540, 1100});
    Send(PointerPhase::Up, {540, 1100});
    EXPECT_EQ(log, (Log{"control.down@(540,960)", "control.begin@(540,1000)",
                        "control.drag@(540,1000)d(0,40)"}));
    // The event system drops its own press state all the same, so a new press can start.
    EXPECT_FALSE(Events().IsPressed());
}

TEST_F(EventTest, DisabledHandlerIsSkippedInTheSearchUpward) {
    SceneObject* parent = MakeRect(canvas, "parent", {0, 0}, {400, 400});
    AddProbe<PressProbe>(parent);
    SceneObject* child = MakeImage(parent, "child", {0, 0}, {100, 100});
    // Only the probe is disabled. The child's image is still what the pointer hits, and the search
    // passes over the probe to the parent.
    AddProbe<PressProbe>(child)->SetEnabled(false);
    Send(PointerPhase::Down, {540, 960});
    Send(PointerPhase::Up, {540, 960});
    EXPECT_EQ(log, (Log{"parent.down@(540,960)", "parent.up@(540,960)"}));
}

TEST_F(EventTest, SecondPointerIsIgnoredWhileOneIsDown) {
    SceneObject* a = MakeImage(canvas, "A", {0, 0}, {400, 400});
    AddProbe<PressProbe>(a);
    Send(PointerPhase::Down, {540, 960}, 0);
    // The second pointer's press is dropped and not kept for later: it gets no entry when pointer
    // 0 lifts and has to press again.
    Send(PointerPhase::Down, {600, 960}, 1);
    Send(PointerPhase::Up, {600, 960}, 1);
    EXPECT_EQ(Events().ActivePointerId(), 0);
    Send(PointerPhase::Up, {540, 960}, 0);
    Send(PointerPhase::Down, {500, 960}, 1);  // now pointer 1 may press
    EXPECT_EQ(log, (Log{"A.down@(540,960)", "A.up@(540,960)", "A.down@(500,960)"}));
    EXPECT_EQ(Events().ActivePointerId(), 1);
}

TEST_F(EventTest, EventDataCarriesPressPositionAndTargets) {
    // Keeps a copy of the latest event data, because the handlers receive it by reference. Only
    // the press and the drag are stored, so a begin or a release does not overwrite them.
    struct Capture : public Component, public IPointerPressHandler, public IDragHandler {
        PointerEventData last;
        void OnPointerDown(PointerEventData& e) override { last = e; }
        void OnDrag(PointerEventData& e) override { last = e; }
    };
    SceneObject* a = MakeImage(canvas, "A", {0, 0}, {400, 400});
    auto* cap = a->AddComponent<Capture>();
    Send(PointerPhase::Down, {540, 960}, 3);
    EXPECT_EQ(cap->last.pointerId, 3);
    EXPECT_EQ(cap->last.hitObject.Get(), a);
    EXPECT_EQ(cap->last.frame, world.Time().frameCount);
    // This one move is about 72 px long, so it both starts the drag and delivers the first drag
    // event. The delta is 500 - 540 = -40 and 900 - 960 = -60, while the press position stays
    // where it was.
    Send(PointerPhase::Move, {500, 900}, 3);
    EXPECT_TRUE(cap->last.dragging);
    EXPECT_EQ(cap->last.pressPosition, (Vec2{540, 960}));
    EXPECT_EQ(cap->last.delta, (Vec2{-40, -60}));
    EXPECT_EQ(cap->last.pressObject.Get(), a);
    EXPECT_EQ(cap->last.dragObject.Get(), a);
}

}  // namespace
