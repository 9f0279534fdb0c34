// The brush loops eight RGBA pixels at a time, for CPUs with AVX2 (chosen at run time). The same
// float operations in the same order as the narrower paths, and no fused multiply-add, so the
// bytes are the same on every CPU. Built with -mavx2 where the build can (CMakeLists.txt);
// elsewhere it holds nothing and the narrower paths run.
#include <cstdint>

#include "game/painting/PaintKernels.h"

#if defined(__AVX2__) && defined(__x86_64__)
#include "game/painting/PaintLanes.h"
#endif

namespace knead::paint::detail {

#if defined(__AVX2__) && defined(__x86_64__) && KNEAD_PAINT_VECTORS
using WideLanes = VectorLanesOf<8>;

bool WideBuilt() { return true; }
int StampWide(uint8_t*& px, int i, int to, const RowBrush& b, const float* target) {
    return Stamp4<WideLanes>(px, i, to, b, target);
}
int SmearWide(uint8_t*& dst, const uint8_t*& src, int i, int to, const RowBrush& b) {
    return Smear4<WideLanes>(dst, src, i, to, b);
}
#else
bool WideBuilt() { return false; }
int StampWide(uint8_t*&, int i, int, const RowBrush&, const float*) { return i; }
int SmearWide(uint8_t*&, const uint8_t*&, int i, int, const RowBrush&) { return i; }
#endif

}  // namespace knead::paint::detail
