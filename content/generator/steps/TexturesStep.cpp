// Surface textures: wood grain, the dough paint base, bread crumb, water normal frames and
// particle sprites.
#include <cmath>

#include "engine/base/Random.h"
#include "lib/Canvas.h"
#include "lib/ContentContext.h"
#include "lib/ContentStep.h"
#include "lib/NoiseField.h"

namespace knead::content {

namespace {

constexpr float kTwoPi = 2.0f * kPi;

// Light and neutral: the material colour gives the wood its hue, so the counter and the board
// share one grain.
Canvas WoodGrain() {
    const int size = 256;
    NoiseField warp(11, 4, 4), fibres(12, 8, 96), knots(13, 3, 3);
    Canvas c(size, size);
    c.Paint([&](Vec2 p) {
        float u = p.x / size, v = p.y / size;
        // The v * 9 term turns the cosine below nine whole times over the height, so top and
        // bottom meet in the same phase; the sine makes one whole turn over the width for the same
        // reason. The noise bends the lines between.
        float r = v * 9.0f + warp.Fbm(u * 4, v * 4, 3) * 1.7f + 0.25f * std::sin(kTwoPi * u);
        // Knots push the lines aside only where the noise exceeds 0.72; the push is complete at
        // about 0.89.
        r += 0.6f * SmoothStep01((knots.At(u * 3, v * 3) - 0.72f) * 6.0f);
        float ring = 0.5f + 0.5f * std::cos(kTwoPi * r);
        // The tenth power keeps the dark lines thin: a full ring gives 0.55 + 0.12 = 0.67, half a
        // ring only about 0.03.
        float dark = std::pow(ring, 10.0f) * 0.55f + ring * ring * 0.12f;
        // The fibre noise is centred on 0, so it lightens as well as darkens; the sum can fall
        // below 0, hence the clamp.
        dark += (fibres.Fbm(u * 8, v * 96, 2) - 0.5f) * 0.24f;
        Color light{1.0f, 0.975f, 0.94f}, deep{0.80f, 0.72f, 0.63f};
        return Lerp(light, deep, Clamp01(dark));
    });
    return c;
}

// Pale with soft pores; the crumb material tints it.
Canvas Crumb() {
    const int size = 128;
    // A fixed seed gives the same pores on every run.
    RandomStream random(21);
    struct Pore {
        Vec2 c;
        Vec2 r;
    };
    std::vector<Pore> pores;
    for (int i = 0; i < 170; ++i) {
        float rad = random.Range(1.2f, 4.8f);
        pores.push_back({{random.Range(0.0f, float(size)), random.Range(0.0f, float(size))},
                         {rad * random.Range(1.0f, 1.8f), rad}});
    }
    NoiseField speckle(22, 32, 32);
    Canvas c(size, size);
    c.Paint([&](Vec2 p) {
        float shade = 0;
        for (const Pore& pore : pores) {
            // On the 128 px tile, a pixel at x 2 and a pore at x 126 are 124 apart directly but 4
            // across the edge.
            float dx = std::fabs(p.x - pore.c.x), dy = std::fabs(p.y - pore.c.y);
            dx = std::min(dx, size - dx);  // wrap: the texture tiles
            dy = std::min(dy, size - dy);
            float d =
                std::sqrt((dx / pore.r.x) * (dx / pore.r.x) + (dy / pore.r.y) * (dy / pore.r.y));
            // Overlapping pores take the deepest shade instead of adding up, so clusters do not
            // turn black.
            if (d < 1.0f) shade = std::max(shade, 1.0f - d * d);
        }
        float s = (speckle.Fbm(p.x / 4, p.y / 4, 2) - 0.5f) * 0.08f;
        Color base{1.0f - s, 0.99f - s, 0.97f - s};
        return Lerp(base, Color{0.80f, 0.75f, 0.68f}, shade * 0.85f);
    });
    return c;
}

// One frame of a looping ripple normal map (tangent space, +y up in the picture's v).
Canvas WaterNormals(int frame, int frames) {
    const int size = 128;
    struct Wave {
        int kx, ky, speed;
        float amp, phase;
    };
    // The wave counts and speeds must stay whole numbers. Whole waves fit the tile without a seam,
    // and whole cycles over the frame count make the last frame lead back to the first.
    const Wave waves[] = {{1, 2, 1, 0.9f, 0.3f},   {3, -1, -1, 0.6f, 1.7f},
                          {-2, 3, 2, 0.45f, 2.9f}, {5, 4, -2, 0.25f, 0.8f},
                          {-6, 5, 3, 0.18f, 4.1f}, {7, -8, 1, 0.12f, 5.3f}};
    float t = static_cast<float>(frame) / static_cast<float>(frames);
    Canvas c(size, size);
    c.Paint([&](Vec2 p) {
        float u = p.x / size, v = p.y / size;
        float du = 0, dv = 0;
        for (const Wave& w : waves) {
            float a = kTwoPi * (w.kx * u + w.ky * v + w.speed * t) + w.phase;
            // This is the slope of amp * sin(a), worked out directly, so no height map is needed.
            float g = w.amp * std::cos(a) * kTwoPi;
            du += g * w.kx;
            dv += g * w.ky;
        }
        // The v slope keeps its sign because v runs down the picture while the normal's y points
        // up. Still water gives (0, 0, 1), stored as (0.5, 0.5, 1).
        Vec3 n = Vec3{-du * 0.006f, dv * 0.006f, 1.0f}.Normalized();
        return Color{n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f, 1.0f};
    });
    return c;
}

// Colour stays white throughout and only alpha fades, so the edges do not darken. Alpha is 0.5 at
// half the radius and 0 from the rim outwards, corners included.
Canvas SoftDot() {
    const int size = 64;
    Canvas c(size, size);
    c.Paint([&](Vec2 p) {
        float r = (p - Vec2{size * 0.5f, size * 0.5f}).Length() / (size * 0.5f);
        float a = Clamp01(1.0f - r);
        return Color{1, 1, 1, a * a * (3 - 2 * a)};
    });
    return c;
}

Canvas Sparkle() {
    const int size = 64;
    Canvas c(size, size);
    c.Paint([&](Vec2 p) {
        float x = std::fabs(p.x - size * 0.5f) / (size * 0.5f),
              y = std::fabs(p.y - size * 0.5f) / (size * 0.5f);
        // Each arm falls off quickly across its width, and the linear factor brings it to 0 at the
        // picture's edge, so it is not cut off.
        float cross = std::max(std::exp(-x * 14.0f) * (1 - y), std::exp(-y * 14.0f) * (1 - x));
        float core = Clamp01(1.0f - std::sqrt(x * x + y * y) * 2.2f);
        return Color{1, 1, 1, Clamp01(cross + core * core)};
    });
    return c;
}

// Nine corners lie 19 to 28 px from the centre; with 2 px of rounding the outline stays inside the
// 32 px half width.
Canvas CrumbSprite() {
    const int size = 64;
    Canvas c(size, size);
    std::vector<Vec2> pts;
    RandomStream random(31);
    for (int i = 0; i < 9; ++i) {
        float a = kTwoPi * i / 9.0f;
        float r = size * random.Range(0.3f, 0.44f);
        pts.push_back({size * 0.5f + r * std::cos(a), size * 0.5f + r * std::sin(a)});
    }
    c.Fill([&](Vec2 p) { return sdf::Polygon(p, pts) - 2.0f; }, Color::White());
    return c;
}

void WriteTextures(ContentContext& ctx) {
    ctx.WriteBytes("textures/wood.png", WoodGrain().EncodePng(true));
    ctx.WriteBytes("textures/crumb.png", Crumb().EncodePng(true));
    // The dough paint base: plain white RGBA, painted over at run time.
    ctx.WriteBytes("textures/dough_paint.png", Canvas(128, 128, Color::White()).EncodePng());
    const int frames = 4;
    // The frame count goes into both the file names and the wave phase, so changing it keeps the
    // loop closed but changes the set of files.
    for (int f = 0; f < frames; ++f) {
        ctx.WriteBytes("textures/water_normal_" + std::to_string(f) + ".png",
                       WaterNormals(f, frames).EncodePng(true));
    }
    ctx.WriteBytes("textures/particle_dot.png", SoftDot().EncodePng());
    ctx.WriteBytes("textures/particle_sparkle.png", Sparkle().EncodePng());
    ctx.WriteBytes("textures/particle_crumb.png", CrumbSprite().EncodePng());
}

}  // namespace

KNEAD_CONTENT_STEP("textures", 200, WriteTextures);

}  // namespace knead::content
