// Bad picture and material files: one clear error naming the file, a null asset, reported once.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include "RenderFixtures.h"
#include "engine/base/Log.h"
#include "engine/render/Material.h"
#include "engine/assets/Texture.h"

using namespace knead;
using namespace knead::rendertest;

namespace {

// Writes damaged, mistyped or absent asset files into a temporary folder, then loads them through
// AssetStore while capturing the log. Pictures start from one PNG encoded in memory, with Append
// collecting the encoder's output in the string passed as context. Files that must fail go through
// ExpectOneErrorEach, which loads each twice; a material with merely unfamiliar content must still
// load.
void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
}

template <class T>
void ExpectOneErrorEach(const std::vector<std::string>& files) {
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        // A fresh capture for each file keeps the counts separate, so exactly one error is
        // expected per path.
        LogCapture log;
        EXPECT_EQ(AssetStore::Load<T>(f), nullptr);
        // A failed ASSERT returns from this helper only, skipping the remaining files.
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Error, f));
        EXPECT_EQ(AssetStore::Load<T>(f), nullptr);
        EXPECT_EQ(log.Count(LogLevel::Error), 1);  // remembered, not reported again
    }
}

}  // namespace

TEST(AssetErrors, BadPictures) {
    TempFolder dir;
    ScopedContent content(dir.Path());
    std::string png;
    std::vector<uint8_t> px(16 * 16 * 4, 200);
    stbi_write_png_to_func(&Append, &png, 16, 16, 4, px.data(), 16 * 4);
    dir.Write("textures/cut.png", png.substr(0, png.size() / 2));
    dir.Write("textures/text.png", "not a picture at all");
    dir.Write("textures/empty.png", "");
    std::string badHeader = png;
    // A PNG has an 8-byte signature, then a 4-byte chunk length and "IHDR", so the big-endian
    // width starts at byte 16. Changing its top two bytes turns 16 (00 00 00 10) into 0x7F7F0010,
    // over two billion pixels.
    badHeader[16] = 0x7F;  // an absurd width in the header chunk
    badHeader[17] = 0x7F;
    dir.Write("textures/header.png", badHeader);
    ExpectOneErrorEach<Texture>({"textures/missing.png", "textures/cut.png", "textures/text.png",
                                 "textures/empty.png", "textures/header.png"});
}

TEST(AssetErrors, BadMaterials) {
    TempFolder dir;
    ScopedContent content(dir.Path());
    // This one is cut off mid-object and is not valid JSON; the files below parse, but hold a
    // value of the wrong type or length.
    dir.Write("materials/broken.mat.json", R"({"name": "Broken", "colors": {)");
    dir.Write("materials/list.mat.json", R"(["Dough"])");
    dir.Write("materials/colour.mat.json", R"({"colors": {"_Color": [1, 0]}})");
    dir.Write("materials/float.mat.json", R"({"floats": {"_Blend": "half"}})");
    dir.Write("materials/texture.mat.json", R"({"textures": {"_MainTex": 3}})");
    dir.Write("materials/keywords.mat.json", R"({"keywords": "_NORMALMAP"})");
    dir.Write("materials/shader.mat.json", R"({"shader": 7})");
    ExpectOneErrorEach<Material>({"materials/missing.mat.json", "materials/broken.mat.json",
                                  "materials/list.mat.json", "materials/colour.mat.json",
                                  "materials/float.mat.json", "materials/texture.mat.json",
                                  "materials/keywords.mat.json", "materials/shader.mat.json"});
}

TEST(AssetErrors, UnknownKeysAndShadersOnlyWarn) {
    TempFolder dir;
    ScopedContent content(dir.Path());
    dir.Write("materials/odd.mat.json", R"({"shader": "Velvet", "colour": [1, 1, 1]})");
    LogCapture log;
    auto m = AssetStore::Load<Material>("materials/odd.mat.json");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->shader, "Velvet");
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // One warning is for the unknown key, one for the shader, whose name is kept as written.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"colour\""));
}
