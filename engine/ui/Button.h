// A button: click listeners added and removed at run time, an interactable flag, and a tint
// on its graphic while pressed or disabled.
#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerPressHandler.h"
#include "engine/ui/UiEvent.h"

namespace knead {

class Graphic;

class Button : public Component, public IPointerPressHandler, public IPointerClickHandler {
  public:
    void Reflect(Fields& f) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

    // A non-interactable button still catches the pointer (nothing behind it is pressed)
    // but does not click.
    bool interactable = true;
    // Tinted for the button's states; the graphic on the same object when left unset.
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    UiEvent onClick;
    UiEvent::ListenerId AddListener(UiEvent::Listener listener) {
        return onClick.AddListener(std::move(listener));
    }
    bool RemoveListener(UiEvent::ListenerId id) { return onClick.RemoveListener(id); }
    void RemoveAllListeners() { onClick.RemoveAllListeners(); }

    bool IsPressed() const { return pressed_; }
    // Fires the click as a release over the button would: only when active, enabled and
    // interactable. True when it fired.
    bool Click();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;

  private:
    void UpdateTint();
    bool pressed_ = false;
};

}  // namespace knead
