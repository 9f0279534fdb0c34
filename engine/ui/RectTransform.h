// The layout rectangle of a UI object, kept beside its Transform: anchors in the parent's rect,
// pivot, anchored position and size, and the resulting rect on the screen in pixels.
#pragma once

#include "engine/scene/Component.h"
#include "engine/base/Math.h"
#include "engine/ui/UiRect.h"

namespace knead {

// The Transform stays the one source of the object's pose: the rect transform writes the local
// position its anchors and anchored position call for, and when something else has moved the
// transform since (game code, an animator), it takes the moved position as its new anchored
// position instead. Every query below brings the two in line first, parents before children.
// Under a canvas, positions and sizes are in reference units; world positions are pixels.
class RectTransform : public Component {
  public:
    bool IsPassive() const override { return true; }
    void Reflect(Fields& f) override;

    // Fractions of the parent's rect: equal anchors pin a point, unequal ones stretch.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    // The point of this rect (fractions of its size) that sits at the anchored position.
    Vec2 pivot{0.5f, 0.5f};
    // Size beyond the span of the anchors (the whole size when the anchors meet).
    Vec2 sizeDelta{100, 100};

    // Pivot position relative to the anchors' reference point in the parent's rect.
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 position);

    // Size in the parent's units: parent size × (anchorMax − anchorMin) + sizeDelta. A root
    // canvas's rect transform has the canvas's size.
    Vec2 Size() const;
    // Changes sizeDelta so the size becomes `size` with the current anchors.
    void SetSize(Vec2 size);
    // Pivot used for the rect (a root canvas is centred whatever its pivot field says).
    Vec2 EffectivePivot() const;
    // The rect in the object's own space: the pivot at the origin.
    UiRect LocalRect() const;
    // Corners in screen pixels, through the whole transform chain (scale and rotation
    // included): bottom left, top left, top right, bottom right.
    void GetScreenCorners(Vec2 out[4]) const;
    // The axis-aligned bounds of those corners; what hit testing uses.
    UiRect ScreenRect() const;
    bool ContainsScreenPoint(Vec2 pixels) const { return ScreenRect().Contains(pixels); }

    // Brings the transform and the layout in line (done by every query; public for the
    // renderer and tests).
    void Sync() const;

  private:
    UiRect ParentLocalRect() const;
    Vec2 ParentSize() const { return ParentLocalRect().Size(); }

    mutable Vec2 anchoredPosition_{};
    mutable Vec2 written_{};        // local x, y last written to (or read from) the transform
    mutable bool applied_ = false;  // false: anchoredPosition_ wins at the next sync
};

}  // namespace knead
