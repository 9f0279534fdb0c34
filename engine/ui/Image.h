// A picture on a canvas: a texture (or plain colour), simple, nine-sliced or filled.
#pragma once

#include <memory>

#include "engine/assets/Texture.h"
#include "engine/ui/Graphic.h"

namespace knead {

enum class ImageType { Simple = 0, Sliced = 1, Filled = 2 };
// Horizontal and vertical fills grow from the fill origin; radial fills sweep around the
// centre starting at the top.
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };
// Horizontal: 0 from the left, 1 from the right. Vertical: 0 from the bottom, 1 from the top.
enum class FillOrigin { Start = 0, End = 1 };

class Image : public Graphic {
  public:
    void Reflect(Fields& f) override;

    // The picture (a content path in scene files); none draws a plain rectangle in `color`.
    std::shared_ptr<Texture> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Start;
    bool fillClockwise = true;
    // Nine-slice margins in texture pixels: left, bottom, right, top (used when Sliced).
    Vec4 border{};

    // 0..1; only a Filled image shows less than all of itself.
    float FillAmount() const { return Clamp01(fillAmount_); }
    void SetFillAmount(float amount) { fillAmount_ = Clamp01(amount); }

    // For horizontal and vertical fills: the part of the rect (in the object's own space)
    // that is shown. The whole rect for other types and methods.
    UiRect FilledLocalRect() const;

  private:
    float fillAmount_ = 1.0f;
};

}  // namespace knead
