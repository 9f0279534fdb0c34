// Graphic basics: colour fields and the rect used for hit testing.
#include "engine/ui/Graphic.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace knead {

// Answers a graphic's rect and hit questions through the RectTransform on the same object; without
// one the rect is empty and the hit test fails. Of the two colours only color is reflected, so
// tint does not pass through Fields.
void Graphic::Reflect(Fields& f) {
    f("color", color)("raycastTarget", raycastTarget);
}

RectTransform* Graphic::GetRectTransform() const {
    return GetComponent<RectTransform>();
}

Canvas* Graphic::GetCanvas() const {
    return Canvas::Find(GetSceneObject());
}

UiRect Graphic::ScreenRect() const {
    const RectTransform* rt = GetRectTransform();
    return rt ? rt->ScreenRect() : UiRect{};
}

bool Graphic::HitTest(Vec2 pixels) const {
    const RectTransform* rt = GetRectTransform();
    return rt && rt->ContainsScreenPoint(pixels);
}

}  // namespace knead
