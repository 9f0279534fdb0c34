// Button clicks and state tints.
#include "engine/ui/Button.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Graphic.h"

namespace knead {

// Keeps a button's pressed state and the colour of its target graphic in step. The pointer
// handlers change pressed_ and repaint at once, OnLateFrame repaints to pick up direct field
// changes, and OnPointerClick goes through Click.
KNEAD_REGISTER_COMPONENT(Button);

void Button::Reflect(Fields& f) {
    f("interactable", interactable)("targetGraphic", targetGraphic)("normalColor", normalColor)(
        "pressedColor", pressedColor)("disabledColor", disabledColor)("onClick", onClick);
}

void Button::OnCreate() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Button::OnEnable() {
    UpdateTint();
}

void Button::OnDisable() {
    // Cleared before the repaint, so a button disabled while held does not come back looking
    // pressed when enabled again.
    pressed_ = false;
    UpdateTint();
}

// The interactable flag is a plain field the game flips at will; the tint catches up here.
void Button::OnLateFrame() {
    UpdateTint();
}

void Button::UpdateTint() {
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    // Tested first, so a held button that stops being interactable shows disabledColor, not
    // pressedColor.
    if (!interactable)
        g->tint = disabledColor;
    else if (pressed_ && IsActiveAndEnabled())
        g->tint = pressedColor;
    else
        g->tint = normalColor;
}

bool Button::Click() {
    if (!IsActiveAndEnabled() || !interactable) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerDown(PointerEventData&) {
    pressed_ = true;
    UpdateTint();
}

void Button::OnPointerUp(PointerEventData&) {
    pressed_ = false;
    UpdateTint();
}

void Button::OnPointerClick(PointerEventData&) {
    Click();
}

}  // namespace knead
