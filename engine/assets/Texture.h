// A picture with readable pixels: size, format, mip-map flag, and an upload counter for the
// GL backend.
#pragma once

#include <algorithm>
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

// A rectangle of pixels, x and y from the bottom left.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
};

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
    // Like Apply, for changes that lie inside `changed` (clipped to the picture): a backend
    // that took the pixels at the last MarkUploaded() uploads only the union of such
    // rectangles, so a brush costs its own size, not the picture's.
    void ApplyRect(PixelRect changed) {
        const bool continuing = uploadVersion == rectVersion_;
        ++applyCount_;
        ++uploadVersion;
        if (!continuing) return;  // a whole Apply() came between: everything goes up
        int x0 = std::max(0, changed.x), y0 = std::max(0, changed.y);
        int x1 = std::min(width_, changed.x + changed.width), y1 = std::min(height_, changed.y + changed.height);
        if (x0 < x1 && y0 < y1) {
            if (rect_.Empty()) {
                rect_ = {x0, y0, x1 - x0, y1 - y0};
            } else {
                int ux0 = std::min(rect_.x, x0), uy0 = std::min(rect_.y, y0);
                int ux1 = std::max(rect_.x + rect_.width, x1), uy1 = std::max(rect_.y + rect_.height, y1);
                rect_ = {ux0, uy0, ux1 - ux0, uy1 - uy0};
            }
        }
        rectVersion_ = uploadVersion;
    }
    // The pixels changed since the backend's upload of version `since`: true with the
    // rectangle (possibly empty) when only ApplyRect changes came after the last
    // MarkUploaded() at that version; false when the whole picture must go up.
    bool ChangedSince(uint64_t since, PixelRect& changed) const {
        if (since != rectFrom_ || uploadVersion != rectVersion_) return false;
        changed = rect_;
        return true;
    }
    // The backend has the pixels of the current version.
    void MarkUploaded() {
        rectFrom_ = rectVersion_ = uploadVersion;
        rect_ = PixelRect{};
    }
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
    // Changes by ApplyRect since the upload of version rectFrom_, good while uploadVersion is
    // still rectVersion_.
    PixelRect rect_;
    uint64_t rectFrom_ = 0, rectVersion_ = 0;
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
