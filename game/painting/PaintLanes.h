// The brush kernels' lane types and loops, shared by the plain build and the wide (AVX2) one.
// Everything here has internal linkage on purpose: each file that includes it gets its own
// copy compiled for its own instruction set, so no copy built for a wider CPU is ever picked
// by the linker for a narrower one.
#pragma once

#include <algorithm>
#include <bit>  // std::endian
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/painting/PaintKernels.h"

// GCC and Clang (also Emscripten) vector types; every other compiler runs the same code one
// pixel at a time. Every path does the same float operations in the same order, so they give
// the same bytes as the plain formula.
#if defined(__has_builtin)
#if __has_builtin(__builtin_convertvector)
#define KNEAD_PAINT_VECTORS 1
#endif
#endif

namespace knead::paint {
namespace {

// One pixel a lane: the pixel's four bytes as one 32-bit word, channels taken apart by shifts,
// which every vector unit does on whole registers.
struct ScalarLanes {
    static constexpr int N = 1;
    using U = uint32_t;
    using F = float;
    static F Splat(float x) { return x; }
    static F ToF(U u) { return static_cast<float>(static_cast<int32_t>(u)); }
    // Truncates toward zero, like the cast to a byte of a value in 0..255.5.
    static U ToU(F f) { return static_cast<uint32_t>(static_cast<int32_t>(f)); }
    static F Index(int i) { return static_cast<float>(i); }
    // t clamped to 0..1; NaN gives 0.
    static F Clamp01(F t) { return t >= 0.0f ? (t > 1.0f ? 1.0f : t) : 0.0f; }
    // The same where from <= index <= to, else 0.
    static F Clamp01Inside(F t, F index, float from, float to) {
        return index >= from && index <= to ? Clamp01(t) : 0.0f;
    }
};

#if KNEAD_PAINT_VECTORS
// The vector types of 4 and 8 lanes (the compilers want a fixed size for each).
template <int Lanes>
struct VectorTypes;
template <>
struct VectorTypes<4> {
    typedef uint32_t U __attribute__((vector_size(16)));
    typedef int32_t I __attribute__((vector_size(16)));
    typedef float F __attribute__((vector_size(16)));
};
template <>
struct VectorTypes<8> {
    typedef uint32_t U __attribute__((vector_size(32)));
    typedef int32_t I __attribute__((vector_size(32)));
    typedef float F __attribute__((vector_size(32)));
};

// N lanes of four-byte pixels in vector registers of 4 N bytes.
template <int Lanes>
struct VectorLanesOf {
    static constexpr int N = Lanes;
    using U = typename VectorTypes<Lanes>::U;
    using I = typename VectorTypes<Lanes>::I;
    using F = typename VectorTypes<Lanes>::F;
    static F Splat(float x) {
        F v;
        for (int k = 0; k < Lanes; ++k) v[k] = x;
        return v;
    }
    static F ToF(U u) { return __builtin_convertvector(__builtin_bit_cast(I, u), F); }
    static U ToU(F f) { return __builtin_bit_cast(U, __builtin_convertvector(f, I)); }
    static F Index(int i) {
        I v;
        for (int k = 0; k < Lanes; ++k) v[k] = i + k;
        return __builtin_convertvector(v, F);
    }
    // The scalar clamp lane by lane, NaN included, in the lanes of `keep`; 0 in the others.
    static F Clamp01Keep(F t, I keep) {
        keep &= t >= Splat(0.0f);
        I above = t > Splat(1.0f);
        I bits = (__builtin_bit_cast(I, t) & ~above) | (__builtin_bit_cast(I, Splat(1.0f)) & above);
        return __builtin_bit_cast(F, bits & keep);
    }
    // The same where from <= index <= to, else 0.
    static F Clamp01Inside(F t, F index, float from, float to) {
        return Clamp01Keep(t, (index >= Splat(from)) & (index <= Splat(to)));
    }
};
using VectorLanes = VectorLanesOf<4>;
#endif


// Bit position of channel c inside a pixel word read from memory.
constexpr int Shift(int c) { return std::endian::native == std::endian::little ? 8 * c : 24 - 8 * c; }

template <class L>
inline typename L::U Load(const uint8_t* p) {
    typename L::U u;
    std::memcpy(&u, p, sizeof u);
    return u;
}
template <class L>
inline void Store(uint8_t* p, typename L::U u) {
    std::memcpy(p, &u, sizeof u);
}

// The brush weight before clamping; `index` holds the pixel numbers as floats (exact below 2^24).
template <class L>
inline typename L::F RawWeights(typename L::F index, RowBrush b) {
    typename L::F dx = index - b.centre;
    return (1.0f - (dx * dx + b.d2) * b.invR2) * b.power;
}

// Channel c of each pixel word, 0..255.
template <class L>
inline typename L::U ChannelOf(typename L::U word, int c) {
    return Shift(c) == 24 ? word >> 24 : (word >> Shift(c)) & 0xFFu;
}

// old + (target - old) * t, rounded: both ends lie in 0..255 and t in 0..1, so the result lies
// in 0..255 with no clamping or masking.
template <class L>
inline typename L::U LerpChannel(typename L::U oldWord, typename L::F target, typename L::F t, int c) {
    typename L::F old = L::ToF(ChannelOf<L>(oldWord, c));
    return L::ToU(old + (target - old) * t + 0.5f) << Shift(c);
}

// RGB pixels have no word of their own: one at a time, byte by byte.
inline float Lerp3(uint8_t old, float target, float t) {
    float o = old;
    return o + (target - o) * t + 0.5f;
}

// The pixels of a row (or column) of a brush square whose weight can be above zero: those
// with (c - centre)^2 < r^2 - d^2, within lo..hi. False when the chord misses the row.
inline bool Chord(float centre, float r2, float d2, int lo, int hi, int& from, int& to) {
    float half2 = r2 - d2;
    if (half2 <= 0.0f) return false;
    float half = std::sqrt(half2);
    from = std::max(lo, static_cast<int>(std::floor(centre - half)));
    to = std::min(hi, static_cast<int>(std::ceil(centre + half)));
    return from <= to;
}

// One group of L::N RGBA pixels of a row, starting at pixel i. Lanes outside the painted span
// from..to get weight 0: old + (target - old) * 0 + 0.5 truncates to old, so their pixels are
// written back unchanged and a span can be rounded out to whole groups.
struct StampGroup {
    uint8_t* row;  // pixel 0 of the row
    float from, to;
    RowBrush brush;
    float target[4];
    template <class L>
    void Run(int i) const {
        using F = typename L::F;
        F index = L::Index(i);
        F t = L::Clamp01Inside(RawWeights<L>(index, brush), index, from, to);
        uint8_t* px = row + static_cast<size_t>(i) * 4;
        typename L::U old = Load<L>(px);
        Store<L>(px, LerpChannel<L>(old, L::Splat(target[0]), t, 0) | LerpChannel<L>(old, L::Splat(target[1]), t, 1) |
                         LerpChannel<L>(old, L::Splat(target[2]), t, 2) |
                         LerpChannel<L>(old, L::Splat(target[3]), t, 3));
    }
};

// The pixel `shift` bytes on from source pixel k := lerp(itself, source pixel k, weight of k).
// A group reads all its pixels before it writes any.
struct SmearGroup {
    uint8_t* row;  // source pixel 0 of the row
    ptrdiff_t shift;
    float from, to;
    RowBrush brush;
    template <class L>
    void Run(int i) const {
        typename L::F index = L::Index(i);
        typename L::F t = L::Clamp01Inside(RawWeights<L>(index, brush), index, from, to);
        uint8_t* src = row + static_cast<size_t>(i) * 4;
        uint8_t* dst = src + shift;
        typename L::U source = Load<L>(src), old = Load<L>(dst);
        typename L::U out{};
        for (int c = 0; c < 4; ++c) out |= LerpChannel<L>(old, L::ToF(ChannelOf<L>(source, c)), t, c);
        Store<L>(dst, out);
    }
};

// Pixels from..to of an RGBA row in ascending order, in whole groups of W::N or V::N pixels
// (no wider than `widest`) that may reach past the span but stay inside lo..hi (moved left at
// the right end), single pixels where no group fits. The group is taken by value: the pixel
// stores may alias anything behind a pointer, and a local copy is not reloaded after each.
template <class W, class V, class Group>
inline void RowInGroups(const Group group, int from, int to, int lo, int hi, int widest) {
    int i = from;
    if (V::N > 1 && V::N <= widest) {
        const bool wide = W::N > V::N && W::N <= widest;
        const int length = (to - from + V::N) / V::N * V::N;
        if (i + length - 1 > hi) i = std::max(lo, hi - length + 1);
        while (i <= to) {
            if (wide && to - i + 1 > V::N && i + W::N - 1 <= hi) {
                group.template Run<W>(i);
                i += W::N;
            } else if (i + V::N - 1 <= hi) {
                group.template Run<V>(i);
                i += V::N;
            } else {
                break;
            }
        }
    }
    for (; i <= to; ++i) group.template Run<ScalarLanes>(i);
}

// Squares narrower than this are stamped in whole rows laid out alike (StampInColumns); wider
// ones chord by chord, where skipping the corners pays.
constexpr int kColumnsUpTo = 64;

#if KNEAD_PAINT_VECTORS
// One group of L::N pixels in every row of a brush square: its first pixel, the part of the
// weights that depends on the column alone ((i - centre)^2, lane by lane), the lanes that lie
// inside the square, and the least (i - centre)^2 among those.
template <class L>
struct Column {
    int i;
    typename L::F dx2;
    typename L::I keep;
    float nearest;
};

template <class L>
inline Column<L> ColumnAt(int i, float centre, int from, int to) {
    typename L::F index = L::Index(i), dx = index - centre;
    float nearest = 0;
    for (int k = std::max(i, from); k <= std::min(i + L::N - 1, to); ++k) {
        float d = static_cast<float>(k) - centre;
        nearest = k == std::max(i, from) ? d * d : std::min(nearest, d * d);
    }
    return {i, dx * dx,
            (index >= L::Splat(static_cast<float>(from))) & (index <= L::Splat(static_cast<float>(to))), nearest};
}

// The same arithmetic as StampGroup, with the column's part of it done once for all rows.
// Every step of the weight is monotonic in (i - centre)^2, so when the nearest lane's weight is
// not above 0 no lane's is, and the group keeps its colours: it is left out, exactly.
template <class L>
inline void StampColumn(uint8_t* row, const Column<L>& col, RowBrush b, const float* target) {
    if (!((1.0f - (col.nearest + b.d2) * b.invR2) * b.power > 0.0f)) return;
    typename L::F t = L::Clamp01Keep((1.0f - (col.dx2 + b.d2) * b.invR2) * b.power, col.keep);
    uint8_t* px = row + static_cast<size_t>(col.i) * 4;
    typename L::U old = Load<L>(px);
    Store<L>(px, LerpChannel<L>(old, L::Splat(target[0]), t, 0) | LerpChannel<L>(old, L::Splat(target[1]), t, 1) |
                     LerpChannel<L>(old, L::Splat(target[2]), t, 2) | LerpChannel<L>(old, L::Splat(target[3]), t, 3));
}

// An RGBA square narrower than kColumnsUpTo: every row of it in the same groups (laid out as
// RowInGroups lays out a row), so a small brush pays for its layout once, not once a row.
template <class W, class V>
inline void StampInColumns(const Brush& brush, const float* target) {
    const Brush b = brush;
    const float invR2 = 1.0f / (b.r * b.r);
    const float tg[4] = {target[0], target[1], target[2], target[3]};
    constexpr int kMax = kColumnsUpTo / V::N + 2;
    Column<W> wide[kMax];
    Column<V> narrow[kMax];
    int wideCount = 0, narrowCount = 0;
    const int from = b.i0, to = b.i1, lo = 0, hi = b.width - 1;
    int i = from;
    const int length = (to - from + V::N) / V::N * V::N;
    if (i + length - 1 > hi) i = std::max(lo, hi - length + 1);
    while (i <= to) {
        if (W::N > V::N && to - i + 1 > V::N && i + W::N - 1 <= hi) {
            wide[wideCount++] = ColumnAt<W>(i, b.x, from, to);
            i += W::N;
        } else if (i + V::N - 1 <= hi) {
            narrow[narrowCount++] = ColumnAt<V>(i, b.x, from, to);
            i += V::N;
        } else {
            break;
        }
    }
    const int tail = i;  // single pixels from here (textures narrower than a group)
    for (int j = b.j0; j <= b.j1; ++j) {
        float dy = static_cast<float>(j) - b.y;
        float dy2 = dy * dy;
        uint8_t* row = b.data + static_cast<size_t>(j) * b.stride;
        const RowBrush rb{b.x, dy2, invR2, b.power};
        for (int k = 0; k < wideCount; ++k) StampColumn<W>(row, wide[k], rb, tg);
        for (int k = 0; k < narrowCount; ++k) StampColumn<V>(row, narrow[k], rb, tg);
        const StampGroup single{row, static_cast<float>(from), static_cast<float>(to), rb, {tg[0], tg[1], tg[2], tg[3]}};
        for (int p = tail; p <= to; ++p) single.Run<ScalarLanes>(p);
    }
}
#endif

template <class W, class V>
inline void StampCircleIn(const Brush& brush, const float* target) {
    const Brush b = brush;
#if KNEAD_PAINT_VECTORS
    if (b.channels == 4 && b.i1 - b.i0 < kColumnsUpTo && W::N > 1) {
        StampInColumns<W, V>(b, target);
        return;
    }
#endif
    const float r2 = b.r * b.r, invR2 = 1.0f / r2;
    for (int j = b.j0; j <= b.j1; ++j) {
        float dy = static_cast<float>(j) - b.y;
        float dy2 = dy * dy;
        int from, to;
        if (!Chord(b.x, r2, dy2, b.i0, b.i1, from, to)) continue;
        uint8_t* row = b.data + static_cast<size_t>(j) * b.stride;
        const RowBrush rb{b.x, dy2, invR2, b.power};
        if (b.channels == 4) {
            RowInGroups<W, V>(StampGroup{row, static_cast<float>(from), static_cast<float>(to), rb,
                                         {target[0], target[1], target[2], target[3]}},
                              from, to, 0, b.width - 1, W::N);
            continue;
        }
        uint8_t* px = row + static_cast<size_t>(from) * 3;
        for (int i = from; i <= to; ++i, px += 3) {
            float t = ScalarLanes::Clamp01(RawWeights<ScalarLanes>(static_cast<float>(i), rb));
            for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>(Lerp3(px[c], target[c], t));
        }
    }
}

// Every pixel is written at most once (by its one source), so only the order between a pixel's
// write and its read as a source matters: in the column-by-column order the read sees the write
// exactly when the source's source comes first, i.e. when dx > 0, or dx == 0 and dy > 0. Rows
// are visited in whichever order keeps that, so a whole row can go at once; with dy == 0 the
// dependency runs along the row and groups are kept to dx pixels.
template <class W, class V>
inline void SmearCircleIn(const Brush& brush, int dx, int dy) {
    const Brush b = brush;
    if (dx == 0 && dy == 0) return;  // every pixel lerps toward itself
    const float r2 = b.r * b.r, invR2 = 1.0f / r2;
    // Sources whose targets lie inside the texture.
    const int lo = std::max(0, -dx), hi = std::min(b.width - 1, b.width - 1 - dx);
    const int i0 = std::max(b.i0, lo), i1 = std::min(b.i1, hi);
    const int j0 = std::max(b.j0, -dy), j1 = std::min(b.j1, b.height - 1 - dy);
    if (i0 > i1 || j0 > j1) return;
    const bool readsSeeWrites = dx > 0 || (dx == 0 && dy > 0);
    // With dy != 0 a row reads itself and writes row j + dy; that row's own reads go before
    // or after, as above. With dy == 0 rows are independent.
    const bool ascending = dy == 0 || readsSeeWrites == (dy > 0);
    const int widest = dy != 0 || dx < 0 ? kSmearBlock : std::min(dx, kSmearBlock);
    const ptrdiff_t shift = static_cast<ptrdiff_t>(dy) * static_cast<ptrdiff_t>(b.stride) +
                            static_cast<ptrdiff_t>(dx) * b.channels;
    for (int k = 0; k <= j1 - j0; ++k) {
        const int j = ascending ? j0 + k : j1 - k;
        float ddy = static_cast<float>(j) - b.y;
        float ddy2 = ddy * ddy;
        int from, to;
        if (!Chord(b.x, r2, ddy2, i0, i1, from, to)) continue;
        uint8_t* row = b.data + static_cast<size_t>(j) * b.stride;
        const RowBrush rb{b.x, ddy2, invR2, b.power};
        if (b.channels == 4) {
            RowInGroups<W, V>(SmearGroup{row, shift, static_cast<float>(from), static_cast<float>(to), rb}, from, to,
                              lo, hi, widest);
            continue;
        }
        uint8_t* src = row + static_cast<size_t>(from) * 3;
        for (int i = from; i <= to; ++i, src += 3) {
            uint8_t* dst = src + shift;
            float t = ScalarLanes::Clamp01(RawWeights<ScalarLanes>(static_cast<float>(i), rb));
            uint8_t s0 = src[0], s1 = src[1], s2 = src[2];
            dst[0] = static_cast<uint8_t>(Lerp3(dst[0], s0, t));
            dst[1] = static_cast<uint8_t>(Lerp3(dst[1], s1, t));
            dst[2] = static_cast<uint8_t>(Lerp3(dst[2], s2, t));
        }
    }
}

}  // namespace
}  // namespace knead::paint
