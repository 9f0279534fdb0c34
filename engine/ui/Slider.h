// A slider: a progress bar the player sets by pressing or dragging along it.
#pragma once

#include "engine/ui/IDragHandler.h"
#include "engine/ui/IPointerPressHandler.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/UiEvent.h"

namespace knead {

class Slider : public ProgressBar, public IPointerPressHandler, public IDragHandler {
  public:
    void Reflect(Fields& f) override;

    bool interactable = true;
    // Fires whenever the value changes, from the pointer or from SetValue.
    UiEvent onValueChanged;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;

  protected:
    void OnValueChanged() override { onValueChanged.Invoke(); }

  private:
    // The value at a screen position: left edge of the slider's rect 0, right edge 1.
    void SetFromPointer(Vec2 pixels);
};

}  // namespace knead
