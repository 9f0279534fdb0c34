// The per-row loops of the soft round brush: stamping a colour and smearing one row into another.
#pragma once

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

// Lerps pixels from..to of a row (px points at pixel `from`) toward `target` (0..255 a channel)
// by their brush weight, rounding to nearest. `channels` is 3 or 4.
void StampSpan(uint8_t* px, int channels, int from, int to, const RowBrush& b, const float* target);

// For pixels from..to of a source row (src points at pixel `from`): the pixel `dst` points at,
// k places on, := lerp(itself, source pixel k, weight of source pixel k). Pixels are handled in
// ascending order, `step` at a time (1 to kSmearBlock); each group is read in full before it is
// written, so src and dst may overlap within a row as long as the caller's order allows it.
constexpr int kSmearBlock = 8;
void SmearSpan(uint8_t* dst, const uint8_t* src, int channels, int from, int to, int step,
               const RowBrush& b);

// Lets the kernels use eight-pixel groups where the CPU has them (the default), or keeps them to
// four (tests compare the two). Returns whether this CPU and build have the wide groups.
bool AllowWideKernels(bool allowed);

}  // namespace knead::paint
