// The loops of the soft round brush: stamping a colour into a texture and smearing it along a
// stroke, row by row over the chords of the brush circle.
#pragma once

#include <cstddef>
#include <cstdint>

namespace knead::paint {

// The brush seen from one row: pixel i of the row has weight
// clamp((1 - ((i - centre)^2 + d2) * invR2) * power, 0, 1).
struct RowBrush {
    float centre;  // brush centre along the row, in pixels
    float d2;      // squared distance of the row from the centre
    float invR2;   // 1 / radius^2
    float power;
};

// A brush on a texture of `width` × `height` pixels of `channels` bytes (3 or 4), rows
// `stride` bytes apart: centre (x, y) and radius r in pixels, and its square i0..i1 × j0..j1
// (inclusive, already clipped to the texture and not empty).
struct Brush {
    uint8_t* data;
    int channels;
    size_t stride;
    int width, height;
    float x, y, r, power;
    int i0, i1, j0, j1;
};

// Lerps every pixel of the square toward `target` (0..255 a channel) by its brush weight,
// rounding to nearest. Pixels whose weight is 0 are not visited (or written back unchanged); a
// power not above 0 (or NaN) paints nothing, and so does a weight that is NaN.
void StampCircle(const Brush& b, const float* target);

// The smear, defined column by column (i ascending, then j ascending), reads seeing earlier
// writes: each pixel of the square whose target (i + dx, j + dy) lies inside the texture moves
// its colour there, target := lerp(target, pixel, weight of the pixel). Does nothing when dx
// and dy are both 0.
void SmearCircle(const Brush& b, int dx, int dy);

// The widest group the smear may take in a row when its colour runs along the row (dy == 0,
// dx > 0): groups of up to dx pixels never read what the same group writes.
constexpr int kSmearBlock = 8;

// Lets the kernels use eight-pixel groups where the CPU has them (the default), or keeps them to
// four (tests compare the two). Returns whether this CPU and build have the wide groups.
bool AllowWideKernels(bool allowed);

}  // namespace knead::paint
