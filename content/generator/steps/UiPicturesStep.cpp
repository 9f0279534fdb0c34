// Interface pictures (textures/ui/): panels and buttons for nine-slicing, coins, stars, marks,
// the hint hand, ingredient and shape icons, progress bars and settings icons.
#include <cmath>

#include "lib/Canvas.h"
#include "lib/ContentContext.h"
#include "lib/ContentStep.h"
#include "lib/Palette.h"

namespace knead::content {

namespace {

using namespace palette;

// Alpha is left alone, so a shaded translucent colour stays as translucent as before.
Color Shade(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}
Color Tint(Color c, float k) {
    return Lerp(c, Color::White(), k);
}
// The alpha is replaced, not multiplied, so any alpha already in the colour is lost.
Color WithAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}

// This turns the sample point, not the shape, so the angle is negated: looking up a point turned
// back by `degrees` makes the shape appear turned forward, clockwise with y running down. With 90
// degrees a point 1 px right of the centre is looked up 1 px above it, so the shape's top shows at
// the right. Distances are unchanged, so the result can go straight into a distance function.
Vec2 Rotate(Vec2 p, Vec2 centre, float degrees) {
    float a = -degrees * kDeg2Rad, c = std::cos(a), s = std::sin(a);
    Vec2 d = p - centre;
    return {centre.x + d.x * c - d.y * s, centre.y + d.x * s + d.y * c};
}

// A shape with an outline of `width` pixels around it.
void Outlined(Canvas& c, const Sdf& shape, Color fill, Color outline, float width) {
    // Subtracting `width` from the distance grows the shape, and the fill then covers all but the
    // added rim. The order matters: drawn second, the outline would hide the fill. The rim lies
    // wholly outside the shape, so the canvas needs that much room around it.
    c.Fill([&](Vec2 p) { return shape(p) - width; }, outline);
    c.Fill(shape, fill);
}

void Write(ContentContext& ctx, const std::string& name, const Canvas& c) {
    ctx.WriteBytes("textures/ui/" + name + ".png", c.EncodePng());
}

const Color kShadowSoft = WithAlpha(kShadow, 0.26f);

// 256 x 256; nine-slice borders 64 px. The panel's edge sits 20 px in, leaving room for the
// shadow.
Canvas Panel() {
    Canvas c(256, 256);
    // The edges lie at 20 and 236. With the 40 px corner radius the curves end 60 px in, inside
    // the 64 px nine-slice border, so stretching the middle does not distort them. The shadow
    // shape reaches 236 + 6 = 242, leaving 14 px for its soft edge.
    Vec2 centre{128, 128}, half{108, 108};
    c.SoftShadow(
        [&](Vec2 p) {
            return sdf::RoundedBox(p, centre + Vec2{0, 6}, half, 40);
        },
        kShadowSoft, 12);
    c.Fill([&](Vec2 p) { return sdf::RoundedBox(p, centre, half, 40); }, Color::White());
    return c;
}

// White with a grey lip below; tinted by the image colour (green primary, white secondary).
// 256 x 160; nine-slice borders 56 px.
Canvas Button() {
    Canvas c(256, 160);
    // The body spans y 14 to 138, higher than the middle, because the lip reaches 145 and the
    // shadow shape 148 below it. The corner curves end 52 px in from the sides and 54 px from the
    // top, just inside the 56 px border; a larger radius would need a larger border.
    Vec2 centre{128, 76}, half{116, 62};
    c.SoftShadow(
        [&](Vec2 p) {
            return sdf::RoundedBox(p, centre + Vec2{0, 10}, half, 40);
        },
        kShadowSoft, 8);
    // The same shape 7 px lower: the white face drawn next covers all of it but the strip that
    // forms the lip.
    c.Fill(
        [&](Vec2 p) {
            return sdf::RoundedBox(p, centre + Vec2{0, 7}, half, 40);
        },
        Color::Hex(0xCFCFCF));
    c.Fill([&](Vec2 p) { return sdf::RoundedBox(p, centre, half, 40); }, Color::White());
    return c;
}

// Built in the same order as Button, shadow, lip and then face, with the same offsets, so the two
// look alike side by side. The circle's centre is 4 px above the middle to leave room for the lip
// and shadow below.
Canvas RoundButton() {
    Canvas c(192, 192);
    Vec2 centre{96, 92};
    c.SoftShadow([&](Vec2 p) { return sdf::Circle(p, centre + Vec2{0, 10}, 80); }, kShadowSoft, 8);
    c.Fill([&](Vec2 p) { return sdf::Circle(p, centre + Vec2{0, 7}, 80); }, Color::Hex(0xCFCFCF));
    c.Fill([&](Vec2 p) { return sdf::Circle(p, centre, 80); }, Color::White());
    return c;
}

Canvas Coin() {
    Canvas c(128, 128);
    Vec2 m{64, 64};
    Color rim = Color::Hex(0xDFA22C);
    // The darker disc is 3 px lower than the rim, so a thin sliver of it shows at the bottom as
    // the coin's thickness.
    c.Fill([&](Vec2 p) { return sdf::Circle(p, m + Vec2{0, 3}, 58); }, Shade(rim, 0.85f));
    c.Fill([&](Vec2 p) { return sdf::Circle(p, m, 58); }, rim);
    c.Fill([&](Vec2 p) { return sdf::Circle(p, m, 49); }, kGold);
    // The absolute value turns the disc into a ring around its edge: every point within 2 px of
    // radius 41 is filled, which makes a 4 px line.
    c.Fill([&](Vec2 p) { return std::fabs(sdf::Circle(p, m, 41)) - 2.0f; }, WithAlpha(rim, 0.8f));
    auto star = sdf::StarPoints(m, 27, 12);
    c.Fill([&](Vec2 p) { return sdf::Polygon(p, star) - 2.0f; }, Color::Hex(0xFBDD78));
    // The highlight is what remains of the gold disc outside a slightly larger circle moved down
    // and to the right. That leaves a crescent at the upper left, about 8 px wide at its thickest:
    // 49 - (52 - 11.3).
    c.Fill(
        [&](Vec2 p) {
            return sdf::Intersect(sdf::Circle(p, m, 49), -(sdf::Circle(p, m + Vec2{8, 8}, 52)));
        },
        WithAlpha(Color::White(), 0.35f));
    return c;
}

// Both versions share the same outline geometry, so one can replace the other in place without a
// shift. Only the colours differ, and the filled one gets the extra shine.
Canvas Star(bool filled) {
    Canvas c(128, 128);
    Vec2 m{64, 68};
    auto pts = sdf::StarPoints(m, 54, 24);
    Color fill = filled ? kGold : Color::Hex(0xE6E3DF);
    Color outline = filled ? Color::Hex(0xDFA22C) : Color::Hex(0xCBC6C0);
    Outlined(
        c, [&](Vec2 p) { return sdf::Polygon(p, pts) - 4.0f; }, fill, outline, 5);
    if (filled) {
        auto shine = sdf::StarPoints(m + Vec2{-5, -6}, 30, 13);
        c.Fill([&](Vec2 p) { return sdf::Polygon(p, shine) - 3.0f; },
               WithAlpha(Color::White(), 0.3f));
    }
    return c;
}

Canvas Mark(bool right) {
    Canvas c(128, 128);
    Vec2 m{64, 64};
    Color base = right ? kGreen : kRed;
    // As on the coin, a darker disc 3 px lower gives the mark a lower edge.
    c.Fill([&](Vec2 p) { return sdf::Circle(p, m + Vec2{0, 3}, 58); }, Shade(base, 0.8f));
    c.Fill([&](Vec2 p) { return sdf::Circle(p, m, 58); }, base);
    if (right) {
        c.Fill(
            [&](Vec2 p) {
                // The two strokes share the point (55, 85), and their round ends make the corner
                // of the tick smooth without a separate joint.
                return sdf::Union(sdf::Segment(p, {36, 66}, {55, 85}, 9),
                                  sdf::Segment(p, {55, 85}, {93, 45}, 9));
            },
            Color::White());
    } else {
        c.Fill(
            [&](Vec2 p) {
                return sdf::Union(sdf::Segment(p, {42, 42}, {86, 86}, 9),
                                  sdf::Segment(p, {86, 42}, {42, 86}, 9));
            },
            Color::White());
    }
    return c;
}

// A white hand pointing up with its fingertip near the top centre (the hint's hot spot is
// at about (68, 10) of 160 x 160).
Canvas Hand() {
    Canvas c(160, 160);
    auto hand = [](Vec2 p) {
        // The stroke starts at y 22 with a radius of 13, so the white fingertip ends at y 9, next
        // to the hot spot named above, and the 5 px outline reaches y 4. Moving the finger means
        // moving the hot spot wherever it is used.
        float finger = sdf::Segment(p, {68, 22}, {68, 84}, 13);
        float knuckles = std::min({sdf::Circle(p, {93, 82}, 13), sdf::Circle(p, {115, 88}, 12),
                                   sdf::Circle(p, {133, 100}, 11)});
        float palm = sdf::RoundedBox(p, {96, 114}, {38, 28}, 20);
        float thumb = sdf::Segment(p, {62, 122}, {44, 100}, 11);
        // The smooth unions melt the parts into one field, so the outline runs round the whole
        // hand and no lines appear where finger, palm, knuckles and thumb meet. The creases are
        // drawn later for that reason.
        float d = sdf::SmoothUnion(finger, palm, 5);
        d = sdf::SmoothUnion(d, knuckles, 3);
        return sdf::SmoothUnion(d, thumb, 4);
    };
    auto cuff = [](Vec2 p) { return sdf::RoundedBox(p, {98, 148}, {32, 10}, 6); };
    // Subtracting the offset from the sample point moves the shape the other way, so the shadow
    // falls 4 px right and 6 px down.
    c.SoftShadow([&](Vec2 p) { return hand(p - Vec2{4, 6}); }, kShadowSoft, 6);
    Outlined(c, hand, Color::White(), kText, 5);
    // Creases between the curled fingers and along the thumb.
    c.Fill(
        [&](Vec2 p) {
            return std::min({sdf::Segment(p, {104, 78}, {104, 94}, 2.2f),
                             sdf::Segment(p, {125, 86}, {124, 100}, 2.2f),
                             sdf::Segment(p, {60, 108}, {72, 118}, 2.2f)});
        },
        kText);
    // A little warm shade along the lower palm keeps the white readable on pale backgrounds.
    c.Fill(
        [&](Vec2 p) {
            // The strip is the part of the hand that lies outside a copy moved up by 7 px and
            // shrunk by 1, so it follows the lower edges. Intersecting with the hand itself keeps
            // it off the outline.
            return sdf::Intersect(hand(p), -(hand(p + Vec2{0, 7}) + 1));
        },
        WithAlpha(Color::Hex(0xE8DED6), 0.9f));
    // The cuff comes last so that it covers the palm's lower outline and shade where the two
    // overlap.
    Outlined(c, cuff, Color::Hex(0x8FC9E8), kText, 4);
    return c;
}

Canvas FlourIcon(const FlourDef& f) {
    Canvas c(160, 160);
    // The narrow neck between the wide body and top gives the tied shape; the smooth unions round
    // the joints. Shadow, outline and fill all use this one function, so they cannot drift apart.
    auto sack = [](Vec2 p) {
        float body = sdf::RoundedBox(p, {80, 98}, {46, 50}, 34);
        float neck = sdf::RoundedBox(p, {80, 44}, {24, 10}, 6);
        float top = sdf::RoundedBox(p, {80, 30}, {34, 10}, 10);
        return sdf::SmoothUnion(sdf::SmoothUnion(body, neck, 10), top, 6);
    };
    // The outline is a darker version of the sack's own colour, so a new flour needs no separate
    // outline colour.
    Color outline = Shade(f.box, 0.62f);
    c.SoftShadow([&](Vec2 p) { return sack(p - Vec2{0, 5}); }, kShadowSoft, 6);
    Outlined(c, sack, f.box, outline, 5);
    c.Fill(
        [&](Vec2 p) {
            return sdf::RoundedBox(p, {80, 30}, {28, 6}, 6);
        },
        f.flour);  // flour at the top
    c.Fill([&](Vec2 p) { return sdf::RoundedBox(p, {80, 48}, {25, 4}, 3); }, outline);  // the tie
    // The label: a cream disc with a heap of the flour.
    c.Fill([&](Vec2 p) { return sdf::Circle(p, {80, 104}, 30); }, Color::Hex(0xFFF8EC));
    // The heap is a disc centred below the label and cut by a circle of radius 26, against the
    // label's 30. This leaves a 4 px cream margin at the sides and puts the heap's top at y 100.
    c.Fill(
        [&](Vec2 p) {
            return sdf::Intersect(sdf::Circle(p, {80, 128}, 28), sdf::Circle(p, {80, 104}, 26));
        },
        f.flour);
    // The ring is drawn after the heap so that the label's edge stays unbroken; it is 3 px wide,
    // half of it inside the disc.
    c.Fill([&](Vec2 p) { return std::fabs(sdf::Circle(p, {80, 104}, 30)) - 1.5f; }, outline);
    return c;
}

// The drawing is chosen by the filling's file name. A name that matches none of the branches ends
// in the last one and is drawn as berries, so a new filling of another kind needs its own branch.
// Its three shades come from the one colour in the definition.
Canvas FillingIcon(const FillingDef& f) {
    Canvas c(160, 160);
    Color base = f.color, outline = Shade(f.color, 0.6f), light = Tint(f.color, 0.45f);
    // The helper has to be called before the shape itself is drawn, or the shadow would lie on top
    // of it.
    auto shadow = [&](const Sdf& s) {
        c.SoftShadow([&](Vec2 p) { return s(p - Vec2{0, 5}); }, kShadowSoft, 6);
    };
    if (f.file == "raisin") {
        struct R {
            Vec2 c;
            Vec2 h;
            float a;
        } rs[] = {{{58, 92}, {28, 20}, -25}, {{104, 96}, {27, 19}, 30}, {{82, 62}, {28, 20}, 5}};
        // Each raisin is finished, shadow, body and wrinkles, before the next begins, so later
        // ones lie on earlier ones and cast their shadow on them.
        for (const R& r : rs) {
            // The point is turned about the raisin's centre and then tested against an upright
            // box. The corner radius of 18 is just under the smallest half height of 19; a raisin
            // flatter than 18 would need a smaller radius.
            Sdf s = [r](Vec2 p) { return sdf::RoundedBox(Rotate(p, r.c, r.a), r.c, r.h, 18); };
            shadow(s);
            Outlined(c, s, base, outline, 4);
            c.Fill(
                [&](Vec2 p) {
                    // The wrinkles are placed in the raisin's own turned frame, so they tilt with
                    // it.
                    Vec2 q = Rotate(p, r.c, r.a);
                    return std::min(sdf::Segment(q, r.c + Vec2{-14, -6}, r.c + Vec2{6, -9}, 2.5f),
                                    sdf::Segment(q, r.c + Vec2{-6, 6}, r.c + Vec2{14, 3}, 2.5f));
                },
                light);
        }
    } else if (f.file == "walnut") {
        // The four lobes are joined sharply, which leaves notches between them, and only the
        // central disc is blended in. That gives the bumpy rim with a filled middle.
        auto nut = [](Vec2 p) {
            float d = std::min({sdf::Circle(p, {62, 70}, 30), sdf::Circle(p, {98, 70}, 30),
                                sdf::Circle(p, {62, 104}, 28), sdf::Circle(p, {98, 104}, 28)});
            return sdf::SmoothUnion(d, sdf::Circle(p, {80, 88}, 36), 8);
        };
        shadow(nut);
        Outlined(c, nut, base, outline, 5);
        c.Fill(
            [&](Vec2 p) {
                return std::min({sdf::Segment(p, {80, 52}, {80, 124}, 3),
                                 sdf::Segment(p, {56, 86}, {70, 80}, 2.5f),
                                 sdf::Segment(p, {104, 86}, {90, 80}, 2.5f),
                                 sdf::Segment(p, {60, 110}, {72, 102}, 2.5f),
                                 sdf::Segment(p, {100, 110}, {88, 102}, 2.5f)});
            },
            outline);
        c.Fill([&](Vec2 p) { return sdf::Circle(p, {64, 62}, 8); }, WithAlpha(light, 0.8f));
    } else if (f.file == "chocolate") {
        auto bar = [](Vec2 p) {
            return sdf::RoundedBox(Rotate(p, {80, 84}, -12), {80, 84}, {50, 42}, 10);
        };
        shadow(bar);
        Outlined(c, bar, base, outline, 5);
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) {
                // The four centres are (58, 64), (102, 64), (58, 104) and (102, 104), even about
                // the bar's centre (80, 84). They are given for the upright bar, and the sample
                // point is turned about that centre by the same -12 degrees, so squares and bar
                // stay aligned.
                Vec2 cc{58.0f + 44 * i, 64.0f + 40 * j};
                c.Fill(
                    [&](Vec2 p) {
                        return sdf::RoundedBox(Rotate(p, {80, 84}, -12), cc, {17, 14}, 5);
                    },
                    Tint(base, 0.18f));
                // A smaller square in the bar's colour, moved 2 px right and down, covers most of
                // the lighter one. What stays visible is 6 px at the left and top and 2 px at the
                // right and bottom, which reads as a raised edge.
                c.Fill(
                    [&](Vec2 p) {
                        return sdf::RoundedBox(Rotate(p, {80, 84}, -12), cc + Vec2{2, 2}, {13, 10},
                                               4);
                    },
                    base);
            }
        }
    } else if (f.file == "cheese") {
        // Both polygons share the edge at y 74, so together they form one solid whose outline has
        // no gap.
        std::vector<Vec2> top = {{30, 74}, {128, 52}, {132, 74}};
        std::vector<Vec2> side = {{30, 74}, {132, 74}, {132, 118}, {30, 118}};
        auto wedge = [&](Vec2 p) {
            return std::min(sdf::Polygon(p, top), sdf::Polygon(p, side)) - 4;
        };
        shadow(wedge);
        Outlined(c, wedge, base, outline, 4);
        // The top face is grown by the same 4 px as the whole wedge, so it fills right up to the
        // outline; drawn after the body, it also covers 4 px below the shared edge.
        c.Fill([&](Vec2 p) { return sdf::Polygon(p, top) - 4; }, Tint(base, 0.35f));
        for (Vec2 h : {Vec2{56, 96}, Vec2{92, 104}, Vec2{112, 88}, Vec2{72, 110}}) {
            c.Fill([&](Vec2 p) { return sdf::Circle(p, h, h.x > 100 ? 6.0f : 8.0f); },
                   Shade(base, 0.8f));
        }
    } else {  // berries
        // Only the blueberry has a star-shaped crown; the other names that come here get a small
        // dot. The body is the same for both, coloured by the definition.
        bool blue = f.file == "blueberry";
        Vec2 centres[] = {{56, 96}, {104, 96}, {80, 60}};
        for (Vec2 m : centres) {
            Sdf s = [m](Vec2 p) { return sdf::Circle(p, m, 28); };
            shadow(s);
            Outlined(c, s, base, outline, 4);
            c.Fill(
                [&](Vec2 p) {
                    return sdf::Circle(p, m + Vec2{-10, -10}, 7);
                },
                WithAlpha(Color::White(), 0.45f));
            if (blue) {
                auto crown = sdf::StarPoints(m + Vec2{4, -4}, 9, 4);
                c.Fill([&](Vec2 p) { return sdf::Polygon(p, crown); }, outline);
            } else {
                c.Fill([&](Vec2 p) { return sdf::Circle(p, m + Vec2{6, -8}, 3); }, outline);
            }
        }
    }
    return c;
}

// "round" and "square" have their own outline and scoring; any other name gets the oval loaf with
// three slashes. The outline and score choices are made separately, so a new shape needs a branch
// in both.
Canvas ShapeIcon(const std::string& shape) {
    Canvas c(160, 160);
    Color crust = Color::Hex(0xD39448), outline = Shade(crust, 0.62f), score = Color::Hex(0xF1CF93);
    Sdf loaf;
    if (shape == "round") {
        // A distance of p.y - 120 is negative above y 120, so the intersection cuts the disc there
        // and gives the loaf a flat base. The disc alone would run on to y 162.
        loaf = [](Vec2 p) { return sdf::Intersect(sdf::Circle(p, {80, 104}, 58), p.y - 120); };
    } else if (shape == "square") {
        loaf = [](Vec2 p) {
            return sdf::SmoothUnion(sdf::RoundedBox(p, {80, 96}, {52, 28}, 10),
                                    sdf::RoundedBox(p, {80, 70}, {56, 24}, 22), 6);
        };
    } else {
        loaf = [](Vec2 p) {
            // The ellipse is a unit circle in scaled coordinates, brought back to pixels by the
            // half height. The edge is exact, but away from it the value is a true distance only
            // along the vertical axis. Sideways it grows more slowly, 34 for every 66 px, so the
            // outline comes out nearly twice as wide at the loaf's tips.
            Vec2 q{(p.x - 80) / 66, (p.y - 92) / 34};
            return (q.Length() - 1.0f) * 34.0f;
        };
    }
    c.SoftShadow([&](Vec2 p) { return loaf(p - Vec2{0, 6}); }, kShadowSoft, 6);
    Outlined(
        c, [&](Vec2 p) { return loaf(p) - 2; }, crust, outline, 5);
    if (shape == "round") {
        c.Fill(
            [&](Vec2 p) {
                return std::min(sdf::Segment(p, {56, 84}, {104, 84}, 4),
                                sdf::Segment(p, {80, 62}, {80, 106}, 4));
            },
            score);
    } else if (shape == "square") {
        c.Fill([&](Vec2 p) { return sdf::Segment(p, {46, 66}, {114, 66}, 4); }, score);
    } else {
        for (int i = 0; i < 3; ++i) {
            // The slashes are centred near x 54, 82 and 110; the middle one runs from (74, 100) up
            // to (90, 78).
            float x = 52.0f + 28 * i;
            c.Fill([&](Vec2 p) { return sdf::Segment(p, {x - 6, 100}, {x + 10, 78}, 4); }, score);
        }
    }
    c.Fill(
        [&](Vec2 p) {
            // Adding 10 shrinks the loaf, which keeps the light off the crust's edge. From that, a
            // copy moved 8 px left and 10 px up is taken away, so a band along the lower right
            // remains.
            return sdf::Intersect(loaf(p) + 10, -(loaf(p + Vec2{8, 10}) + 8));
        },
        WithAlpha(Color::White(), 0.25f));
    return c;
}

// 256 x 64 pills; nine-slice borders 32 px left and right.
Canvas ProgressBack() {
    Canvas c(256, 64);
    // The radius equals the half height, which makes the ends half circles. They end at 4 + 28 =
    // 32 px, exactly the nine-slice border, so only the straight part stretches.
    Vec2 m{128, 32}, half{124, 28};
    c.Fill([&](Vec2 p) { return sdf::RoundedBox(p, m, half, 28); }, Color::Hex(0xE9DED4));
    // The part of the pill outside a copy moved 5 px down is a darker strip along the top edge,
    // which makes the track look hollow.
    c.Fill(
        [&](Vec2 p) {
            return sdf::Intersect(sdf::RoundedBox(p, m, half, 28),
                                  -sdf::RoundedBox(p, m + Vec2{0, 5}, half, 28));
        },
        Color::Hex(0xD8CABD));
    return c;
}

Canvas ProgressFill() {
    Canvas c(256, 64);
    // This is 4 px smaller on every side than the track, so the track shows as an even frame when
    // both are drawn at the same size. The ends again finish at 8 + 24 = 32 px.
    Vec2 m{128, 32}, half{120, 24};
    c.Fill([&](Vec2 p) { return sdf::RoundedBox(p, m, half, 24); }, Color::Hex(0xE2E2E2));
    // Moving the centre up by 3 and cutting the half height by 3 keeps the top edge at y 8 and
    // raises the bottom from 56 to 50, which leaves a 6 px grey lip below.
    c.Fill(
        [&](Vec2 p) {
            return sdf::RoundedBox(p, m - Vec2{0, 3}, half - Vec2{0, 3}, 21);
        },
        Color::White());
    c.Fill(
        [&](Vec2 p) {
            return sdf::RoundedBox(p, {128, 18}, {104, 4}, 4);
        },
        WithAlpha(Color::White(), 0.6f));
    return c;
}

// `w` is half the line's width: the ring covers r - w to r + w, so Ring(p, c, 20, 4.5f) is 9 px
// wide.
float Ring(Vec2 p, Vec2 c, float r, float w) {
    return std::fabs(sdf::Circle(p, c, r)) - w;
}

// A name that matches no branch leaves the canvas blank and raises no error, so a misspelt kind
// shows up as an empty picture. The on and off pairs share their base drawing, so switching
// between them does not move the symbol.
Canvas Icon(const std::string& kind) {
    Canvas c(128, 128);
    Color ink = kText;
    if (kind == "settings") {
        c.Fill(
            [&](Vec2 p) {
                float d = sdf::Circle(p, {64, 64}, 34);
                // One tooth is defined at the top and the sample point is turned in eight steps of
                // 45 degrees to repeat it. The tooth reaches down to y 36 and the disc up to y 30,
                // so they overlap and join without a gap.
                for (int i = 0; i < 8; ++i) {
                    Vec2 q = Rotate(p, {64, 64}, 45.0f * i);
                    d = std::min(d, sdf::RoundedBox(q, {64, 24}, {10, 12}, 4));
                }
                // The hole is subtracted after the teeth are joined, so it stays transparent and
                // the background shows through.
                return sdf::Subtract(d, sdf::Circle(p, {64, 64}, 15));
            },
            ink);
    } else if (kind == "sound_on" || kind == "sound_off") {
        std::vector<Vec2> speaker = {{24, 50}, {44, 50}, {66, 28}, {66, 100}, {44, 78}, {24, 78}};
        c.Fill([&](Vec2 p) { return sdf::Polygon(p, speaker) - 4; }, ink);
        if (kind == "sound_on") {
            c.Fill(
                [&](Vec2 p) {
                    float arcs = std::min(Ring(p, {66, 64}, 20, 4.5f), Ring(p, {66, 64}, 36, 4.5f));
                    // The rings are whole circles around the speaker's mouth; keeping only x above
                    // 76 leaves the arcs on the right, clear of the speaker, whose edge is at x
                    // 70.
                    return sdf::Intersect(arcs, 76 - p.x);
                },
                ink);
        } else {
            c.Fill(
                [&](Vec2 p) {
                    return std::min(sdf::Segment(p, {80, 48}, {108, 80}, 5),
                                    sdf::Segment(p, {108, 48}, {80, 80}, 5));
                },
                kRed);
        }
    } else if (kind == "vibration_on" || kind == "vibration_off") {
        c.Fill(
            [&](Vec2 p) {
                // The absolute value makes the phone a hollow frame 9 px wide, centred on the
                // box's edge.
                return std::fabs(sdf::RoundedBox(p, {64, 64}, {20, 34}, 8)) - 4.5f;
            },
            ink);
        c.Fill([&](Vec2 p) { return sdf::RoundedBox(p, {64, 88}, {6, 2.5f}, 2); }, ink);
        if (kind == "vibration_on") {
            for (float side : {-1.0f, 1.0f}) {
                c.Fill(
                    [&](Vec2 p) {
                        // For side -1 the point is mirrored about x 64: a pixel at x 24 is looked
                        // up at x 104. The right-hand zigzag is therefore drawn on both sides from
                        // one set of points.
                        Vec2 q{64 + (p.x - 64) * side, p.y};
                        return std::min(
                            sdf::Segment(q, {96, 44}, {104, 54}, 4),
                            std::min(sdf::Segment(q, {104, 54}, {96, 64}, 4),
                                     std::min(sdf::Segment(q, {96, 64}, {104, 74}, 4),
                                              sdf::Segment(q, {104, 74}, {96, 84}, 4))));
                    },
                    ink);
            }
        } else {
            c.Fill([&](Vec2 p) { return sdf::Segment(p, {30, 104}, {98, 24}, 5); }, kRed);
        }
    } else if (kind == "close") {
        c.Fill(
            [&](Vec2 p) {
                return std::min(sdf::Segment(p, {38, 38}, {90, 90}, 9),
                                sdf::Segment(p, {90, 38}, {38, 90}, 9));
            },
            kTextLight);
    } else if (kind == "lock") {
        // Cutting the ring at y 60 leaves the arch of the shackle and its two legs. They reach
        // below y 56, where the body begins, so no gap opens between them.
        c.Fill([&](Vec2 p) { return sdf::Intersect(Ring(p, {64, 52}, 22, 6), p.y - 60); }, ink);
        c.Fill([&](Vec2 p) { return sdf::RoundedBox(p, {64, 58}, {28, 2}, 1); }, ink);
        c.Fill(
            [&](Vec2 p) {
                // The keyhole is a disc and a short stroke joined into one shape and taken out of
                // the body, so it is a real hole and not a painted one.
                return sdf::Subtract(sdf::RoundedBox(p, {64, 82}, {34, 26}, 8),
                                     sdf::Union(sdf::Circle(p, {64, 78}, 6),
                                                sdf::Segment(p, {64, 80}, {64, 92}, 3)));
            },
            ink);
    } else if (kind == "knife") {
        std::vector<Vec2> blade = {{20, 76}, {78, 64}, {78, 84}, {34, 84}};
        c.Fill(
            [&](Vec2 p) {
                // Blade and handle are turned about the same centre by the same angle, so they can
                // be laid out upright, meeting at x 78. Change both angles together or the knife
                // comes apart.
                return sdf::Polygon(Rotate(p, {64, 64}, -30), blade) - 3;
            },
            Color::Hex(0xC9D0D7));
        c.Fill(
            [&](Vec2 p) {
                return sdf::RoundedBox(Rotate(p, {64, 64}, -30), {96, 74}, {18, 8}, 6);
            },
            Color::Hex(0x8A5A3C));
    } else if (kind == "bowl") {
        c.Fill(
            [&](Vec2 p) {
                // Keeping only y below 52 leaves the lower half of the disc. The rim is drawn
                // afterwards and covers the straight cut.
                return sdf::Intersect(sdf::Circle(p, {64, 52}, 48), 52 - p.y);
            },
            Color::Hex(0x8ED1BE));
        c.Fill(
            [&](Vec2 p) {
                return sdf::RoundedBox(p, {64, 52}, {52, 5}, 5);
            },
            Color::Hex(0x6BB7A3));
        c.Fill(
            [&](Vec2 p) {
                return sdf::RoundedBox(p, {64, 102}, {18, 5}, 4);
            },
            Color::Hex(0x6BB7A3));
    } else if (kind == "room") {
        // Roof and walls are one polygon with the eaves as its outer corners, so there is no seam
        // between them; the door is painted white on top and is not a hole.
        std::vector<Vec2> house = {{64, 20},  {108, 58}, {98, 58}, {98, 104},
                                   {30, 104}, {30, 58},  {20, 58}};
        c.Fill([&](Vec2 p) { return sdf::Polygon(p, house) - 3; }, Color::Hex(0xF08A7E));
        c.Fill([&](Vec2 p) { return sdf::RoundedBox(p, {64, 86}, {12, 18}, 4); }, Color::White());
    }
    return c;
}

void WriteUiPictures(ContentContext& ctx) {
    Write(ctx, "panel", Panel());
    Write(ctx, "button", Button());
    Write(ctx, "button_round", RoundButton());
    Write(ctx, "coin", Coin());
    Write(ctx, "star", Star(true));
    Write(ctx, "star_empty", Star(false));
    Write(ctx, "check", Mark(true));
    Write(ctx, "cross", Mark(false));
    Write(ctx, "hand", Hand());
    Write(ctx, "progress_back", ProgressBack());
    Write(ctx, "progress_fill", ProgressFill());
    // The flours, fillings and shapes come from the palette's lists, so a new entry there gets a
    // picture without a change here. The file names are built from the entry's own name, so two
    // entries must not share one.
    for (const FlourDef& f : Flours()) Write(ctx, "flour_" + f.file, FlourIcon(f));
    for (const FillingDef& f : Fillings()) Write(ctx, "filling_" + f.file, FillingIcon(f));
    for (const std::string& s : ShapeNames()) Write(ctx, "shape_" + s, ShapeIcon(s));
    // Each string serves both as the branch looked up in Icon and as the end of the file name, so
    // it has to match Icon's spelling exactly.
    for (const char* kind : {"settings", "sound_on", "sound_off", "vibration_on", "vibration_off",
                             "close", "lock", "knife", "bowl", "room"}) {
        Write(ctx, std::string("icon_") + kind, Icon(kind));
    }
}

}  // namespace

KNEAD_CONTENT_STEP("ui_pictures", 250, WriteUiPictures);

}  // namespace knead::content
