// Image fields and the shown part of a filled image.
#include "engine/ui/Image.h"

#include "engine/scene/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace knead {

// Reflects the image's fields on top of those of Graphic, and cuts the local rect down to the part
// a straight fill shows.
KNEAD_REGISTER_COMPONENT(Image);

void Image::Reflect(Fields& f) {
    Graphic::Reflect(f);
    f("sprite", sprite)("type", type)("fillMethod", fillMethod)("fillOrigin", fillOrigin)(
        "fillClockwise", fillClockwise)("fillAmount", fillAmount_)("border", border);
    // Reading sets fillAmount_ directly, past SetFillAmount, so the clamp is repeated here.
    if (f.GetMode() == Fields::Mode::Read) fillAmount_ = Clamp01(fillAmount_);
}

UiRect Image::FilledLocalRect() const {
    const RectTransform* rt = GetRectTransform();
    UiRect r = rt ? rt->LocalRect() : UiRect{};
    if (type != ImageType::Filled) return r;
    float a = FillAmount();
    if (fillMethod == FillMethod::Horizontal) {
        float w = r.width * a;
        // Shifts the start so the far edge stays put: x -100, width 200 and amount 0.25 give x 50,
        // width 50.
        if (fillOrigin == FillOrigin::End) r.x += r.width - w;
        r.width = w;
    } else if (fillMethod == FillMethod::Vertical) {
        float h = r.height * a;
        if (fillOrigin == FillOrigin::End) r.y += r.height - h;
        r.height = h;
    }
    return r;
}

}  // namespace knead
