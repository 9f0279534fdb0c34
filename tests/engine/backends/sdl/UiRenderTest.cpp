// The UI canvas drawn over the scene: label text lands inside its rect in its colour, images
// keep their exact sRGB colours, fills and wrapping lay out as asked, Cyrillic has glyphs.
#include <gtest/gtest.h>

#include <map>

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
    // Both faces in one frame, each from its own atlas: the regular glyphs lie past a large
    // glyph that the bold atlas does not have, where that atlas is empty.
    Text* label = AddLabel(canvas, "Тесто 42", {0, 500}, {800, 160}, Color(0.85f, 0.1f, 0.1f));
    Text* regular = AddLabel(canvas, "jumps", {0, -300}, {800, 160}, Color(0.85f, 0.1f, 0.1f));
    regular->bold = false;
    frontEnd->Renderer().Ui().Font(false).Glyph('W', 400);
    Step();
    Frame f = Capture();
    for (Text* text : {label, regular}) {
        SCOPED_TRACE(text->text);
        UiRect r = text->ScreenRect();
        ASSERT_GT(r.width, 0);
        int inside = 0, outside = 0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                if (!IsTextColour(f.At(x, y))) continue;
                Vec2 p{x + 0.5f, f.height - y - 0.5f};
                bool in = p.x >= r.x - 1 && p.x <= r.XMax() + 1 && p.y >= r.y - 1 && p.y <= r.YMax() + 1;
                bool inOther = (text == label ? regular : label)->ScreenRect().Contains(p);
                if (!inOther) (in ? inside : outside)++;
            }
        EXPECT_GT(inside, 300) << "the label's text did not show";
        EXPECT_EQ(outside, 0);
    }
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

// Graphics share a draw call: text of either face, plain colour and pictures from up to four
// picture arrays join one call; a picture too big for an array is a texture of its own, and a
// call holds one of those. The merged calls draw exactly what one call per graphic, each
// picture from its own texture, draws, in the same order (the graphics overlap, so an order, a
// layer or a sampler mixed up shows).
TEST_F(UiRenderTest, MergedDrawsShowWhatOneDrawPerGraphicShows) {
    auto picture = [](int width, int height, bool mipMaps, Color32 a, Color32 b) {
        auto t = std::make_shared<Texture>(width, height, TextureFormat::RGBA32, mipMaps);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) t->SetPixel32(x, y, (x / 4 + y / 4) % 2 ? a : b);
        t->Apply();
        return t;
    };
    std::map<char, std::shared_ptr<Texture>> pictures;
    // Two of one size and sampling (layers of one array), drawn at half their size from mip levels.
    pictures['A'] = picture(256, 256, true, {40, 90, 200, 255}, {230, 200, 60, 200});
    pictures['B'] = picture(256, 256, true, {200, 60, 60, 255}, {60, 200, 90, 160});
    pictures['C'] = picture(128, 64, false, {20, 20, 20, 255}, {250, 250, 250, 120});
    // Too wide for an array.
    pictures['L'] = picture(600, 16, false, {120, 40, 160, 255}, {250, 160, 40, 255});
    pictures['M'] = picture(640, 16, false, {40, 160, 120, 255}, {160, 40, 40, 255});
    for (char d = '1'; d <= '5'; ++d)  // five sizes: five arrays
        pictures[d] = picture(16, 16 + (d - '0'), false, {static_cast<uint8_t>(d * 2), 80, 200, 255}, {250, 250, 40, 200});
    // Those, 'r', 'b': a regular or bold label, 'p': plain colour.
    struct Case {
        const char* graphics;
        int calls;
    };
    const Case cases[] = {
        {"ArpA", 1},       // text and plain colour between two graphics of one picture
        {"rbpA", 1},       // a call's first picture may come after its text
        {"ABCA", 1},       // layers of one array, and a second array, in one call
        {"12345", 2},      // a fifth array starts a call
        {"LM", 2},         // two pictures of their own texture
        {"ApbLrp", 1},     // one of them joins the arrays' call
        {"LAML", 3},       // and another ends it
    };
    auto& ui = frontEnd->Renderer().Ui();
    SceneObject* canvas = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.graphics);
        if (canvas) world->DestroyImmediate(canvas);
        canvas = AddCanvas();
        const std::string graphics = c.graphics;
        for (size_t i = 0; i < graphics.size(); ++i) {
            Vec2 at{-300.0f + 70.0f * static_cast<float>(i), 400.0f - 90.0f * static_cast<float>(i)};
            const char g = graphics[i];
            if (g == 'r' || g == 'b') {
                Text* t = AddLabel(canvas, "Ёж 7", at, {320, 200}, Color(0.1f, 0.5f, 0.2f, 0.8f));
                t->bold = g == 'b';
                continue;
            }
            Image* image = AddRect(canvas, "Image", at, {260, 260})->AddComponent<Image>();
            image->color = Color(0.9f, 0.9f, 0.9f, 0.85f);
            if (g != 'p') image->sprite = pictures.at(g);
        }
        ui.SetMergeGraphics(false);
        ui.SetPictureArrays(false);
        Step();
        const Frame apart = Capture();
        EXPECT_EQ(ui.DrawCallsLastFrame(), static_cast<int>(graphics.size()));
        ui.SetMergeGraphics(true);
        ui.SetPictureArrays(true);
        Step();
        const Frame merged = Capture();
        EXPECT_EQ(ui.DrawCallsLastFrame(), c.calls);
        EXPECT_EQ(frontEnd->Renderer().LastFrame().uiDrawCalls, c.calls);
        ASSERT_EQ(merged.rgba.size(), apart.rgba.size());
        ASSERT_FALSE(merged.rgba.empty());
        int differing = 0, worst = 0;
        for (size_t i = 0; i < merged.rgba.size(); ++i) {
            const int d = std::abs(int(merged.rgba[i]) - int(apart.rgba[i]));
            differing += d > 0;
            worst = std::max(worst, d);
        }
        EXPECT_EQ(worst, 0) << differing << " channels differ";
    }
}

// What an opaque graphic drawn later hides of plain colour (a dimmed backdrop) or of a nine-sliced
// panel's middle of one colour is left out: those are drawn as the pieces still seen, and the
// frame is the same. A middle with a pattern, or a graphic drawn before, is drawn whole.
TEST_F(UiRenderTest, WhatAnOpaqueGraphicHidesOfPlainColourOrAOneColourMiddleIsLeftOut) {
    auto panel = [](bool patterned) {
        auto t = std::make_shared<Texture>(96, 96, TextureFormat::RGBA32, true);
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x) {
                const bool corner = (x < 12 || x >= 84) && (y < 12 || y >= 84);
                const bool dot = patterned && x == 50 && y == 40;
                t->SetPixel32(x, y, corner ? Color32{255, 255, 255, 0} : dot ? Color32{30, 30, 30, 255} : Color32{250, 240, 225, 255});
            }
        t->Apply();
        return t;
    };
    struct Case {
        const char* what;
        std::shared_ptr<Texture> under;  // null: plain colour
        bool cardFirst;
        bool cut;
    };
    const Case cases[] = {
        {"a dimmed backdrop", nullptr, false, true},
        {"a panel's middle of one colour", panel(false), false, true},
        {"a panel's middle with a pattern", panel(true), false, false},
        {"a card drawn before the backdrop", nullptr, true, false},
    };
    GlRenderer& renderer = frontEnd->Renderer();
    SceneObject* canvas = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (canvas) world->DestroyImmediate(canvas);
        canvas = AddCanvas();
        auto addCard = [&] { AddRect(canvas, "Card", {60, -40}, {400, 300})->AddComponent<Image>()->color = Color::Hex(0x5CC15C); };
        if (c.cardFirst) addCard();
        Image* under = AddRect(canvas, "Under", {0, 0}, {900, 1200})->AddComponent<Image>();
        under->sprite = c.under;
        under->type = c.under ? ImageType::Sliced : ImageType::Simple;
        under->border = {24, 24, 24, 24};
        under->color = c.under ? Color::White() : Color(0.2f, 0.1f, 0.05f, 0.5f);
        if (!c.cardFirst) addCard();
        renderer.SetUiCovers(false);
        Step();
        const Frame whole = Capture();
        const int64_t wholeTriangles = renderer.LastFrame().triangles;  // no camera: the UI's only
        OverdrawFigure wholeCount, cutCount;
        const bool counts = renderer.MeasureOverdraw(*world, frontEnd->Width(), frontEnd->Height(), wholeCount);
        renderer.SetUiCovers(true);
        Step();
        const Frame cut = Capture();
        ASSERT_FALSE(cut.rgba.empty());
        EXPECT_TRUE(cut.rgba == whole.rgba) << "the frame changed";
        if (c.cut) {
            EXPECT_GT(renderer.LastFrame().triangles, wholeTriangles) << "drawn whole, not as pieces";
        } else {
            EXPECT_EQ(renderer.LastFrame().triangles, wholeTriangles);
        }
        if (counts) {
            ASSERT_TRUE(renderer.MeasureOverdraw(*world, frontEnd->Width(), frontEnd->Height(), cutCount));
            if (c.cut) {
                EXPECT_LT(cutCount.average, wholeCount.average - 0.05);
            } else {
                EXPECT_DOUBLE_EQ(cutCount.average, wholeCount.average);
            }
        }
    }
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
