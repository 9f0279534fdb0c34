// The screen-space canvas: the root of a UI tree, scaled from its reference resolution to the
// screen, and the draw order of every graphic under the enabled canvases.
#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/base/Math.h"
#include "engine/ui/UiRect.h"

namespace knead {

class Graphic;
class World;

class Canvas : public Component {
  public:
    bool IsPassive() const override { return true; }
    void Reflect(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

    // Size the layout is designed for, in reference units (portrait phone).
    Vec2 referenceResolution{1080, 1920};
    // 0 scales to match the screen's width, 1 its height; between, a logarithmic blend.
    float matchWidthOrHeight = 0;
    // Fits the reference rectangle inside the screen instead: by the width on screens narrower
    // than it, by the height on wider ones (a tablet), so the layout keeps its place from top
    // to bottom and gains room at the sides. matchWidthOrHeight is then not used.
    bool fitInside = false;
    // Canvases draw in ascending order; the last drawn is on top and is hit first.
    int sortOrder = 0;
    // A canvas under another canvas draws with its parent unless this is set.
    bool overrideSorting = false;

    // Pixels per reference unit for the current screen.
    float ScaleFactor() const;
    // The canvas's rect in reference units (the screen divided by the scale factor).
    Vec2 Size() const;
    // Screen pixels <-> canvas units, origin bottom left for both.
    Vec2 ScreenToCanvas(Vec2 pixels) const;
    Vec2 CanvasToScreen(Vec2 units) const;

    // No canvas above it in the hierarchy: it sizes and places itself on the screen.
    bool IsRootCanvas() const;
    // The top-most canvas of this one's tree (itself for a root).
    const Canvas* RootCanvas() const;
    // Sort order used for drawing: its own for roots and overriding canvases, else its parent's.
    int EffectiveSortOrder() const;

    // Places a root canvas's transform for the current screen: centred, scaled by the scale
    // factor, unrotated. Writes only what changed.
    void ApplyScreen() const;

    // Every enabled graphic under the enabled canvases of `world`, back to front: canvases by
    // sort order (ties in the order they were enabled), then depth first in sibling order.
    // Inactive objects, disabled graphics and disabled canvases are left out. `out` is cleared.
    static void CollectDrawOrder(const World& world, std::vector<Graphic*>& out);
    // The nearest canvas at or above an object, or null.
    static Canvas* Find(const SceneObject& object);

  private:
    static void CollectTree(const SceneObject& object, const SceneObject& canvasObject,
                            std::vector<Graphic*>& out);
};

}  // namespace knead
