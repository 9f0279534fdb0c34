// The fast stamp and smear against a plain per-pixel version of the same float formula.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "game/painting/PaintKernels.h"
#include "game/painting/TextureMorphing.h"

using namespace knead;

namespace {

// old + (target - old) * t, rounded to nearest; t already clamped.
uint8_t Lerp(uint8_t old, float target, float t) {
    float o = old;
    // Adding 0.5 before the cast, which cuts off the fraction, does the rounding: from 0 towards
    // 255 at t = 8/9 the mix is 226.67, plus 0.5 is 227.17, stored as 227. With target in 0..255
    // and t in 0..1 the sum stays below 256, so the cast can't overflow.
    return static_cast<uint8_t>(o + (target - o) * t + 0.5f);
}

// Falls from `power` at the centre to 0 at distance r, quadratically, then clamps. With r = 3, a
// pixel at distance 2 has 1 - 4/9 = 5/9; power 1 keeps that, while power 3 gives 1.67, clamped to
// 1.
float Weight(int i, int j, float x, float y, float invR2, float power) {
    float dx = static_cast<float>(i) - x, dy = static_cast<float>(j) - y;
    float t = (1.0f - (dx * dx + dy * dy) * invR2) * power;
    return std::clamp(t, 0.0f, 1.0f);
}

// Both ends are inclusive. A box wholly off the texture has an end below its start, so the loops
// over it do nothing.
struct Box {
    int i0, i1, j0, j1;
};
// For x = 5, r = 3 and w = 16 the columns are 2 to 8. For x = -10 they are 0 to -7, which is
// empty.
Box Square(float x, float y, float r, int w, int h) {
    return {std::max(0, static_cast<int>(std::floor(x - r))), std::min(w - 1, static_cast<int>(std::floor(x + r))),
            std::max(0, static_cast<int>(std::floor(y - r))), std::min(h - 1, static_cast<int>(std::floor(y + r)))};
}

// Every pixel of the brush square, one at a time.
void ReferenceStamp(Texture& t, Vec2 uv, float r, Color cl, float power) {
    const int w = t.Width(), h = t.Height(), ch = t.BytesPerPixel();
    // No half-pixel offset: uv 5/16 on a texture 16 wide lands exactly on pixel 5, which then gets
    // the full weight.
    float x = uv.x * static_cast<float>(w), y = uv.y * static_cast<float>(h);
    // Targets stay floats: a channel of 0.5 aims at 127.5, and rounding it to a byte here would
    // change some results.
    const float target[4] = {Clamp01(cl.r) * 255.0f, Clamp01(cl.g) * 255.0f, Clamp01(cl.b) * 255.0f,
                             Clamp01(cl.a) * 255.0f};
    const float invR2 = 1.0f / (r * r);
    Box b = Square(x, y, r, w, h);
    for (int j = b.j0; j <= b.j1; ++j)
        for (int i = b.i0; i <= b.i1; ++i) {
            uint8_t* px = t.Data() + (static_cast<size_t>(j) * w + i) * ch;
            float wt = Weight(i, j, x, y, invR2, power);
            for (int c = 0; c < ch; ++c) px[c] = Lerp(px[c], target[c], wt);
        }
}

// Column by column, j ascending within a column, in place.
void ReferenceSmear(Texture& t, Vec2 centre, Vec2 dir, float power, float r) {
    // The length is tested before rounding. A stroke that passes has a component of at least 0.7
    // in size, which rounds to at least 1, so source and destination are never the same pixel.
    if (dir.SqrLength() < 1.0f) return;
    const int w = t.Width(), h = t.Height(), ch = t.BytesPerPixel();
    // In the default rounding mode halves go to the even neighbour, so 1.5 and 2.5 both become 2.
    const int dx = static_cast<int>(std::nearbyint(dir.x)), dy = static_cast<int>(std::nearbyint(dir.y));
    const float invR2 = 1.0f / (r * r);
    Box b = Square(centre.x, centre.y, r, w, h);
    // The loop order is part of the result. With a shift of (1, 0), column i writes into column i
    // + 1, which is read next, so colour travels on through the whole brush; swapping the loops or
    // reading from a copy would give other bytes.
    for (int i = b.i0; i <= b.i1; ++i)
        for (int j = b.j0; j <= b.j1; ++j) {
            int ti = i + dx, tj = j + dy;
            if (ti < 0 || ti >= w || tj < 0 || tj >= h) continue;
            const uint8_t* src = t.Data() + (static_cast<size_t>(j) * w + i) * ch;
            uint8_t* dst = t.Data() + (static_cast<size_t>(tj) * w + ti) * ch;
            // The weight belongs to the source pixel, not to the one being written.
            float wt = Weight(i, j, centre.x, centre.y, invR2, power);
            for (int c = 0; c < ch; ++c) dst[c] = Lerp(dst[c], src[c], wt);
        }
}

std::shared_ptr<Texture> Noise(std::mt19937& rng, int w, int h, TextureFormat f) {
    auto t = std::make_shared<Texture>(w, h, f, false);
    // The standard doesn't allow uint8_t as the type of this distribution, so ints are drawn and
    // narrowed.
    std::uniform_int_distribution<int> byte(0, 255);
    for (size_t k = 0; k < t->DataSize(); ++k) t->Data()[k] = static_cast<uint8_t>(byte(rng));
    return t;
}

// Both sides start from equal pixels and get the same calls; the test compares their bytes
// afterwards.
struct Pair {
    TextureMorphing fast;
    std::shared_ptr<Texture> reference;
};

void Fill(Pair& p, std::mt19937& rng, TextureFormat f) {
    std::uniform_int_distribution<int> size(1, 90);
    p.fast.Txture = Noise(rng, size(rng), size(rng), f);
    // No world runs here, so the size fields are set by hand to match the texture.
    p.fast.w = p.fast.Txture->Width();
    p.fast.h = p.fast.Txture->Height();
    p.reference = std::make_shared<Texture>(*p.fast.Txture);
}

// Radii from sub-pixel to larger than the texture; powers past 1 so that weights clamp.
float RandomRadius(std::mt19937& rng) {
    // Half the draws give 1.2 to 6 pixels and the other half 12 to 60, so small and large brushes
    // are equally common.
    return std::uniform_real_distribution<float>(0.2f, 1.0f)(rng) * (rng() % 2 ? 6.0f : 60.0f);
}
float RandomPower(std::mt19937& rng) { return std::uniform_real_distribution<float>(0.0f, 3.0f)(rng); }

const TextureFormat kFormats[] = {TextureFormat::RGBA32, TextureFormat::RGB24};

}  // namespace

TEST(PaintKernels, StampMatchesThePerPixelFormula) {
    // Every group width the CPU offers gives the same bytes.
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "eight-pixel groups where the CPU has them" : "four-pixel groups");
        paint::AllowWideKernels(wide);
        // Seeded anew for each width, so both kernel widths face the same sequence of textures and
        // brushes.
        std::mt19937 rng(7);
        // Centres reach a fifth of the texture beyond each edge, which exercises clipping on all
        // sides.
        std::uniform_real_distribution<float> uv(-0.2f, 1.2f), unit(0.0f, 1.0f);
        for (TextureFormat f : kFormats)
            for (int round = 0; round < 300; ++round) {
                Pair p;
                Fill(p, rng, f);
                // Four stamps land on one texture before the comparison, so the later ones also
                // work on already blended pixels.
                for (int k = 0; k < 4; ++k) {
                    Vec2 at{uv(rng), uv(rng)};
                    // Pixel-centred brushes too, where weights hit exact values.
                    if (k == 0) at = {std::floor(at.x * p.fast.w) / p.fast.w, std::floor(at.y * p.fast.h) / p.fast.h};
                    float r = RandomRadius(rng), power = RandomPower(rng);
                    Color cl(unit(rng), unit(rng), unit(rng), unit(rng));
                    p.fast.InsertPixels(at, r, cl, power);
                    ReferenceStamp(*p.reference, at, r, cl, power);
                }
                ASSERT_EQ(std::vector<uint8_t>(p.fast.Txture->Data(), p.fast.Txture->Data() + p.fast.Txture->DataSize()),
                          std::vector<uint8_t>(p.reference->Data(), p.reference->Data() + p.reference->DataSize()))
                    << "format " << static_cast<int>(f) << " round " << round;
            }
    }
    // The switch outlives this test, so wide kernels are allowed again for whatever runs next.
    paint::AllowWideKernels(true);
}

TEST(PaintKernels, SmearMatchesTheColumnByColumnFormula) {
    // Every group width the CPU offers gives the same bytes.
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "eight-pixel groups where the CPU has them" : "four-pixel groups");
        paint::AllowWideKernels(wide);
        std::mt19937 rng(11);
        // Positions are in pixels here, not uv, and the range reaches past both ends of textures
        // of up to 90 pixels.
        std::uniform_real_distribution<float> pos(-10.0f, 100.0f), shift(-12.0f, 12.0f);
        for (TextureFormat f : kFormats)
            for (int round = 0; round < 600; ++round) {
                Pair p;
                Fill(p, rng, f);
                for (int k = 0; k < 4; ++k) {
                    Vec2 at{pos(rng), pos(rng)};
                    Vec2 dir{shift(rng), shift(rng)};
                    // Strokes along one axis, where the carried colour runs within a row or column.
                    if (round % 4 == 1) dir.y = 0.2f * dir.y / 12.0f;
                    // Squeezes x into -0.2..0.2, which rounds to 0 and leaves a purely vertical
                    // shift.
                    if (round % 4 == 2) dir.x = 0.2f * dir.x / 12.0f;
                    // Whole shifts of 1 to 5 pixels along a row, where a pixel just written is
                    // read again a few pixels later, within or just past one group of four or
                    // eight.
                    if (round % 8 == 3) dir = {static_cast<float>(1 + rng() % 5), 0};
                    float r = RandomRadius(rng), power = RandomPower(rng);
                    // Morph takes power before radius, while InsertPixels takes radius first; both
                    // are floats, so a swap would compile.
                    p.fast.Morph(at, dir, power, r);
                    ReferenceSmear(*p.reference, at, dir, power, r);
                }
                ASSERT_EQ(std::vector<uint8_t>(p.fast.Txture->Data(), p.fast.Txture->Data() + p.fast.Txture->DataSize()),
                          std::vector<uint8_t>(p.reference->Data(), p.reference->Data() + p.reference->DataSize()))
                    << "format " << static_cast<int>(f) << " round " << round;
            }
    }
    paint::AllowWideKernels(true);
}

// A power that is not above 0 has no weight above 0 anywhere: nothing changes, also where the
// weight formula would turn positive outside the circle (a negative power there) or NaN.
TEST(PaintKernels, PowerNotAboveZeroPaintsNothing) {
    // Negative zero compares equal to 0, and NaN fails every comparison, so a guard written as
    // power <= 0 would let NaN through.
    const float kPowers[] = {0.0f, -0.0f, -0.5f, -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 rng(3);
    for (TextureFormat f : kFormats)
        for (float power : kPowers) {
            SCOPED_TRACE("format " + std::to_string(static_cast<int>(f)) + ", power " + std::to_string(power));
            TextureMorphing surface;
            surface.Txture = Noise(rng, 40, 30, f);
            surface.w = 40;
            surface.h = 30;
            const std::vector<uint8_t> before(surface.Txture->Data(), surface.Txture->Data() + surface.Txture->DataSize());
            for (float r : {3.0f, 12.0f, 50.0f}) {
                surface.InsertPixels({0.4f, 0.6f}, r, Color(1, 0, 0, 1), power);
                // Both strokes are longer than one pixel, so the early exit for short strokes
                // can't be what leaves the texture unchanged. One runs diagonally, the other along
                // a row.
                surface.Morph({15, 14}, {4, -3}, power, r);
                surface.Morph({15, 14}, {3, 0}, power, r);
            }
            EXPECT_EQ(std::vector<uint8_t>(surface.Txture->Data(), surface.Txture->Data() + surface.Txture->DataSize()),
                      before);
        }
}

// A colour channel that is NaN counts as 0, in the small-brush and the large-brush loops alike.
TEST(PaintKernels, NanColourChannelCountsAsZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::mt19937 rng(5);
    for (TextureFormat f : kFormats)
        for (float r : {3.0f, 40.0f}) {
            Pair p;
            p.fast.Txture = Noise(rng, 90, 90, f);
            p.fast.w = p.fast.h = 90;
            p.reference = std::make_shared<Texture>(*p.fast.Txture);
            p.fast.InsertPixels({0.5f, 0.5f}, r, Color(nan, 0.5f, 1, nan), 0.7f);
            // The reference gets 0 where the kernel gets NaN, so it never has to handle NaN
            // itself. In RGB24 only the red channel tests this, as alpha isn't stored.
            ReferenceStamp(*p.reference, {0.5f, 0.5f}, r, Color(0, 0.5f, 1, 0), 0.7f);
            EXPECT_EQ(std::vector<uint8_t>(p.fast.Txture->Data(), p.fast.Txture->Data() + p.fast.Txture->DataSize()),
                      std::vector<uint8_t>(p.reference->Data(), p.reference->Data() + p.reference->DataSize()))
                << "format " << static_cast<int>(f) << ", radius " << r;
        }
}
