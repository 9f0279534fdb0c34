// A progress bar: a value from 0 to 1 shown by a fill image's fill amount, a stretched fill
// rect, and/or a handle placed along the bar.
#pragma once

#include "engine/scene/Component.h"

namespace knead {

class Image;
class RectTransform;

class ProgressBar : public Component {
  public:
    void Reflect(Fields& f) override;
    void OnEnable() override;

    // Its fill amount follows the value.
    Ref<Image> fillImage;
    // Stretched from the left: its anchorMax.x follows the value (anchorMin.x is set to 0).
    Ref<RectTransform> fillRect;
    // Placed along the bar: both of its x anchors follow the value.
    Ref<RectTransform> handleRect;

    float Value() const { return value_; }
    // Clamped to 0..1; the fill and handle follow at once.
    void SetValue(float value);

  protected:
    // After the value has changed (not when it is set to what it was).
    virtual void OnValueChanged() {}
    void Apply() const;

  private:
    float value_ = 0;
};

}  // namespace knead
