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

// Two ways a picture's own edges bled into it as thin lines: a sprite sampled its opposite edge
// (textures repeat by default), and a sliced panel just taller than its margins squeezed its
// whole middle into one row, sampled from a mip level that averages in the margins.
TEST_F(UiRenderTest, PicturesShowNoLinesFromTheirEdges) {
    const Color32 white{255, 255, 255, 255}, dark{0, 0, 0, 255};
    // 4 x 4, bottom row dark, magnified 100 times: a repeating top edge blends toward the bottom row.
    auto sprite = std::make_shared<Texture>(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) sprite->SetPixel32(x, y, y == 0 ? dark : white);
    sprite->Apply();
    // 256 x 256 with mip maps, white inside an 8-texel dark ring; margins of 64 on every side.
    auto panelPicture = std::make_shared<Texture>(256, 256, TextureFormat::RGBA32, true);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            bool ring = x < 8 || y < 8 || x >= 248 || y >= 248;
            panelPicture->SetPixel32(x, y, ring ? dark : white);
        }
    panelPicture->Apply();

    SceneObject* canvas = AddCanvas();
    Image* picture = AddRect(canvas, "Picture", {-200, 300}, {400, 400})->AddComponent<Image>();
    picture->sprite = sprite;
    Image* panel = AddRect(canvas, "Pill", {0, -300}, {960, 130})->AddComponent<Image>();
    panel->sprite = panelPicture;
    panel->type = ImageType::Sliced;
    panel->border = {64, 64, 64, 64};
    Step();
    Frame f = Capture();

    UiRect p = picture->ScreenRect();
    Rgb top = f.AtScreen({p.x + p.width * 0.5f, p.YMax() - 0.5f});
    EXPECT_GE(top.r, 250) << "the sprite's top row blends in its bottom row";
    EXPECT_LE(f.AtScreen({p.x + p.width * 0.5f, p.y + 0.5f}).r, 5) << "the bottom row itself shows";

    // Down the panel's middle column, inside the ring (4 pixels here) and its blur: white only.
    UiRect r = panel->ScreenRect();
    int darkest = 255;
    for (float y = r.y + 10; y < r.YMax() - 10; y += 1) darkest = std::min(darkest, int(f.AtScreen({r.x + r.width * 0.5f, y}).r));
    EXPECT_GE(darkest, 250) << "a grey line through the panel's middle";
    EXPECT_LE(f.AtScreen({r.x + r.width * 0.5f, r.y + 1}).r, 5) << "the panel's ring itself shows";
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

// The glyph atlas keeps no copy in memory: when it grows, or fills up and starts again, the
// glyphs still on screen are rasterised anew into the texture, and the text looks the same.
TEST_F(UiRenderTest, TextLooksTheSameAfterTheAtlasGrowsOrStartsAgain) {
    SceneObject* canvas = AddCanvas();
    Text* label = AddLabel(canvas, "Тесто 42", {0, 500}, {800, 160}, Color(0.85f, 0.1f, 0.1f));
    Step();
    const Frame before = Capture();
    ASSERT_FALSE(before.rgba.empty());
    GlFont& font = frontEnd->Renderer().Ui().Font(label->bold);
    const int side = font.AtlasSize();
    int size = 200;
    // Large glyphs off screen until the atlas doubles, then until the largest one is full.
    while (font.AtlasSize() == side && size < 1000) font.Glyph('W', size++);
    ASSERT_EQ(font.AtlasSize(), 2 * side);
    Step();
    const Frame grown = Capture();
    EXPECT_EQ(grown.rgba, before.rgba) << "the text changed when the atlas grew";
    bool full = false;
    while (!full && size < 2000) full = !font.Glyph('W', size++).visible;
    ASSERT_TRUE(full);
    ASSERT_EQ(font.AtlasSize(), GlFont::kMaxAtlasSize);
    Step();  // the full atlas starts again with what is on screen
    const Frame again = Capture();
    EXPECT_EQ(again.rgba, before.rgba) << "the text changed when the atlas started again";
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
