// Canvas scaling to the screen width and rect transform layout: anchors, pivots, nesting,
// transforms moved by game code, scaled parents.
#include "UiTestScene.h"

using namespace knead;
using namespace knead::test;

namespace {

void ExpectRect(const UiRect& r, float x, float y, float w, float h, const std::string& what) {
    EXPECT_NEAR(r.x, x, 1e-3f) << what;
    EXPECT_NEAR(r.y, y, 1e-3f) << what;
    EXPECT_NEAR(r.width, w, 1e-3f) << what;
    EXPECT_NEAR(r.height, h, 1e-3f) << what;
}

struct ScreenCase {
    int width, height;
    float scale;         // pixels per reference unit
    float canvasHeight;  // reference units
};

class CanvasScaling : public UiTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(CanvasScaling, ReferenceUnitsMapToPixelsByScreenWidth) {
    const ScreenCase c = GetParam();
    Screen::SetSize(c.width, c.height);
    SceneObject* canvasObject = MakeCanvas();
    Canvas* canvas = canvasObject->GetComponent<Canvas>();
    EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4f);
    EXPECT_NEAR(canvas->Size().x, 1080.0f, 1e-2f);
    EXPECT_NEAR(canvas->Size().y, c.canvasHeight, 1e-2f);

    const float W = static_cast<float>(c.width), H = static_cast<float>(c.height), s = c.scale;
    auto* centred =
        MakeRect(canvasObject, "centred", {100, 50}, {200, 100})->GetComponent<RectTransform>();
    ExpectRect(centred->ScreenRect(), W / 2 + (100 - 100) * s, H / 2 + (50 - 50) * s, 200 * s,
               100 * s, "centred");

    // A coin counter pinned 20 units in from the top-right corner.
    auto* corner = MakeRect(canvasObject, "corner", {-20, -20}, {140, 140}, {1, 1}, {1, 1}, {1, 1})
                       ->GetComponent<RectTransform>();
    ExpectRect(corner->ScreenRect(), W - 160 * s, H - 160 * s, 140 * s, 140 * s, "corner");

    auto* full = MakeRect(canvasObject, "full", {0, 0}, {0, 0}, {0, 0}, {1, 1})
                     ->GetComponent<RectTransform>();
    ExpectRect(full->ScreenRect(), 0, 0, W, H, "stretched");

    EXPECT_NEAR(canvas->CanvasToScreen({1080, 0}).x, W, 1e-2f);
    EXPECT_NEAR(canvas->ScreenToCanvas({W, H}).y, c.canvasHeight, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasScaling,
                         ::testing::Values(ScreenCase{1080, 1920, 1.0f, 1920},  // reference
                                           ScreenCase{540, 960, 0.5f, 1920},    // half size
                                           ScreenCase{1440, 2560, 4.0f / 3.0f, 1920},
                                           ScreenCase{1080, 2400, 1.0f, 2400}));  // taller phone

// A canvas that fits its reference inside the screen scales by the width on screens as tall as
// the reference or taller, and by the height on wider ones, where it gains width instead.
struct FitCase {
    int width, height;
    float scale;
    Vec2 canvas;  // reference units
};

class CanvasFitInside : public UiTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(CanvasFitInside, ScalesByTheSideThatBinds) {
    const FitCase c = GetParam();
    Screen::SetSize(c.width, c.height);
    SceneObject* canvasObject = MakeCanvas();
    Canvas* canvas = canvasObject->GetComponent<Canvas>();
    canvas->fitInside = true;
    EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4f);
    EXPECT_NEAR(canvas->Size().x, c.canvas.x, 1e-2f);
    EXPECT_NEAR(canvas->Size().y, c.canvas.y, 1e-2f);
    // A bar pinned 430 units below the top keeps that place in reference units on every shape.
    auto* bar = MakeRect(canvasObject, "bar", {0, -430}, {760, 76}, {0.5f, 1}, {0.5f, 1}, {0.5f, 1})
                    ->GetComponent<RectTransform>();
    const float H = static_cast<float>(c.height), W = static_cast<float>(c.width);
    ExpectRect(bar->ScreenRect(), W / 2 - 380 * c.scale, H - 506 * c.scale, 760 * c.scale, 76 * c.scale, "bar");
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasFitInside,
                         ::testing::Values(FitCase{1080, 1920, 1.0f, {1080, 1920}},        // reference
                                           FitCase{1080, 2400, 1.0f, {1080, 2400}},        // taller phone
                                           FitCase{1536, 2048, 2048.0f / 1920, {1440, 1920}},  // 4:3 tablet
                                           FitCase{1920, 1080, 0.5625f, {3413.33f, 1920}}));  // on its side

TEST_F(UiTest, CanvasFollowsScreenChanges) {
    SceneObject* canvasObject = MakeCanvas();
    auto* rt = MakeRect(canvasObject, "r", {100, 0}, {100, 100})->GetComponent<RectTransform>();
    ExpectRect(rt->ScreenRect(), 590, 910, 100, 100, "reference screen");
    Screen::SetSize(540, 960);
    ExpectRect(rt->ScreenRect(), 295, 455, 50, 50, "half screen");
    EXPECT_NEAR(rt->AnchoredPosition().x, 100.0f, 1e-4f);
}

TEST_F(UiTest, NestedRectsStretchInsideTheirParent) {
    Screen::SetSize(540, 960);
    SceneObject* canvasObject = MakeCanvas();
    // A panel stretched over the canvas with 50 units of margin left and right, 100 top and bottom.
    SceneObject* panel = MakeRect(canvasObject, "panel", {0, 0}, {-100, -200}, {0, 0}, {1, 1});
    // A child pinned by its bottom-left corner 10, 20 units from the panel's bottom-left.
    SceneObject* child = MakeRect(panel, "child", {10, 20}, {100, 50}, {0, 0}, {0, 0}, {0, 0});
    ExpectRect(panel->GetComponent<RectTransform>()->ScreenRect(), 25, 50, 490, 860, "panel");
    ExpectRect(child->GetComponent<RectTransform>()->ScreenRect(), 30, 60, 50, 25, "child");
    EXPECT_NEAR(panel->GetComponent<RectTransform>()->Size().x, 980.0f, 1e-3f);
}

TEST_F(UiTest, MovingTheTransformMovesTheRect) {
    SceneObject* canvasObject = MakeCanvas();
    SceneObject* card = MakeRect(canvasObject, "card", {0, 0}, {200, 100});
    auto* rt = card->GetComponent<RectTransform>();
    // Game code glides a card by its world position, which is in pixels.
    card->GetTransform().SetPosition({600, 1000, 0});
    EXPECT_NEAR(rt->AnchoredPosition().x, 60.0f, 1e-3f);
    EXPECT_NEAR(rt->AnchoredPosition().y, 40.0f, 1e-3f);
    ExpectRect(rt->ScreenRect(), 500, 950, 200, 100, "moved");
    // The moved position is kept as the anchored position when the screen changes.
    Screen::SetSize(540, 960);
    ExpectRect(rt->ScreenRect(), 250, 475, 100, 50, "moved, half screen");
    // And setting the anchored position moves the transform.
    rt->SetAnchoredPosition({-100, 0});
    EXPECT_NEAR(card->GetTransform().Position().x, 270.0f - 50.0f, 1e-3f);
}

TEST_F(UiTest, ScaledParentScalesChildrenAboutItsPivot) {
    SceneObject* canvasObject = MakeCanvas();
    SceneObject* window = MakeRect(canvasObject, "window", {0, 0}, {400, 400});
    SceneObject* button = MakeRect(window, "button", {100, 0}, {100, 100});
    window->GetTransform().SetLocalScale({0.5f, 0.5f, 1});  // popping in
    ExpectRect(window->GetComponent<RectTransform>()->ScreenRect(), 440, 860, 200, 200, "window");
    ExpectRect(button->GetComponent<RectTransform>()->ScreenRect(), 565, 935, 50, 50, "button");
}

TEST_F(UiTest, RectTransformSurvivesCloning) {
    SceneObject* canvasObject = MakeCanvas();
    SceneObject* card = MakeRect(canvasObject, "card", {0, 0}, {200, 100}, {0, 0}, {0, 0}, {0, 0});
    card->GetTransform().SetPosition({300, 400, 0});
    SceneObject* copy = world.Instantiate(*card, &canvasObject->GetTransform());
    auto* rt = copy->GetComponent<RectTransform>();
    EXPECT_NEAR(rt->AnchoredPosition().x, 300.0f, 1e-3f);
    ExpectRect(rt->ScreenRect(), 300, 400, 200, 100, "copy");
}

}  // namespace
