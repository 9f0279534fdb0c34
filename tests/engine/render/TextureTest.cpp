// Textures: pixel access, formats, uploads and PNG pictures.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include "RenderFixtures.h"
#include "engine/base/Log.h"
#include "engine/assets/Texture.h"

using namespace knead;
using namespace knead::rendertest;

namespace {

void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// PNG bytes of `comp` channels; rows top to bottom as PNG stores them.
std::string Png(int w, int h, int comp, const std::vector<uint8_t>& rowsTopDown) {
    std::string out;
    stbi_write_png_to_func(&Append, &out, w, h, comp, rowsTopDown.data(), w * comp);
    return out;
}

}  // namespace

TEST(Texture, PixelsByFormat) {
    struct Case {
        TextureFormat format;
        int bpp;
        Color32 written, read;
    };
    const Case cases[] = {
        {TextureFormat::RGBA32, 4, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {TextureFormat::RGB24, 3, {10, 20, 30, 40}, {10, 20, 30, 255}},  // no alpha kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        Texture t(3, 2, c.format);
        EXPECT_EQ(t.BytesPerPixel(), c.bpp);
        EXPECT_EQ(t.DataSize(), static_cast<size_t>(3 * 2 * c.bpp));
        EXPECT_FALSE(t.MipMaps());
        t.SetPixel32(2, 1, c.written);
        EXPECT_EQ(t.GetPixel32(2, 1), c.read);
        // Raw rows start at the bottom: (2, 1) is the last pixel of the second row.
        const uint8_t* p = t.Data() + (1 * 3 + 2) * c.bpp;
        EXPECT_EQ(p[0], 10);
        EXPECT_EQ(p[2], 30);
        // Reads outside clamp to the edge, writes outside are ignored.
        EXPECT_EQ(t.GetPixel32(7, 9), c.read);
        t.SetPixel32(-1, 0, Color32(99, 99, 99, 99));
        t.SetPixel32(3, 0, Color32(99, 99, 99, 99));
        EXPECT_EQ(t.GetPixel32(0, 0), Color32(0, 0, 0, c.bpp == 4 ? 0 : 255));
        // Float colours round to the nearest byte.
        t.SetPixel(0, 0, Color(1.0f, 0.5f, 0.0f, 1.0f));
        EXPECT_EQ(t.GetPixel32(0, 0), Color32(255, 128, 0, 255));
        ExpectNear(t.GetPixel(0, 0), Color(1.0f, 128 / 255.0f, 0.0f, 1.0f));
    }
}

TEST(Texture, BulkPixelsAndUploadCounting) {
    Texture t(2, 2, TextureFormat::RGBA32, true);
    EXPECT_TRUE(t.MipMaps());
    EXPECT_EQ(t.ApplyCount(), 0);
    const uint64_t v0 = t.uploadVersion;
    std::vector<Color32> px = {{1, 0, 0, 255}, {2, 0, 0, 255}, {3, 0, 0, 255}, {4, 0, 0, 255}};
    t.SetPixels32(px);
    EXPECT_EQ(t.ApplyCount(), 0);  // writing pixels alone uploads nothing
    EXPECT_EQ(t.GetPixel32(1, 1).r, 4);
    EXPECT_EQ(t.GetPixels32(), px);
    t.Apply();
    t.Apply();
    EXPECT_EQ(t.ApplyCount(), 2);
    EXPECT_EQ(t.uploadVersion, v0 + 2);

    LogCapture log;
    t.SetPixels32({{9, 9, 9, 9}});  // wrong size: refused
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(t.GetPixels32(), px);
}

TEST(Texture, UnreadablePixelsReportOnce) {
    Texture t(2, 2);
    t.SetPixel32(0, 0, Color32(5, 5, 5, 5));
    t.isReadable = false;
    LogCapture log;
    EXPECT_EQ(t.GetPixel32(0, 0), Color32(0, 0, 0, 0));
    t.SetPixel32(0, 0, Color32(6, 6, 6, 6));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    t.isReadable = true;
    EXPECT_EQ(t.GetPixel32(0, 0), Color32(5, 5, 5, 5));
}

TEST(TextureFile, PngRowsAreFlippedSoRowZeroIsTheBottom) {
    TempFolder dir;
    ScopedContent content(dir.Path());
    // Top row red, bottom row blue.
    dir.Write("textures/rgba.png",
              Png(2, 2, 4, {255, 0, 0, 255, 255, 0, 0, 128, 0, 0, 255, 255, 0, 0, 255, 255}));
    dir.Write("textures/rgb.png", Png(1, 2, 3, {255, 0, 0, 0, 0, 255}));
    dir.Write("textures/grey.png", Png(1, 1, 1, {77}));

    LogCapture log;
    auto rgba = AssetStore::Load<Texture>("textures/rgba.png");
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->Format(), TextureFormat::RGBA32);
    EXPECT_EQ(rgba->Width(), 2);
    EXPECT_EQ(rgba->Height(), 2);
    EXPECT_EQ(rgba->GetPixel32(0, 0), Color32(0, 0, 255, 255));
    EXPECT_EQ(rgba->GetPixel32(1, 1), Color32(255, 0, 0, 128));
    EXPECT_TRUE(rgba->isReadable);
    EXPECT_EQ(rgba->name, "rgba");

    auto rgb = AssetStore::Load<Texture>("textures/rgb.png");
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->Format(), TextureFormat::RGB24);
    EXPECT_EQ(rgb->GetPixel32(0, 0), Color32(0, 0, 255, 255));
    EXPECT_EQ(rgb->GetPixel32(0, 1), Color32(255, 0, 0, 255));

    auto grey = AssetStore::Load<Texture>("textures/grey.png");
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->Format(), TextureFormat::RGBA32);
    EXPECT_EQ(grey->GetPixel32(0, 0), Color32(77, 77, 77, 255));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

namespace {
std::string Chunk(const char* type, const std::string& data) {
    std::string c;
    for (int shift = 24; shift >= 0; shift -= 8) c.push_back(static_cast<char>((data.size() >> shift) & 0xFF));
    c += std::string(type, 4) + data + std::string(4, '\0');  // the CRC is not what is being checked
    return c;
}
}  // namespace

// Damaged chunk lists are refused before the decoder sees them: an empty image-data chunk (the
// decoder's undefined case), a chunk running past the end, no header, a header too large.
TEST(TextureFile, DamagedPngChunksAreRefusedBeforeDecoding) {
    const std::string good = Png(2, 1, 3, {1, 2, 3, 4, 5, 6});
    const size_t afterHeader = 8 + 25;  // signature, then IHDR: length, type, 13 bytes, CRC
    ASSERT_EQ(good.substr(afterHeader + 4, 4), "IDAT");
    std::string bigHeader = good;
    bigHeader[8 + 8] = 0x01;  // width 16777218
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty IDAT", good.substr(0, afterHeader) + Chunk("IDAT", "") + good.substr(afterHeader),
         "image-data chunk is empty"},
        {"cut short", good.substr(0, good.size() - 20), "past the end"},
        {"no header", good.substr(0, 8) + good.substr(afterHeader), "header chunk is missing"},
        {"huge", bigHeader, "larger than 8192"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto tex = DecodePng(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), "pic.png");
        EXPECT_EQ(tex, nullptr) << c.what;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.reason)) << c.what;
    }
    auto tex = DecodePng(reinterpret_cast<const uint8_t*>(good.data()), good.size(), "pic.png");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->GetPixel32(1, 0), Color32(4, 5, 6, 255));
}

// What a backend may upload after ApplyRect: the union of the rectangles since its last upload,
// clipped to the picture, and the whole picture whenever it cannot know less.
TEST(Texture, ChangedRectanglesSinceTheLastUpload) {
    Texture t(64, 32);
    PixelRect r;
    EXPECT_FALSE(t.ChangedSince(0, r)) << "a new texture goes up whole";
    t.MarkUploaded();
    uint64_t uploaded = t.uploadVersion;
    ASSERT_TRUE(t.ChangedSince(uploaded, r));
    EXPECT_TRUE(r.Empty());

    t.ApplyRect({10, 4, 5, 5});
    t.ApplyRect({-3, 20, 6, 40});  // clipped to x 0..2, y 20..31
    EXPECT_NE(t.uploadVersion, uploaded);
    ASSERT_TRUE(t.ChangedSince(uploaded, r));
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 4);
    EXPECT_EQ(r.width, 15);
    EXPECT_EQ(r.height, 28);
    EXPECT_FALSE(t.ChangedSince(uploaded - 1, r)) << "a backend that missed an upload takes it all";

    t.MarkUploaded();
    uploaded = t.uploadVersion;
    t.ApplyRect({70, 0, 4, 4});  // wholly outside: nothing to send, but a new version
    ASSERT_TRUE(t.ChangedSince(uploaded, r));
    EXPECT_TRUE(r.Empty());
    t.Apply();  // a whole change between rectangles
    t.ApplyRect({1, 1, 2, 2});
    EXPECT_FALSE(t.ChangedSince(uploaded, r));
    t.MarkUploaded();
    t.ApplyRect({1, 1, 2, 2});
    ASSERT_TRUE(t.ChangedSince(t.uploadVersion - 1, r));
    EXPECT_EQ(r.width, 2);
}
