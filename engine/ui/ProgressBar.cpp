// Progress bar value and the parts that show it.
#include "engine/ui/ProgressBar.h"

#include "engine/base/Math.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(ProgressBar);

void ProgressBar::Reflect(Fields& f) {
    f("value", value_)("fillImage", fillImage)("fillRect", fillRect)("handleRect", handleRect);
    if (f.GetMode() == Fields::Mode::Read) value_ = Clamp01(value_);
}

// A scene file's value reaches the fill once the references are resolved.
void ProgressBar::OnEnable() {
    Apply();
}

void ProgressBar::SetValue(float value) {
    float v = Clamp01(value);
    bool changed = v != value_;
    value_ = v;
    Apply();
    if (changed) OnValueChanged();
}

void ProgressBar::Apply() const {
    if (Image* img = fillImage.Get()) img->SetFillAmount(value_);
    if (RectTransform* r = fillRect.Get()) {
        r->anchorMin.x = 0;
        r->anchorMax.x = value_;
    }
    if (RectTransform* h = handleRect.Get()) {
        h->anchorMin.x = value_;
        h->anchorMax.x = value_;
    }
}

}  // namespace knead
