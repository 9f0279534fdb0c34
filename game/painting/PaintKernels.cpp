// The brush loops, eight or four RGBA pixels at a time where the CPU and the compiler offer
// vector types; every width gives the same bytes.
#include "game/painting/PaintKernels.h"

#include "game/painting/PaintLanes.h"

namespace knead::paint {

namespace detail {
// In PaintKernelsWide.cpp, built for AVX2 on x86-64 (eight-pixel groups, four-pixel ones at
// the ends of rows); only called when WideBuilt() and the CPU has AVX2.
void StampCircleWide(const Brush& b, const float* target);
void SmearCircleWide(const Brush& b, int dx, int dy);
bool WideBuilt();
}  // namespace detail

namespace {

#if KNEAD_PAINT_VECTORS
using Narrow = VectorLanes;
#else
using Narrow = ScalarLanes;
#endif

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

void StampCircle(const Brush& b, const float* target) {
    if (!(b.power > 0.0f)) return;  // no weight is above 0
    if (b.channels == 4 && UseWide()) {
        detail::StampCircleWide(b, target);
        return;
    }
    StampCircleIn<Narrow, Narrow>(b, target);
}

void SmearCircle(const Brush& b, int dx, int dy) {
    if (!(b.power > 0.0f)) return;  // no weight is above 0
    if (b.channels == 4 && UseWide()) {
        detail::SmearCircleWide(b, dx, dy);
        return;
    }
    SmearCircleIn<Narrow, Narrow>(b, dx, dy);
}

}  // namespace knead::paint
