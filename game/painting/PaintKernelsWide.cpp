// The brush loops eight RGBA pixels at a time, for CPUs with AVX2 (chosen at run time). The same
// float operations in the same order as the narrower paths, and no fused multiply-add, so the
// bytes are the same on every CPU. Built with -mavx2 where the build can (CMakeLists.txt);
// elsewhere WideBuilt() is false and the narrower paths run.
#include <cstdint>

#include "game/painting/PaintKernels.h"

#if defined(__AVX2__) && defined(__x86_64__)
#include "game/painting/PaintLanes.h"
#endif

namespace knead::paint::detail {

#if defined(__AVX2__) && defined(__x86_64__) && KNEAD_PAINT_VECTORS
bool WideBuilt() { return true; }
void StampCircleWide(const Brush& b, const float* target) {
    StampCircleIn<VectorLanesOf<8>, VectorLanesOf<4>>(b, target);
}
void SmearCircleWide(const Brush& b, int dx, int dy) { SmearCircleIn<VectorLanesOf<8>, VectorLanesOf<4>>(b, dx, dy); }
#else
bool WideBuilt() { return false; }
// Never called: PaintKernels.cpp checks WideBuilt() first.
void StampCircleWide(const Brush&, const float*) {}
void SmearCircleWide(const Brush&, int, int) {}
#endif

}  // namespace knead::paint::detail
