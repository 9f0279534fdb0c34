// Buttons: listeners added and removed at run time, the interactable flag, designer-set calls,
// state tints.
#include "UiTestScene.h"
#include "engine/scene/JsonRecord.h"
#include "engine/ui/Button.h"

using namespace knead;
using namespace knead::test;

namespace {

using Log = std::vector<std::string>;

// Fixture with one 300 by 140 button in the middle of the canvas. The tests read outcomes from the
// shared log, where listeners and probes append entries in the order they ran, so an empty log
// means that nothing was called.
class ButtonTest : public UiTest {
  protected:
    void SetUp() override {
        canvas = MakeCanvas();
        SceneObject* o = MakeImage(canvas, "start", {0, 0}, {300, 140});
        button = o->AddComponent<Button>();
    }
    // The default point is the centre of the 1080 by 1920 reference screen, which the button
    // covers. Press and release share the point, so the release is over the pressed target and
    // counts as a click.
    void Tap(Vec2 p = {540, 960}) {
        Send(PointerPhase::Down, p);
        Send(PointerPhase::Up, p);
    }
    SceneObject* canvas = nullptr;
    Button* button = nullptr;
};

TEST_F(ButtonTest, ListenersAddedAndRemovedAtRunTime) {
    UiEvent::ListenerId first = button->AddListener([this] { log.push_back("first"); });
    button->AddListener([this] { log.push_back("second"); });
    Tap();
    EXPECT_EQ(log, (Log{"first", "second"}));

    log.clear();
    // Removal goes by the id that AddListener returned. A second removal with the same id finds
    // nothing and reports false.
    EXPECT_TRUE(button->RemoveListener(first));
    EXPECT_FALSE(button->RemoveListener(first));  // already gone
    Tap();
    EXPECT_EQ(log, (Log{"second"}));

    log.clear();
    button->RemoveAllListeners();
    button->AddListener([this] { log.push_back("third"); });
    Tap();
    EXPECT_EQ(log, (Log{"third"}));
    EXPECT_EQ(button->onClick.ListenerCount(), 1);
}

TEST_F(ButtonTest, ListenerRebindingTheButtonDuringAClick) {
    // A window re-binds its button from inside the click: the new listener waits for the next
    // click, and a removed listener that has not run yet does not run.
    UiEvent::ListenerId later = 0;
    // The id is captured by reference because it is known only once the next listener has been
    // added; a copy taken here would stay 0 and remove nothing.
    button->AddListener([this, &later] {
        log.push_back("rebind");
        button->RemoveListener(later);
        button->AddListener([this] { log.push_back("added"); });
    });
    later = button->AddListener([this] { log.push_back("removed"); });
    Tap();
    EXPECT_EQ(log, (Log{"rebind"}));
    log.clear();
    Tap();
    // The second tap runs the "added" listener from the first tap. It also adds another one, which
    // again has to wait, so "added" appears once and not twice.
    EXPECT_EQ(log, (Log{"rebind", "added"}));
}

TEST_F(ButtonTest, NotInteractableBlocksClicksAndWhatIsBehind) {
    SceneObject* behind = MakeImage(canvas, "behind", {0, 0}, {1000, 1000});
    // Sibling index 0 draws the large image before the button, so it lies underneath while still
    // covering the tapped point.
    behind->GetTransform().SetSiblingIndex(0);
    AddProbe<PressProbe>(behind);
    button->AddListener([this] { log.push_back("click"); });
    button->interactable = false;
    Tap();
    // Two things are proved at once: the listener did not run, and the probe behind logged no
    // press, so the blocked button still takes the pointer.
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(button->Click());
    button->interactable = true;
    Tap();
    EXPECT_EQ(log, (Log{"click"}));
}

// The first tap meets a disabled button component on an active object, the second an enabled
// component on an inactive object. The log is checked once, after both taps.
TEST_F(ButtonTest, InactiveOrDisabledButtonDoesNotClick) {
    button->AddListener([this] { log.push_back("click"); });
    button->SetEnabled(false);
    Tap();
    button->SetEnabled(true);
    button->GetSceneObject().SetActive(false);
    Tap();
    EXPECT_TRUE(log.empty());
}

TEST_F(ButtonTest, ClickOnALabelInsideTheButton) {
    // The label is a child drawn over the button's centre, so it is what the pointer hits. It has
    // no handler of its own, and the click has to travel up to the button.
    SceneObject* label = MakeImage(&button->GetSceneObject(), "label", {0, 0}, {100, 50});
    (void)label;
    button->AddListener([this] { log.push_back("click"); });
    Tap();
    EXPECT_EQ(log, (Log{"click"}));
}

// Reflect registers the handler under a string name, which is how the designer-set calls below
// find it. The counter shows how many of them arrived.
class Window : public Component {
  public:
    int starts = 0;
    void Reflect(Fields& f) override {
        f.Event("OnClickStart", [this] { ++starts; });
    }
};

// The expected count is 1 for the window reference, 1 for the transform reference, which is passed
// on to the window on the same object, and 0 for the unknown name, which is ignored.
TEST_F(ButtonTest, DesignerSetCallsStayWhenRunTimeListenersAreRemoved) {
    SceneObject* w = world.CreateObject("window");
    Window* window = w->AddComponent<Window>();
    // By component, and by object (dispatched to its components in order).
    button->onClick.persistentCalls.push_back({Ref<Component>(window), "OnClickStart"});
    button->onClick.persistentCalls.push_back({Ref<Component>(&w->GetTransform()), "OnClickStart"});
    button->onClick.persistentCalls.push_back({Ref<Component>(window), "NoSuchHandler"});
    button->AddListener([this] { log.push_back("run-time"); });
    button->RemoveAllListeners();
    Tap();
    EXPECT_EQ(window->starts, 2);
    EXPECT_TRUE(log.empty());
}

TEST_F(ButtonTest, PressedAndDisabledTints) {
    Graphic* g = button->GetComponent<Graphic>();
    // The button was given no target in SetUp, so it has to have picked the graphic on its own
    // object. The tint checks below all read that graphic, hence the assert.
    ASSERT_EQ(button->targetGraphic.Get(), g);
    Frame();
    EXPECT_EQ(g->tint, button->normalColor);
    Send(PointerPhase::Down, {540, 960});
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(g->tint, button->pressedColor);
    Send(PointerPhase::Up, {540, 960});
    EXPECT_EQ(g->tint, button->normalColor);
    button->interactable = false;
    // The flag is a plain field, so the test runs a frame after changing it before it reads the
    // tint.
    Frame();
    EXPECT_EQ(g->tint, button->disabledColor);
    EXPECT_EQ(g->color, Color::White());  // the game's own colour is untouched
}

}  // namespace
