// Hit testing: the topmost raycast target under the pointer, by canvas sort order and sibling
// order, skipping what is inactive, disabled or not a raycast target.
#include "UiTestScene.h"

using namespace knead;
using namespace knead::test;

namespace {

class HitTest : public UiTest {
  protected:
    void SetUp() override {
        canvas = MakeCanvas();
        // Two overlapping squares around the screen's centre (540, 960); b drawn after a.
        a = MakeImage(canvas, "a", {-50, 0}, {200, 200});
        b = MakeImage(canvas, "b", {50, 0}, {200, 200});
    }
    std::string HitAt(Vec2 p) {
        Graphic* g = Events().Raycast(p);
        return g ? g->Name() : "none";
    }
    SceneObject *canvas = nullptr, *a = nullptr, *b = nullptr;
    const Vec2 overlap{540, 960};
};

TEST_F(HitTest, LastDrawnSiblingIsOnTop) {
    EXPECT_EQ(HitAt(overlap), "b");
    EXPECT_EQ(HitAt({460, 960}), "a");  // only a
    EXPECT_EQ(HitAt({620, 960}), "b");  // only b
    EXPECT_EQ(HitAt({100, 100}), "none");
    b->GetTransform().SetSiblingIndex(0);
    EXPECT_EQ(HitAt(overlap), "a");
}

TEST_F(HitTest, ChildrenDrawOverTheirParent) {
    SceneObject* child = MakeImage(a, "child", {0, 0}, {50, 50});
    b->GetTransform().SetSiblingIndex(0);  // a (and its child) now last
    EXPECT_EQ(HitAt({490, 960}), "child");
    (void)child;
}

TEST_F(HitTest, SkipsWhatCannotBeHit) {
    struct Case {
        const char* what;
        void (*hide)(SceneObject* b);
        void (*restore)(SceneObject* b);
    };
    const Case cases[] = {
        {"raycastTarget off",
         [](SceneObject* o) { o->GetComponent<Image>()->raycastTarget = false; },
         [](SceneObject* o) { o->GetComponent<Image>()->raycastTarget = true; }},
        {"object inactive", [](SceneObject* o) { o->SetActive(false); },
         [](SceneObject* o) { o->SetActive(true); }},
        {"image disabled", [](SceneObject* o) { o->GetComponent<Image>()->SetEnabled(false); },
         [](SceneObject* o) { o->GetComponent<Image>()->SetEnabled(true); }},
        {"scaled to nothing",
         [](SceneObject* o) {
             o->GetTransform().SetLocalScale({0, 0, 1});
         },
         [](SceneObject* o) {
             o->GetTransform().SetLocalScale({1, 1, 1});
         }},
    };
    for (const Case& c : cases) {
        c.hide(b);
        EXPECT_EQ(HitAt(overlap), "a") << c.what;
        c.restore(b);
        EXPECT_EQ(HitAt(overlap), "b") << c.what << " (restored)";
    }
    // A transparent image still catches the pointer.
    b->GetComponent<Image>()->color.a = 0;
    EXPECT_EQ(HitAt(overlap), "b");
}

TEST_F(HitTest, InactiveParentHidesItsChildren) {
    SceneObject* window = MakeRect(canvas, "window", {0, 0}, {1080, 1920});
    MakeImage(window, "inWindow", {0, 0}, {100, 100});
    EXPECT_EQ(HitAt(overlap), "inWindow");
    window->SetActive(false);
    EXPECT_EQ(HitAt(overlap), "b");
}

TEST_F(HitTest, HigherCanvasSortOrderIsOnTop) {
    // Made after the first canvas but sorted below it.
    SceneObject* low = MakeCanvas("low", -1);
    MakeImage(low, "underneath", {0, 0}, {100, 100});
    EXPECT_EQ(HitAt(overlap), "b");
    low->GetComponent<Canvas>()->sortOrder = 1;
    EXPECT_EQ(HitAt(overlap), "underneath");
    low->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(HitAt(overlap), "b");
}

TEST_F(HitTest, NestedCanvasOverridingSortOrder) {
    SceneObject* popup = MakeRect(a, "popup", {50, 0}, {100, 100});
    Canvas* nested = popup->AddComponent<Canvas>();
    popup->AddComponent<Image>();
    // Without overriding it draws with its parent a, under b.
    EXPECT_EQ(HitAt(overlap), "b");
    nested->overrideSorting = true;
    nested->sortOrder = 10;
    EXPECT_EQ(HitAt(overlap), "popup");
}

}  // namespace
