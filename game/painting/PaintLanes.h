// The brush kernels' lane types and loops, shared by the plain build and the wide (AVX2) one.
// Everything here has internal linkage on purpose: each file that includes it gets its own
// copy compiled for its own instruction set, so no copy built for a wider CPU is ever picked
// by the linker for a narrower one.
#pragma once

#include <bit>  // std::endian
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
    static F ToF(U u) { return static_cast<float>(static_cast<int32_t>(u)); }
    // Truncates toward zero, like the cast to a byte of a value in 0..255.5.
    static U ToU(F f) { return static_cast<uint32_t>(static_cast<int32_t>(f)); }
    static F Index(int i) { return static_cast<float>(i); }
    static F Clamp01(F t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }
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
    static F ToF(U u) { return __builtin_convertvector(__builtin_bit_cast(I, u), F); }
    static U ToU(F f) { return __builtin_bit_cast(U, __builtin_convertvector(f, I)); }
    static F Index(int i) {
        I v;
        for (int k = 0; k < Lanes; ++k) v[k] = i + k;
        return __builtin_convertvector(v, F);
    }
    // Same result as the scalar clamp lane by lane, NaN included (it stays NaN).
    static F Clamp01(F t) {
        const F zero = F{} + 0.0f, one = F{} + 1.0f;
        I below = t < zero, above = t > one;
        I bits = (__builtin_bit_cast(I, t) & ~(below | above)) | (__builtin_bit_cast(I, one) & above);
        return __builtin_bit_cast(F, bits);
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

// Takes the brush by value: the pixel stores may alias anything the caller passes by pointer,
// and copies keep the compiler from reloading it every group.
// `index` holds the pixel numbers as floats (exact below 2^24).
template <class L>
inline typename L::F Weights(typename L::F index, RowBrush b) {
    typename L::F dx = index - b.centre;
    return L::Clamp01((1.0f - (dx * dx + b.d2) * b.invR2) * b.power);
}

// old + (target - old) * t, rounded: both ends lie in 0..255, so no clamping is needed.
template <class L>
inline typename L::U LerpChannel(typename L::U oldWord, typename L::F target, typename L::F t, int c) {
    typename L::F old = L::ToF((oldWord >> Shift(c)) & 0xFFu);
    return (L::ToU(old + (target - old) * t + 0.5f) & 0xFFu) << Shift(c);
}

// RGBA pixels from `i` while a whole group of L::N fits before `to`; returns the next pixel.
template <class L>
inline int Stamp4(uint8_t*& px, int i, int to, const RowBrush b, const float* target) {
    using F = typename L::F;
    const F t0 = target[0] + F{}, t1 = target[1] + F{}, t2 = target[2] + F{}, t3 = target[3] + F{};
    F index = L::Index(i);
    for (; i + L::N - 1 <= to; i += L::N, px += 4 * L::N, index += static_cast<float>(L::N)) {
        F t = Weights<L>(index, b);
        typename L::U old = Load<L>(px);
        typename L::U out = LerpChannel<L>(old, t0, t, 0) | LerpChannel<L>(old, t1, t, 1) |
                            LerpChannel<L>(old, t2, t, 2) | LerpChannel<L>(old, t3, t, 3);
        Store<L>(px, out);
    }
    return i;
}

template <class L>
inline int Smear4(uint8_t*& dst, const uint8_t*& src, int i, int to, const RowBrush b) {
    typename L::F index = L::Index(i);
    for (; i + L::N - 1 <= to; i += L::N, dst += 4 * L::N, src += 4 * L::N, index += static_cast<float>(L::N)) {
        typename L::F t = Weights<L>(index, b);
        typename L::U from = Load<L>(src), old = Load<L>(dst);
        typename L::U out{};
        for (int c = 0; c < 4; ++c)
            out |= LerpChannel<L>(old, L::ToF((from >> Shift(c)) & 0xFFu), t, c);
        Store<L>(dst, out);
    }
    return i;
}

// RGB pixels have no word of their own: one at a time, byte by byte.
inline float Lerp3(uint8_t old, float target, float t) {
    float o = old;
    return o + (target - o) * t + 0.5f;
}

}  // namespace
}  // namespace knead::paint
