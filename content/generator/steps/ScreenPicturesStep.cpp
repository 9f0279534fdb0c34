// Interface pictures of the start window, the settings panel and the order card
// (textures/ui/): the info and shop-bag icons, the switch pills, the coin counter's pill, the
// order bubble's tail and the customer's face.
#include <cmath>

#include "lib/Canvas.h"
#include "lib/ContentContext.h"
#include "lib/ContentStep.h"
#include "lib/Palette.h"

namespace knead::content {

namespace {

using namespace palette;

Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

const Color kShadowSoft = WithAlpha(kShadow, 0.26f);

void Write(ContentContext& ctx, const std::string& name, const Canvas& c) {
    ctx.WriteBytes("textures/ui/" + name + ".png", c.EncodePng());
}

// 128 x 128, drawn in the text colour like the other settings icons.
Canvas InfoIcon() {
    Canvas c(128, 128);
    c.Fill([](Vec2 p) { return sdf::Circle(p, {64, 30}, 11); }, kText);
    c.Fill([](Vec2 p) { return sdf::RoundedBox(p, {64, 76}, {10, 32}, 5); }, kText);
    c.Fill([](Vec2 p) { return sdf::RoundedBox(p, {56, 50}, {18, 6}, 4); }, kText);
    c.Fill([](Vec2 p) { return sdf::RoundedBox(p, {64, 104}, {24, 6}, 4); }, kText);
    return c;
}

// A shopping bag in warm coral with an arched handle: the tabbed shop's button.
Canvas ShopIcon() {
    Canvas c(128, 128);
    Color bag = Color::Hex(0xF08A7E), dark = Shade(bag, 0.72f);
    std::vector<Vec2> body = {{26, 46}, {102, 46}, {108, 112}, {20, 112}};
    auto bodySdf = [&](Vec2 p) { return sdf::Polygon(p, body) - 5; };
    c.SoftShadow([&](Vec2 p) { return bodySdf(p - Vec2{0, 4}); }, kShadowSoft, 5);
    // One arched handle over the opening.
    c.Fill([](Vec2 p) { return sdf::Intersect(std::fabs(sdf::Circle(p, {64, 46}, 24)) - 5.0f, p.y - 48); }, dark);
    c.Fill(bodySdf, bag);
    c.Fill([](Vec2 p) { return sdf::RoundedBox(p, {64, 52}, {40, 3}, 2); }, dark);
    // A little tag on the front, like a price ticket.
    c.Fill([](Vec2 p) { return sdf::Circle(p, {64, 84}, 13); }, Color::White());
    c.Fill([](Vec2 p) { return sdf::Circle(p, {64, 84}, 5); }, bag);
    return c;
}

// 200 x 112 switch pills: green with the knob on the right when on, pale grey with the knob on
// the left when off.
Canvas Toggle(bool on) {
    Canvas c(200, 112);
    Vec2 m{100, 54};
    Color fill = on ? kGreen : Color::Hex(0xD9D3CD);
    c.Fill([&](Vec2 p) { return sdf::RoundedBox(p, m + Vec2{0, 3}, {88, 42}, 42); }, Shade(fill, 0.85f));
    c.Fill([&](Vec2 p) { return sdf::RoundedBox(p, m, {88, 42}, 42); }, fill);
    Vec2 knob = m + Vec2{on ? 46.0f : -46.0f, 0};
    c.SoftShadow([&](Vec2 p) { return sdf::Circle(p, knob + Vec2{0, 4}, 34); }, WithAlpha(kShadow, 0.35f), 5);
    c.Fill([&](Vec2 p) { return sdf::Circle(p, knob, 34); }, Color::White());
    return c;
}

// 256 x 128, a fully rounded pill with a soft shadow; nine-slice borders 64 px left and right.
Canvas Pill() {
    Canvas c(256, 128);
    Vec2 m{128, 62}, half{116, 50};
    c.SoftShadow([&](Vec2 p) { return sdf::RoundedBox(p, m + Vec2{0, 5}, half, 50); }, kShadowSoft, 8);
    c.Fill([&](Vec2 p) { return sdf::RoundedBox(p, m, half, 50); }, Color::White());
    return c;
}

// 96 x 72: the speech bubble's tail under the order card, pointing down and left at the
// customer; its top edge sits inside the card.
Canvas BubbleTail() {
    Canvas c(96, 72);
    std::vector<Vec2> tail = {{20, 0}, {84, 0}, {14, 64}};
    c.SoftShadow([&](Vec2 p) { return sdf::Polygon(p - Vec2{0, 4}, tail) - 4; }, kShadowSoft, 6);
    c.Fill([&](Vec2 p) { return sdf::Polygon(p, tail) - 4; }, Color::White());
    return c;
}

// 160 x 160: a round, smiling customer in a baker's-shop cap.
Canvas Customer() {
    Canvas c(160, 160);
    Color skin = Color::Hex(0xF3C9A8), outline = Color::Hex(0xC98F6B);
    Vec2 m{80, 90};
    c.SoftShadow([&](Vec2 p) { return sdf::Circle(p, m + Vec2{0, 5}, 58); }, kShadowSoft, 6);
    c.Fill([&](Vec2 p) { return sdf::Circle(p, m, 62); }, outline);
    c.Fill([&](Vec2 p) { return sdf::Circle(p, m, 58); }, skin);
    // The cap: a band and a puffy top in the warm green of the interface.
    Color cap = Color::Hex(0x7CC58A), capDark = Shade(cap, 0.8f);
    c.Fill(
        [](Vec2 p) {
            return sdf::SmoothUnion(sdf::Circle(p, {80, 34}, 34),
                                    sdf::RoundedBox(p, {80, 48}, {52, 14}, 12), 8);
        },
        cap);
    c.Fill([](Vec2 p) { return sdf::RoundedBox(p, {80, 56}, {54, 7}, 6); }, capDark);
    for (float x : {58.0f, 102.0f}) {
        c.Fill([x](Vec2 p) { return sdf::Circle(p, {x, 90}, 7); }, kText);
        c.Fill([x](Vec2 p) { return sdf::Circle(p, {x + 2, 87}, 2.2f); }, Color::White());
        c.Fill([x](Vec2 p) { return sdf::Circle(p, {x + (x < 80 ? -6.0f : 6.0f), 112}, 10); },
               WithAlpha(Color::Hex(0xF08A7E), 0.55f));
    }
    c.Fill(
        [](Vec2 p) {
            return sdf::Intersect(std::fabs(sdf::Circle(p, {80, 100}, 20)) - 3.5f, 106 - p.y);
        },
        kText);
    return c;
}

void WriteScreenPictures(ContentContext& ctx) {
    Write(ctx, "icon_info", InfoIcon());
    Write(ctx, "icon_shop", ShopIcon());
    Write(ctx, "toggle_on", Toggle(true));
    Write(ctx, "toggle_off", Toggle(false));
    Write(ctx, "pill", Pill());
    Write(ctx, "bubble_tail", BubbleTail());
    Write(ctx, "customer", Customer());
}

}  // namespace

KNEAD_CONTENT_STEP("screen_pictures", 251, WriteScreenPictures);

}  // namespace knead::content
