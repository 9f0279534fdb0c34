// The generated materials and pictures: each loads through the runtime, keeps the art
// direction's colours, and the tiling textures tile.
#include <gtest/gtest.h>

#include <cmath>

#include "ContentFixtures.h"
#include "engine/base/Log.h"
#include "engine/render/Material.h"
#include "engine/assets/Texture.h"

using namespace knead;
using namespace knead::contenttest;

namespace {

// Adds nothing to ContentTest; it gives the tests here a suite name of their own.
class PictureContent : public ContentTest {};

// Compares red, green and blue and leaves alpha out. One step of an 8-bit channel is 1/255, about
// 0.0039, so an eps of 0.002 asks for the same byte, while 0.04 lets a channel be about ten steps
// off.
bool Near(Color a, Color b, float eps) {
    return std::fabs(a.r - b.r) < eps && std::fabs(a.g - b.g) < eps && std::fabs(a.b - b.b) < eps;
}

// True when some pixel is within eps of the colour (and opaque).
bool HasColour(const Texture& t, Color c, float eps = 0.04f) {
    for (int y = 0; y < t.Height(); ++y) {
        for (int x = 0; x < t.Width(); ++x) {
            Color p = t.GetPixel(x, y);
            // The alpha test keeps faded edge pixels from counting as a match.
            if (p.a > 0.95f && Near(p, c, eps)) return true;
        }
    }
    return false;
}

// Mean colour difference between two columns.
float ColumnDifference(const Texture& t, int a, int b) {
    // Adds the differences of three channels, so the result runs from 0 for equal columns to 3 for
    // black against white. Alpha is left out.
    float sum = 0;
    for (int y = 0; y < t.Height(); ++y) {
        Color p = t.GetPixel(a, y), q = t.GetPixel(b, y);
        sum += std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b);
    }
    return sum / t.Height();
}

// The same measure for two rows: here a and b are y positions and the mean is taken over the
// width.
float RowDifference(const Texture& t, int a, int b) {
    float sum = 0;
    for (int x = 0; x < t.Width(); ++x) {
        Color p = t.GetPixel(x, a), q = t.GetPixel(x, b);
        sum += std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b);
    }
    return sum / t.Width();
}

}  // namespace

// Loads each listed material and checks what depends on its kind: textures where it names them,
// extra properties for the Dough shader, both sides drawn for clear glass.
TEST_F(PictureContent, EveryMaterialLoadsWithItsTextures) {
    auto files = ListContent("materials", ".mat.json");
    ASSERT_GT(files.size(), 50u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        LogCapture log;
        auto m = AssetStore::Load<Material>(file);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->name, Stem(file, ".mat.json"));
        for (const char* prop : {"_MainTex", "_BumpMap"}) {
            // A material may be a plain colour. The test is that a texture property, once set,
            // leads to a texture that loaded.
            if (m->HasProperty(prop)) {
                EXPECT_NE(m->GetTexture(prop), nullptr) << prop;
            }
        }
        // The palette test reads both of these from the dough and crust materials, and a missing
        // one is reported here by name.
        if (m->shader == "Dough") {
            EXPECT_TRUE(m->HasProperty("_Blend"));
            EXPECT_TRUE(m->HasColor("Color_2"));
        }
        // Back faces are culled: glass whose far wall shows through draws both sides.
        if (m->name == "JugGlass" || m->name == "Bowl_Glass") {
            EXPECT_TRUE(m->doubleSided);
        }
        // Checked last, so errors logged while the textures are looked up count as well as those
        // from the load.
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
    }
}

// Pins the colours by value, so a change to the art direction has to be made here as well as in
// the generator.
TEST_F(PictureContent, MaterialsKeepThePalette) {
    struct Case {
        const char* material;
        const char* shader;
        uint32_t colour;
    };
    // Colours are written 0xRRGGBB: 0xE3B07F is red 227, green 176, blue 127, or about 0.89, 0.69,
    // 0.50.
    const Case cases[] = {
        {"CounterTop", "Standard", 0xE3B07F},
        {"Board", "Standard", 0xD49A63},
        {"Wall_0", "Standard", 0xF6E7D8},
        {"StoveBase_0", "Standard", 0xE8E4DF},
        {"StoveGlass", "Standard", 0x3B3B40},
        {"Bowl_Ceramic", "Standard", 0xFAFAF7},
        {"Flour_Wheat", "Standard", 0xF3E5C6},
        {"Flour_Rye", "Standard", 0xBFA27A},
        {"Flour_WholeGrain", "Standard", 0xC89B6D},
        {"Flour_Corn", "Standard", 0xF2C94C},
        {"Flour_Buckwheat", "Standard", 0x9E8062},
        {"Filling_Raisin", "Standard", 0x5B2C3A},
        {"Filling_Walnut", "Standard", 0xA0703F},
        {"Filling_Chocolate", "Standard", 0x4A2C20},
        {"Filling_Cheese", "Standard", 0xF5C542},
        {"Filling_Blueberry", "Standard", 0x3A4A9F},
        {"Filling_Cranberry", "Standard", 0xB0213A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        auto m = AssetStore::Load<Material>(std::string("materials/") + c.material + ".mat.json");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->shader, c.shader);
        EXPECT_TRUE(Near(m->GetColor("_Color"), Color::Hex(c.colour), 0.002f));
    }
    // Dough and crust bake through the Dough shader; raw dough is pale, the crust tint darker.
    for (const char* flour : {"Wheat", "Rye", "WholeGrain", "Corn", "Buckwheat"}) {
        for (const char* kind : {"Dough_", "Crust_"}) {
            auto m =
                AssetStore::Load<Material>(std::string("materials/") + kind + flour + ".mat.json");
            ASSERT_NE(m, nullptr) << kind << flour;
            EXPECT_EQ(m->shader, "Dough");
            // The blend starts at 0, so a freshly loaded material shows the raw colour and not the
            // baked one.
            EXPECT_EQ(m->GetFloat("_Blend"), 0.0f);
            Color raw = m->GetColor("_Color"), baked = m->GetColor("Color_2");
            // The sum of the channels stands in for brightness. It allows any change of hue as
            // long as the baked colour is darker overall.
            EXPECT_GT(raw.r + raw.g + raw.b, baked.r + baked.g + baked.b);
        }
        // Crumb materials need only exist; their shader and colours are left free.
        EXPECT_NE(AssetStore::Load<Material>(std::string("materials/Crumb_") + flour + ".mat.json"),
                  nullptr);
    }
    auto lumps = AssetStore::Load<Material>("materials/Lumps.mat.json");
    ASSERT_NE(lumps, nullptr);
    EXPECT_EQ(lumps->name, "Lumps");  // the water's lump slots are found by this name
}

// Opens each listed texture, whatever its use. The count check keeps an empty folder from passing.
TEST_F(PictureContent, EveryPictureLoads) {
    auto files = ListContent("textures", ".png");
    ASSERT_GT(files.size(), 40u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        LogCapture log;
        auto t = AssetStore::Load<Texture>(file);
        ASSERT_NE(t, nullptr);
        EXPECT_GE(t->Width(), 32);
        EXPECT_GE(t->Height(), 32);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
    }
}

TEST_F(PictureContent, InterfacePicturesReadAtAGlance) {
    struct Case {
        const char* picture;
        uint32_t colour;  // a colour the picture must show
    };
    // One telling colour per picture. It may appear anywhere, and a single opaque pixel close to
    // it is enough.
    const Case cases[] = {{"check", 0x5CC15C},  {"cross", 0xE5534B},      {"star", 0xF6C445},
                          {"coin", 0xF6C445},   {"star_empty", 0xE6E3DF}, {"panel", 0xFFFFFF},
                          {"button", 0xFFFFFF}, {"hand", 0xFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        auto t = AssetStore::Load<Texture>(std::string("textures/ui/") + c.picture + ".png");
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(HasColour(*t, Color::Hex(c.colour)));
        // Exactly 0, not merely faint: a trace of alpha in a corner would show as a speck against
        // the background. Two opposite corners are sampled.
        EXPECT_EQ(t->GetPixel(0, 0).a, 0.0f) << "corners are clear";
        EXPECT_EQ(t->GetPixel(t->Width() - 1, t->Height() - 1).a, 0.0f);
    }
    // The panel stretches: its middle row and column are plain white.
    auto panel = AssetStore::Load<Texture>("textures/ui/panel.png");
    ASSERT_NE(panel, nullptr);
    // Skips 64 pixels at either end, where the border may differ. A panel 256 wide is checked from
    // 64 to 191, and i serves as x along the middle row and as y down the middle column.
    for (int i = 64; i < panel->Width() - 64; ++i) {
        ASSERT_TRUE(Near(panel->GetPixel(i, panel->Height() / 2), Color::White(), 0.002f));
        ASSERT_TRUE(Near(panel->GetPixel(panel->Width() / 2, i), Color::White(), 0.002f));
    }
    // Icons of every flour, filling and shape.
    for (const char* name :
         {"flour_wheat",     "flour_rye",         "flour_whole_grain",  "flour_corn",
          "flour_buckwheat", "filling_raisin",    "filling_walnut",     "filling_chocolate",
          "filling_cheese",  "filling_blueberry", "filling_cranberry",  "shape_round",
          "shape_square",    "shape_oval",        "icon_settings",      "icon_sound_on",
          "icon_sound_off",  "icon_vibration_on", "icon_vibration_off", "progress_back",
          "progress_fill",   "button_round"}) {
        EXPECT_TRUE(
            fs::exists(fs::path(ContentDir()) / "textures/ui" / (std::string(name) + ".png")))
            << name;
    }
}

// Compares the step across the wrap with ordinary steps inside the picture, so a busy texture is
// allowed a larger step than a smooth one.
TEST_F(PictureContent, SurfaceTexturesTile) {
    for (const char* name : {"wood", "crumb", "water_normal_0", "water_normal_3"}) {
        SCOPED_TRACE(name);
        auto t = AssetStore::Load<Texture>(std::string("textures/") + name + ".png");
        ASSERT_NE(t, nullptr);
        int w = t->Width(), h = t->Height();
        // Across the wrap the picture changes no more than between neighbours inside it.
        float inside =
            (ColumnDifference(*t, w / 2, w / 2 + 1) + ColumnDifference(*t, w / 3, w / 3 + 1)) *
            0.5f;
        // Column w - 1 sits next to column 0 when the picture repeats. If neighbours inside differ
        // by 0.04, the wrap may differ by up to 0.04 * 2.5 + 0.01 = 0.11. The added 0.01 keeps an
        // almost even picture, where inside is near 0, from failing over a tiny step.
        EXPECT_LT(ColumnDifference(*t, w - 1, 0), inside * 2.5f + 0.01f);
        float insideRows =
            (RowDifference(*t, h / 2, h / 2 + 1) + RowDifference(*t, h / 3, h / 3 + 1)) * 0.5f;
        // Rows get their own limit, since a picture with a grain can change much faster in one
        // direction than in the other.
        EXPECT_LT(RowDifference(*t, h - 1, 0), insideRows * 2.5f + 0.01f);
    }
}

TEST_F(PictureContent, DoughPaintStartsWhiteAndReadable) {
    auto t = AssetStore::Load<Texture>("textures/dough_paint.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Width(), 128);
    EXPECT_EQ(t->Height(), 128);
    EXPECT_TRUE(t->isReadable);
    // An exact match on all four channels. ASSERT stops at the first wrong pixel; EXPECT could
    // report up to 16384 of them.
    for (const Color32& c : t->GetPixels32()) ASSERT_EQ(c, Color32(255, 255, 255, 255));
}
