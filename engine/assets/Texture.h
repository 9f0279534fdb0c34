// A picture with readable pixels: size, format, mip-map flag, and an upload counter for the
// GL backend.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/base/Math.h"

namespace knead {

enum class TextureFormat { RGBA32, RGB24 };
enum class TextureWrap { Repeat, Clamp };
enum class TextureFilter { Point, Bilinear };

class Texture : public Asset {
  public:
    // Pixels start transparent black (RGBA32) or black (RGB24).
    Texture(int width, int height, TextureFormat format = TextureFormat::RGBA32,
            bool mipMaps = false);

    int Width() const { return width_; }
    int Height() const { return height_; }
    TextureFormat Format() const { return format_; }
    bool MipMaps() const { return mipMaps_; }
    int BytesPerPixel() const { return format_ == TextureFormat::RGBA32 ? 4 : 3; }

    // Pixel (0, 0) is the bottom-left one. Reads outside the picture clamp to its edge; writes
    // outside it are ignored. RGB24 pictures read alpha as 255 and drop it on write.
    Color32 GetPixel32(int x, int y) const;
    void SetPixel32(int x, int y, Color32 c);
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    // Row by row from the bottom, width × height entries.
    std::vector<Color32> GetPixels32() const;
    // Needs exactly width × height entries; anything else is an error and changes nothing.
    void SetPixels32(const std::vector<Color32>& pixels);

    // Raw rows, bottom row first, BytesPerPixel() bytes a pixel, no padding.
    uint8_t* Data() { return pixels_.data(); }
    const uint8_t* Data() const { return pixels_.data(); }
    size_t DataSize() const { return pixels_.size(); }

    // Marks the pixels for upload; the backend uploads when uploadVersion differs from the
    // version it last uploaded.
    void Apply();
    int ApplyCount() const { return applyCount_; }
    uint64_t uploadVersion = 1;  // a new texture needs its first upload

    // Pixel access on an unreadable texture does nothing (one error per texture).
    bool isReadable = true;
    TextureWrap wrapMode = TextureWrap::Repeat;
    TextureFilter filterMode = TextureFilter::Bilinear;
    std::string name;

  private:
    bool CheckReadable() const;
    size_t Offset(int x, int y) const {
        return (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) *
               static_cast<size_t>(BytesPerPixel());
    }

    int width_ = 0;
    int height_ = 0;
    TextureFormat format_ = TextureFormat::RGBA32;
    bool mipMaps_ = false;
    int applyCount_ = 0;
    mutable bool unreadableReported_ = false;
    std::vector<uint8_t> pixels_;
};

// textures/NAME.png: 8-bit RGB (RGB24) or RGBA (RGBA32); grey pictures become RGBA32.
template <>
struct AssetTraits<Texture> {
    static std::shared_ptr<Texture> Load(const std::string& fullPath, const std::string& path);
};

// Decodes PNG bytes into a texture (row 0 at the bottom); on failure logs one error naming
// `source` and gives null.
std::shared_ptr<Texture> DecodePng(const uint8_t* bytes, size_t size, const std::string& source);

}  // namespace knead
