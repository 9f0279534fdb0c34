// The baking cell's three pictures: a pale raw loaf, a golden one baked right, and a burnt one
// with smoke rising (rows count from the top) (textures/ui/bake_raw.png, bake_right.png, bake_burnt.png).
// The golden loaf on the kitchen's cream is also the game's own icon (icons/app_192.png,
// app_512.png: the web page's and the installed app's).
#include <algorithm>
#include <functional>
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

// Draws the loaf as it stands in a 160 x 160 picture; `at` maps the canvas's pixels into that
// picture, `scale` its pixels to the canvas's.
void DrawLoaf(Canvas& c, const std::function<Vec2(Vec2)>& at, float scale, Color crust, Color score, bool smoke) {
    // Distances in the 160-pixel picture's units; times `scale` on the canvas.
    auto loaf = [&](Vec2 canvasP) {
        Vec2 p = at(canvasP);
        return sdf::Intersect(sdf::Circle(p, {80, 96}, 58), p.y - 112);
    };
    c.SoftShadow([&](Vec2 p) { return loaf(p - Vec2{0, 6 * scale}) * scale; }, Color(0.42f, 0.29f, 0.21f, 0.35f),
                 6 * scale);
    c.Fill([&](Vec2 p) { return loaf(p) * scale; }, Darker(crust, 0.62f));
    c.Fill([&](Vec2 p) { return (loaf(p) + 5) * scale; }, crust);
    c.Fill([&](Vec2 canvasP) {
        Vec2 p = at(canvasP);
        return std::min(sdf::Segment(p, {56, 78}, {104, 78}, 4), sdf::Segment(p, {80, 56}, {80, 100}, 4)) * scale;
    },
           score);
    if (smoke) {
        const Color grey(0.55f, 0.52f, 0.5f, 0.8f);
        for (int i = 0; i < 2; ++i) {
            const float x = 62.0f + 36 * i;
            c.Fill([&](Vec2 canvasP) {
                Vec2 p = at(canvasP);
                return std::min(sdf::Segment(p, {x, 30}, {x + 8, 18}, 4), sdf::Segment(p, {x + 8, 18}, {x, 6}, 4)) * scale;
            },
                   grey);
        }
    }
}

Canvas Loaf(Color crust, Color score, bool smoke) {
    Canvas c(160, 160);
    DrawLoaf(c, [](Vec2 p) { return p; }, 1.0f, crust, score, smoke);
    return c;
}

// Full-bleed (the launcher may cut it to a circle or a rounded square): the loaf fills the
// middle 70 %, inside the part every mask keeps.
Canvas AppIcon(int size) {
    Canvas c(size, size, Color::Hex(0xF6E7D2));
    const float scale = 0.7f * static_cast<float>(size) / 116.0f;  // the loaf is 116 px wide
    const float half = static_cast<float>(size) / 2;
    DrawLoaf(c, [&](Vec2 p) { return Vec2{(p.x - half) / scale + 80, (p.y - half) / scale + 79}; }, scale,
             Color::Hex(0xD39448), Color::Hex(0xF1CF93), false);
    return c;
}

void WriteBakeResultPictures(ContentContext& ctx) {
    ctx.WriteBytes("textures/ui/bake_raw.png", Loaf(Color::Hex(0xF3E5C6), Color::Hex(0xFFF8EA), false).EncodePng());
    ctx.WriteBytes("textures/ui/bake_right.png", Loaf(Color::Hex(0xD39448), Color::Hex(0xF1CF93), false).EncodePng());
    ctx.WriteBytes("textures/ui/bake_burnt.png", Loaf(Color::Hex(0x6B3A1E), Color::Hex(0x8E5A36), true).EncodePng());
    for (int size : {192, 512})
        ctx.WriteBytes("icons/app_" + std::to_string(size) + ".png", AppIcon(size).EncodePng(true));
}

}  // namespace

KNEAD_CONTENT_STEP("bake_result_pictures", 252, WriteBakeResultPictures);

}  // namespace knead::content
