// The baking cell's three pictures: a pale raw loaf, a golden one baked right, and a burnt one
// with smoke rising (rows count from the top) (textures/ui/bake_raw.png, bake_right.png, bake_burnt.png).
#include <algorithm>
#include <string>

#include "lib/Canvas.h"
#include "lib/ContentContext.h"
#include "lib/ContentStep.h"

namespace knead::content {

namespace {

// Draws three 160 x 160 loaf icons from distance functions and writes them as PNGs when the
// content step runs. One routine draws all three; only the two colours and the smoke flag differ.
// Layers go back to front (shadow, rim, crust, score, smoke), so their order matters.
Color Darker(Color c, float f) { return Color(c.r * f, c.g * f, c.b * f, c.a); }

Canvas Loaf(Color crust, Color score, bool smoke) {
    Canvas c(160, 160);
    // A circle of radius 58 cut off below row 112: the loaf spans rows 38 to 112 with a flat base.
    auto loaf = [](Vec2 p) { return sdf::Intersect(sdf::Circle(p, {80, 96}, 58), p.y - 112); };
    c.SoftShadow([&](Vec2 p) { return loaf(p - Vec2{0, 6}); }, Color(0.42f, 0.29f, 0.21f, 0.35f), 6);
    c.Fill([&](Vec2 p) { return loaf(p); }, Darker(crust, 0.62f));
    // Adding 5 to the distance shrinks the shape by 5 pixels, which leaves the darker fill showing
    // as a rim.
    c.Fill([&](Vec2 p) { return loaf(p) + 5; }, crust);
    c.Fill([&](Vec2 p) { return std::min(sdf::Segment(p, {56, 78}, {104, 78}, 4), sdf::Segment(p, {80, 56}, {80, 100}, 4)); },
           score);
    if (smoke) {
        const Color grey(0.55f, 0.52f, 0.5f, 0.8f);
        for (int i = 0; i < 2; ++i) {
            // Two wisps, starting at x = 62 and 98.
            const float x = 62.0f + 36 * i;
            c.Fill([&](Vec2 p) { return std::min(sdf::Segment(p, {x, 30}, {x + 8, 18}, 4), sdf::Segment(p, {x + 8, 18}, {x, 6}, 4)); },
                   grey);
        }
    }
    return c;
}

void WriteBakeResultPictures(ContentContext& ctx) {
    ctx.WriteBytes("textures/ui/bake_raw.png", Loaf(Color::Hex(0xF3E5C6), Color::Hex(0xFFF8EA), false).EncodePng());
    ctx.WriteBytes("textures/ui/bake_right.png", Loaf(Color::Hex(0xD39448), Color::Hex(0xF1CF93), false).EncodePng());
    ctx.WriteBytes("textures/ui/bake_burnt.png", Loaf(Color::Hex(0x6B3A1E), Color::Hex(0x8E5A36), true).EncodePng());
}

}  // namespace

KNEAD_CONTENT_STEP("bake_result_pictures", 252, WriteBakeResultPictures);

}  // namespace knead::content
