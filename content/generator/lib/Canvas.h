// An RGBA picture drawn with anti-aliased signed-distance shapes, saved as PNG.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Math.h"

namespace knead::content {

// Signed distance in pixels, negative inside. Pixel centres sit at (x + 0.5, y + 0.5), y down.
using Sdf = std::function<float(Vec2)>;

class Canvas {
  public:
    Canvas(int width, int height, Color fill = Color::Clear());

    int Width() const { return width_; }
    int Height() const { return height_; }
    Color Get(int x, int y) const { return pixels_[static_cast<size_t>(y * width_ + x)]; }
    void Set(int x, int y, Color c) { pixels_[static_cast<size_t>(y * width_ + x)] = c; }

    // Composites c over the pixel with the given coverage (straight alpha, sRGB values).
    void Blend(int x, int y, Color c, float coverage);
    // Fills a shape, anti-aliased over one pixel.
    void Fill(const Sdf& shape, Color c);
    // Fills a shape with a colour that varies over the picture.
    void Fill(const Sdf& shape, const std::function<Color(Vec2)>& color);
    // A soft shadow of a shape: coverage falls off over `blur` pixels around its edge.
    void SoftShadow(const Sdf& shape, Color c, float blur);
    // Every pixel from a function (for textures).
    void Paint(const std::function<Color(Vec2)>& color);

    // PNG bytes; rgb drops the alpha channel. Deterministic.
    std::vector<uint8_t> EncodePng(bool rgb = false) const;

  private:
    int width_, height_;
    std::vector<Color> pixels_;
};

namespace sdf {

float Circle(Vec2 p, Vec2 centre, float radius);
// An axis-aligned box with rounded corners: centre, half size, corner radius.
float RoundedBox(Vec2 p, Vec2 centre, Vec2 half, float radius);
// A line segment with round ends (a capsule) of the given half thickness.
float Segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth);
// A closed polygon (any winding).
float Polygon(Vec2 p, const std::vector<Vec2>& points);
// A five-pointed star, point up.
std::vector<Vec2> StarPoints(Vec2 centre, float outer, float inner, int points = 5);
inline float Union(float a, float b) {
    return std::min(a, b);
}
inline float Intersect(float a, float b) {
    return std::max(a, b);
}
inline float Subtract(float a, float b) {
    return std::max(a, -b);
}
// Rounds a shape's corners by growing it (shrink the shape first by the same amount).
inline float Round(float d, float r) {
    return d - r;
}
// Smooth union of two shapes over k pixels (for soft blobby outlines).
float SmoothUnion(float a, float b, float k);

}  // namespace sdf

}  // namespace knead::content
