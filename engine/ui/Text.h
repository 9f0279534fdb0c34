// A text label on a canvas: UTF-8 text, size, colour, alignment and weight. The renderer lays
// the glyphs out; the width estimate here is for code that needs a rough fit without fonts.
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/Graphic.h"

namespace knead {

enum class TextAlignment {
    TopLeft = 0,
    Top = 1,
    TopRight = 2,
    Left = 3,
    Center = 4,
    Right = 5,
    BottomLeft = 6,
    Bottom = 7,
    BottomRight = 8
};

class Text : public Graphic {
  public:
    void Reflect(Fields& f) override;

    std::string text;
    // Em size in the canvas's reference units.
    float fontSize = 48;
    TextAlignment alignment = TextAlignment::Center;
    // DejaVu Sans Bold when set, DejaVu Sans otherwise.
    bool bold = false;
    // Breaks lines at spaces to fit the rect's width.
    bool wordWrap = true;

    // Rough advance width of one line in reference units, from average DejaVu Sans advances
    // (digits 0.64 em, spaces 0.32 em, other letters 0.6 em; bold about 8 % wider).
    static float EstimateWidth(std::string_view utf8, float fontSize, bool bold);
    float EstimateWidth() const { return EstimateWidth(text, fontSize, bold); }
    // Code points in a UTF-8 text (a malformed byte counts as one).
    static int CodePointCount(std::string_view utf8);
};

}  // namespace knead
