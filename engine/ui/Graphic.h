// The base of everything a canvas draws (images, text labels): colour, tint and whether the
// pointer can hit it.
#pragma once

#include "engine/scene/Component.h"
#include "engine/base/Math.h"
#include "engine/ui/UiRect.h"

namespace knead {

class Canvas;
class RectTransform;

class Graphic : public Component {
  public:
    bool IsPassive() const override { return true; }
    void Reflect(Fields& f) override;

    Color color = Color::White();
    // Multiplied into the colour when drawn; buttons set it for their pressed and disabled
    // looks so the game's own colour stays untouched.
    Color tint = Color::White();
    // Takes part in hit testing; a fully transparent graphic still catches the pointer.
    bool raycastTarget = true;

    Color DrawColor() const { return color * tint; }
    // The rect transform on the same object, or null (a graphic without one is never drawn
    // or hit).
    RectTransform* GetRectTransform() const;
    Canvas* GetCanvas() const;
    // Pixels; empty without a rect transform.
    UiRect ScreenRect() const;
    // Hit test for the pointer: the bounds of the rect on the screen.
    virtual bool HitTest(Vec2 pixels) const;
};

}  // namespace knead
