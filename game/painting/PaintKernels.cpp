// The per-row brush loops, eight or four RGBA pixels at a time where the CPU and the compiler
// offer vector types; every width gives the same bytes.
#include "game/painting/PaintKernels.h"

#include "game/painting/PaintLanes.h"

namespace knead::paint {

namespace detail {
// In PaintKernelsWide.cpp, built for AVX2 on x86-64: whole groups of eight pixels from `i`
// while they fit before `to`; returns the next pixel.
int StampWide(uint8_t*& px, int i, int to, const RowBrush& b, const float* target);
int SmearWide(uint8_t*& dst, const uint8_t*& src, int i, int to, const RowBrush& b);
bool WideBuilt();
}  // namespace detail

namespace {

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
bool CpuHasWide() {
    static const bool has = detail::WideBuilt() && __builtin_cpu_supports("avx2");
    return has;
}
#else
bool CpuHasWide() { return false; }
#endif

bool g_wideAllowed = true;

bool UseWide() { return g_wideAllowed && CpuHasWide(); }

}  // namespace

bool AllowWideKernels(bool allowed) {
    g_wideAllowed = allowed;
    return CpuHasWide();
}

void StampSpan(uint8_t* px, int channels, int from, int to, const RowBrush& b, const float* target) {
    if (channels == 4) {
        int i = from;
        if (UseWide()) i = detail::StampWide(px, i, to, b, target);
#if KNEAD_PAINT_VECTORS
        i = Stamp4<VectorLanes>(px, i, to, b, target);
#endif
        Stamp4<ScalarLanes>(px, i, to, b, target);
        return;
    }
    for (int i = from; i <= to; ++i, px += 3) {
        float t = Weights<ScalarLanes>(static_cast<float>(i), b);
        for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>(Lerp3(px[c], target[c], t));
    }
}

void SmearSpan(uint8_t* dst, const uint8_t* src, int channels, int from, int to, int step,
               const RowBrush& b) {
    if (channels == 4) {
        int i = from;
        if (step >= 8 && UseWide()) i = detail::SmearWide(dst, src, i, to, b);
#if KNEAD_PAINT_VECTORS
        if (step >= VectorLanes::N) i = Smear4<VectorLanes>(dst, src, i, to, b);
#else
        (void)step;
#endif
        Smear4<ScalarLanes>(dst, src, i, to, b);
        return;
    }
    (void)step;
    for (int i = from; i <= to; ++i, dst += 3, src += 3) {
        float t = Weights<ScalarLanes>(static_cast<float>(i), b);
        uint8_t s0 = src[0], s1 = src[1], s2 = src[2];
        dst[0] = static_cast<uint8_t>(Lerp3(dst[0], s0, t));
        dst[1] = static_cast<uint8_t>(Lerp3(dst[1], s1, t));
        dst[2] = static_cast<uint8_t>(Lerp3(dst[2], s2, t));
    }
}

}  // namespace knead::paint
