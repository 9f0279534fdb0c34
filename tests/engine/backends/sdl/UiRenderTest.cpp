// The UI canvas drawn over the scene: label text lands inside its rect in its colour, images
// keep their exact sRGB colours, fills and wrapping lay out as asked, Cyrillic has glyphs.
#include <gtest/gtest.h>

#include "engine/backends/gl/GlRenderer.h"
#include "tests/engine/backends/sdl/FrontEndFixture.h"

namespace knead::platformtest {
namespace {

class UiRenderTest : public FrontEndTest {
protected:
    Text* AddLabel(SceneObject* canvas, const std::string& text, Vec2 position, Vec2 size, Color color) {
        SceneObject* o = AddRect(canvas, "Label", position, size);
        Text* t = o->AddComponent<Text>();
        t->text = text;
        t->fontSize = 80;
        t->color = color;
        t->bold = true;
        return t;
    }

    static bool IsTextColour(Rgb c) { return c.r > 150 && c.g < 90 && c.b < 90; }
};

TEST_F(UiRenderTest, LabelTextLandsInsideItsRectOnly) {
    SceneObject* canvas = AddCanvas();
    Text* label = AddLabel(canvas, "Тесто 42", {0, 500}, {800, 160}, Color(0.85f, 0.1f, 0.1f));
    Step();
    Frame f = Capture();
    UiRect r = label->ScreenRect();
    ASSERT_GT(r.width, 0);
    int inside = 0, outside = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            if (!IsTextColour(f.At(x, y))) continue;
            Vec2 p{x + 0.5f, f.height - y - 0.5f};
            bool in = p.x >= r.x - 1 && p.x <= r.XMax() + 1 && p.y >= r.y - 1 && p.y <= r.YMax() + 1;
            (in ? inside : outside)++;
        }
    EXPECT_GT(inside, 300) << "the label's text did not show";
    EXPECT_EQ(outside, 0);
    // No camera: the frame behind the UI is the kitchen's wall colour, not black.
    EXPECT_TRUE(IsNear(f.At(3, 3), ToRgb(Color::Hex(0xF6E7D8)), 1));
}

TEST_F(UiRenderTest, ImagesKeepTheirColoursAndFillFromTheLeft) {
    SceneObject* canvas = AddCanvas();
    SceneObject* bar = AddRect(canvas, "Bar", {0, 0}, {600, 100});
    Image* fill = bar->AddComponent<Image>();
    fill->color = Color::Hex(0x5CC15C);
    fill->type = ImageType::Filled;
    fill->fillMethod = FillMethod::Horizontal;
    fill->SetFillAmount(0.25f);
    Step();
    Frame f = Capture();
    UiRect r = fill->ScreenRect();
    float midY = r.y + r.height * 0.5f;
    EXPECT_TRUE(IsNear(f.AtScreen({r.x + r.width * 0.1f, midY}), {92, 193, 92}, 1));
    EXPECT_TRUE(IsNear(f.AtScreen({r.x + r.width * 0.4f, midY}), ToRgb(Color::Hex(0xF6E7D8)), 1));

    fill->fillMethod = FillMethod::Radial360;
    fill->SetFillAmount(0.5f);  // the right half, sweeping clockwise from the top
    Step();
    Frame g = Capture();
    EXPECT_TRUE(IsNear(g.AtScreen({r.x + r.width * 0.75f, midY}), {92, 193, 92}, 1));
    EXPECT_TRUE(IsNear(g.AtScreen({r.x + r.width * 0.25f, midY}), ToRgb(Color::Hex(0xF6E7D8)), 1));
}

TEST_F(UiRenderTest, LongTextWrapsWithinItsWidth) {
    SceneObject* canvas = AddCanvas();
    Text* label = AddLabel(canvas, "Knead the dough until it is smooth and soft", {0, 0}, {500, 600}, Color::Black());
    label->alignment = TextAlignment::TopLeft;
    std::vector<GlUiRenderer::GlyphBox> boxes;
    frontEnd->Renderer().Ui().LayoutText(*label, boxes);
    ASSERT_FALSE(boxes.empty());
    float top = boxes.front().y1, bottom = boxes.front().y0;
    for (const auto& b : boxes) {
        EXPECT_GE(b.x0, -250.5f);
        EXPECT_LE(b.x1, 250.5f);
        top = std::max(top, b.y1);
        bottom = std::min(bottom, b.y0);
    }
    EXPECT_GT(top - bottom, 2.5f * label->fontSize) << "expected at least three lines";
    EXPECT_LE(top, 300.5f) << "top-aligned text starts below the rect's top";

    label->wordWrap = false;
    frontEnd->Renderer().Ui().LayoutText(*label, boxes);
    float right = 0;
    for (const auto& b : boxes) right = std::max(right, b.x1);
    EXPECT_GT(right, 250.0f) << "without wrapping one line runs past the rect";
}

TEST_F(UiRenderTest, FontsCoverLatinAndCyrillic) {
    for (bool bold : {false, true}) {
        GlFont& font = frontEnd->Renderer().Ui().Font(bold);
        ASSERT_TRUE(font.IsLoaded());
        for (uint32_t cp : {uint32_t{'K'}, uint32_t{0x0422}, uint32_t{0x0436}, uint32_t{0x0451}})
            EXPECT_TRUE(font.HasGlyph(cp)) << std::hex << cp;
    }
    // A malformed byte reads as one replacement character and the rest still decodes.
    std::string text = "a\xff\xd0\xa2";
    size_t pos = 0;
    EXPECT_EQ(NextCodePoint(text, pos), uint32_t{'a'});
    EXPECT_EQ(NextCodePoint(text, pos), 0xFFFDu);
    EXPECT_EQ(NextCodePoint(text, pos), 0x0422u);
    EXPECT_EQ(pos, text.size());
    std::string cut = "\xd0";
    pos = 0;
    EXPECT_EQ(NextCodePoint(cut, pos), 0xFFFDu);
    EXPECT_EQ(pos, 1u);
}

}  // namespace
}  // namespace knead::platformtest
