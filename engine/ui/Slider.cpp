// Slider input: the pointer's position along the slider's rect sets the value.
#include "engine/ui/Slider.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace knead {

// Turns pointer positions into the bar's value: a press and a drag share one path, so a press
// jumps the value straight to the pointer.
KNEAD_REGISTER_COMPONENT(Slider);

void Slider::Reflect(Fields& f) {
    ProgressBar::Reflect(f);
    f("interactable", interactable)("onValueChanged", onValueChanged);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    SetFromPointer(eventData.position);
}

void Slider::OnDrag(PointerEventData& eventData) {
    SetFromPointer(eventData.position);
}

void Slider::SetFromPointer(Vec2 pixels) {
    if (!interactable) return;
    const RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    UiRect r = rt->ScreenRect();
    if (r.width <= 0) return;
    // With the rect's left edge at 200 and width 400, a pointer at 300 gives 0.25.
    SetValue((pixels.x - r.x) / r.width);
}

}  // namespace knead
