// An RGBA picture drawn with anti-aliased signed-distance shapes.
#include "lib/Canvas.h"

#include <stb_image_write.h>

namespace knead::content {

// Rasterises shapes given as distance functions. Fill and SoftShadow measure the distance at each
// pixel centre, turn it into a coverage and let Blend composite the colour into one row-major
// pixel array, so later shapes lie on top of earlier ones; Paint overwrites pixels instead.
// EncodePng converts that array to bytes. The sdf functions hold no state and supply the
// distances, or outline points for Polygon.
Canvas::Canvas(int width, int height, Color fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width * height), fill) {}

void Canvas::Blend(int x, int y, Color c, float coverage) {
    float a = Clamp01(c.a * coverage);
    if (a <= 0.0f) return;
    Color& d = pixels_[static_cast<size_t>(y * width_ + x)];
    // Source-over with straight alpha: 0.5 over a pixel of alpha 0.5 gives 0.75, and the new
    // colour then weighs 0.5 / 0.75, two thirds.
    float outA = a + d.a * (1.0f - a);
    // Keeps mix from dividing by a vanishing alpha.
    if (outA <= 1e-6f) {
        d = Color::Clear();
        return;
    }
    auto mix = [&](float src, float dst) { return (src * a + dst * d.a * (1.0f - a)) / outA; };
    d = Color{mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), outA};
}

void Canvas::Fill(const Sdf& shape, Color c) {
    Fill(shape, [c](Vec2) { return c; });
}

void Canvas::Fill(const Sdf& shape, const std::function<Color(Vec2)>& color) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            Vec2 p{x + 0.5f, y + 0.5f};
            // A distance of -0.5 or less covers fully, 0 gives half and 0.5 or more nothing, which
            // makes the one-pixel soft edge.
            float cov = Clamp01(0.5f - shape(p));
            if (cov > 0.0f) Blend(x, y, color(p), cov);
        }
    }
}

void Canvas::SoftShadow(const Sdf& shape, Color c, float blur) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            float d = shape(Vec2{x + 0.5f, y + 0.5f});
            // Coverage is full at blur pixels inside the edge and gone at blur pixels outside.
            // blur must be above 0, as it divides.
            float cov = 1.0f - SmoothStep01((d + blur) / (2.0f * blur));
            if (cov > 0.0f) Blend(x, y, c, cov);
        }
    }
}

void Canvas::Paint(const std::function<Color(Vec2)>& color) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) Set(x, y, color(Vec2{x + 0.5f, y + 0.5f}));
    }
}

std::vector<uint8_t> Canvas::EncodePng(bool rgb) const {
    int comp = rgb ? 3 : 4;
    std::vector<uint8_t> raw;
    raw.reserve(pixels_.size() * static_cast<size_t>(comp));
    for (const Color& c : pixels_) {
        raw.push_back(ToByte(c.r));
        raw.push_back(ToByte(c.g));
        raw.push_back(ToByte(c.b));
        if (!rgb) raw.push_back(ToByte(c.a));
    }
    std::vector<uint8_t> png;
    // A global of stb_image_write, so it also applies to later PNG writes in the process.
    stbi_write_png_compression_level = 9;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            const auto* bytes = static_cast<const uint8_t*>(data);
            out->insert(out->end(), bytes, bytes + size);
        },
        &png, width_, height_, comp, raw.data(), width_ * comp);
    return png;
}

namespace sdf {

float Circle(Vec2 p, Vec2 centre, float radius) {
    return (p - centre).Length() - radius;
}

float RoundedBox(Vec2 p, Vec2 centre, Vec2 half, float radius) {
    // half includes the rounding: with half (10, 5) and radius 2, a point 10 right of the centre
    // gives d = (2, -3) and a distance of 2 + 0 - 2 = 0.
    Vec2 d{std::fabs(p.x - centre.x) - half.x + radius,
           std::fabs(p.y - centre.y) - half.y + radius};
    Vec2 outside{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
    return outside.Length() + std::min(std::max(d.x, d.y), 0.0f) - radius;
}

float Segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth) {
    Vec2 pa = p - a, ba = b - a;
    float len2 = ba.SqrLength();
    // Position of the nearest point along the segment, from 0 to 1; a zero-length segment becomes
    // a circle around a.
    float h = len2 > 0 ? Clamp01((pa.x * ba.x + pa.y * ba.y) / len2) : 0.0f;
    return (pa - ba * h).Length() - halfWidth;
}

float Polygon(Vec2 p, const std::vector<Vec2>& v) {
    size_t n = v.size();
    float d = (p - v[0]).SqrLength();
    float s = 1.0f;
    // j trails i and starts at the last point, which closes the outline. Distances stay squared
    // until the return.
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        Vec2 e = v[j] - v[i];
        Vec2 w = p - v[i];
        float t = Clamp01((w.x * e.x + w.y * e.y) / e.SqrLength());
        Vec2 b = w - e * t;
        d = std::min(d, b.SqrLength());
        // Each edge crossed by a horizontal ray from p flips the sign, so an odd count means
        // inside whatever the winding. One end is tested with >= and the other with <, so a shared
        // corner isn't counted twice.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

std::vector<Vec2> StarPoints(Vec2 centre, float outer, float inner, int points) {
    std::vector<Vec2> out;
    for (int i = 0; i < points * 2; ++i) {
        // Starts at -90 degrees, which is up because y points down; five points give steps of 36
        // degrees.
        float a = -kPi * 0.5f + kPi * static_cast<float>(i) / static_cast<float>(points);
        float r = (i % 2 == 0) ? outer : inner;
        out.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    return out;
}

float SmoothUnion(float a, float b, float k) {
    // Where a and b differ by k or more this is the plain minimum; where they are equal the result
    // is k / 4 lower.
    float h = Clamp01(0.5f + 0.5f * (b - a) / k);
    return b + (a - b) * h - k * h * (1.0f - h);
}

}  // namespace sdf

}  // namespace knead::content
