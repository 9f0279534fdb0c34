// One TrueType face (stb_truetype) with its glyphs rasterised on demand into a one-channel
// atlas texture, at the pixel sizes the UI asks for. The atlas starts small and doubles its side
// when a glyph no longer fits, up to kMaxAtlasSize; glyphs keep their texel positions when it
// grows, so their coordinates are given in texels. The atlas lives on the GPU only (no copy in
// memory): a new glyph is uploaded with its blank border as it is rasterised, and a grown atlas
// has every glyph rasterised again into its new texture by the next Flush. Glyph and Flush need
// the GL context.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace knead {

struct GlGlyph {
    float advance = 0;           // pixels to the next pen position
    float x0 = 0, y0 = 0;        // bitmap box relative to the pen on the baseline, y up
    float x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas texels (v0 at the top edge y1); divide by AtlasSize()
    bool visible = false;        // false for spaces and glyphs that did not fit
};

class GlFont {
public:
    GlFont();
    ~GlFont();
    GlFont(const GlFont&) = delete;
    GlFont& operator=(const GlFont&) = delete;

    // Reads the font file; false with a message when it is missing or not a font.
    bool Load(const std::string& path, std::string& error);
    bool IsLoaded() const { return !data_.empty(); }

    // Metrics for an em size in pixels.
    float Ascent(float pixelSize) const;
    float Descent(float pixelSize) const;  // negative: below the baseline
    float LineHeight(float pixelSize) const;
    float Kerning(uint32_t a, uint32_t b, float pixelSize) const;

    // Whether the face has its own glyph for a code point (not the missing-glyph box).
    bool HasGlyph(uint32_t codePoint) const;

    // The glyph at a whole pixel size, rasterised into the atlas on first use.
    const GlGlyph& Glyph(uint32_t codePoint, int pixelSize);

    // Uploads new glyphs; call before drawing with Texture().
    void Flush();
    GLuint Texture() const { return texture_; }
    // A full atlas is wiped at the start of the next frame so it fills again with what is
    // on screen now.
    void BeginFrame();

    // The atlas side now, in texels; it only grows (until the font is loaded again).
    int AtlasSize() const { return size_; }
    // Bytes of the atlas texture's storage (one byte a texel).
    int64_t TextureBytes() const { return static_cast<int64_t>(textureSize_) * textureSize_; }
    static constexpr int kFirstAtlasSize = 512;
    static constexpr int kMaxAtlasSize = 2048;

private:
    // Doubles the atlas side, keeping every glyph where it is; false at the largest size.
    bool Grow();
    // Rasterises a glyph with a blank border of one texel and uploads it with its top-left
    // border texel at (x, y) of the atlas texture.
    void Upload(uint64_t key, int x, int y);
    int size_ = kFirstAtlasSize;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<unsigned char> data_;
    std::unordered_map<uint64_t, GlGlyph> glyphs_;
    std::vector<unsigned char> scratch_;  // one glyph's bitmap on its way to the texture
    GLuint texture_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool full_ = false;
    int textureSize_ = 0;  // the side of the GL texture's storage, 0 before it is made
};

// Decodes one code point from UTF-8 at `pos`, advancing it; a malformed sequence gives U+FFFD
// and skips one byte.
uint32_t NextCodePoint(std::string_view text, size_t& pos);

}  // namespace knead
