// Progress bars drive their fill image, fill rect and handle; sliders follow the pointer.
#include "UiTestScene.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Slider.h"

using namespace knead;
using namespace knead::test;

namespace {

// One SetValue call has to reach three places: the stored value, the fill amount of the image and
// the horizontal anchor of the handle.
TEST_F(UiTest, ProgressBarValueIsClampedAndShown) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* barObject = MakeRect(canvas, "bar", {0, 0}, {600, 60});
    SceneObject* fill = MakeImage(barObject, "fill", {0, 0}, {600, 60});
    Image* img = fill->GetComponent<Image>();
    img->type = ImageType::Filled;
    SceneObject* handle = MakeRect(barObject, "handle", {0, 0}, {40, 40});
    auto* bar = barObject->AddComponent<ProgressBar>();
    bar->fillImage = img;
    bar->handleRect = handle->GetComponent<RectTransform>();

    // Pairs of the value set and the value expected everywhere: 1.7 is cut to 1 and -0.5 is raised
    // to 0.
    const std::pair<float, float> cases[] = {
        {0.25f, 0.25f}, {1.7f, 1.0f}, {-0.5f, 0.0f}, {0.97f, 0.97f}};
    for (auto [set, shown] : cases) {
        bar->SetValue(set);
        EXPECT_FLOAT_EQ(bar->Value(), shown) << set;
        EXPECT_FLOAT_EQ(img->FillAmount(), shown) << set;
        EXPECT_FLOAT_EQ(handle->GetComponent<RectTransform>()->anchorMin.x, shown) << set;
    }
    // The loop ended at 0.97, so the value is set again. The 600 unit image is centred on its
    // pivot and runs from -300 to 300; a quarter of it is 150 wide.
    bar->SetValue(0.25f);
    UiRect shownPart = img->FilledLocalRect();
    EXPECT_FLOAT_EQ(shownPart.x, -300.0f);  // fills from the left
    EXPECT_FLOAT_EQ(shownPart.width, 150.0f);
    // The handle sits a quarter along the bar: 540 - 300 + 150 pixels.
    EXPECT_NEAR(handle->GetComponent<RectTransform>()->ScreenRect().Center().x, 390.0f, 1e-3f);
}

// The value is the pointer's place along the 1000 px track: (290 - 40) / 1000 = 0.25. At 1200 the
// result would be 1.16, so it is held at 1.
TEST_F(UiTest, SliderFollowsPressAndDrag) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* o = MakeImage(canvas, "slider", {0, 0}, {1000, 100});  // x from 40 to 1040
    auto* slider = o->AddComponent<Slider>();
    int changes = 0;
    slider->onValueChanged.AddListener([&changes] { ++changes; });
    Send(PointerPhase::Down, {290, 960});
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
    Send(PointerPhase::Move, {1200, 960});  // past the end: clamped
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
    Send(PointerPhase::Up, {1200, 960});
    // One change comes from the press and one from the move. The release at the same place adds
    // none.
    EXPECT_EQ(changes, 2);
    slider->interactable = false;
    // If the slider still reacted, this press at the middle would set the value to 0.5.
    Send(PointerPhase::Down, {540, 960});
    Send(PointerPhase::Up, {540, 960});
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
}

}  // namespace
