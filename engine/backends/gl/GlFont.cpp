// Glyph rasterisation and atlas packing (rows of glyphs, one shelf after another).
#include "engine/backends/gl/GlFont.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace knead {

struct GlFont::Impl {
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    float EmScale(float pixelSize) const { return stbtt_ScaleForMappingEmToPixels(&info, pixelSize); }
};

GlFont::GlFont() : impl_(std::make_unique<Impl>()) {}

GlFont::~GlFont() {
    if (texture_) glDeleteTextures(1, &texture_);
}

bool GlFont::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the font " + path;
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
    if (bytes.empty() || offset < 0 || !stbtt_InitFont(&impl_->info, bytes.data(), offset)) {
        error = "not a TrueType font: " + path;
        return false;
    }
    data_ = std::move(bytes);
    // stbtt keeps a pointer into the bytes: re-initialise on the moved buffer.
    stbtt_InitFont(&impl_->info, data_.data(), offset);
    stbtt_GetFontVMetrics(&impl_->info, &impl_->ascent, &impl_->descent, &impl_->lineGap);
    size_ = kFirstAtlasSize;
    atlas_.assign(static_cast<size_t>(size_) * static_cast<size_t>(size_), 0);
    glyphs_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    dirtyMinY_ = size_;
    dirtyMaxY_ = 0;
    return true;
}

float GlFont::Ascent(float pixelSize) const { return impl_->ascent * impl_->EmScale(pixelSize); }
float GlFont::Descent(float pixelSize) const { return impl_->descent * impl_->EmScale(pixelSize); }
float GlFont::LineHeight(float pixelSize) const {
    return (impl_->ascent - impl_->descent + impl_->lineGap) * impl_->EmScale(pixelSize);
}

float GlFont::Kerning(uint32_t a, uint32_t b, float pixelSize) const {
    if (!IsLoaded()) return 0;
    return stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a), static_cast<int>(b)) *
           impl_->EmScale(pixelSize);
}

bool GlFont::HasGlyph(uint32_t codePoint) const {
    return IsLoaded() && stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codePoint)) != 0;
}

void GlFont::BeginFrame() {
    if (!full_) return;
    full_ = false;
    glyphs_.clear();
    std::fill(atlas_.begin(), atlas_.end(), 0);
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    dirtyMinY_ = 0;
    dirtyMaxY_ = size_;
}

bool GlFont::Grow() {
    if (size_ >= kMaxAtlasSize) return false;
    const int side = size_ * 2;
    std::vector<unsigned char> bigger(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
    for (int y = 0; y < size_; ++y)
        std::copy_n(&atlas_[static_cast<size_t>(y) * static_cast<size_t>(size_)], size_,
                    &bigger[static_cast<size_t>(y) * static_cast<size_t>(side)]);
    atlas_ = std::move(bigger);
    size_ = side;
    // The current shelf runs on into the new columns; the next ones start below it.
    dirtyMinY_ = 0;
    dirtyMaxY_ = size_;
    return true;
}

const GlGlyph& GlFont::Glyph(uint32_t codePoint, int pixelSize) {
    uint64_t key = (static_cast<uint64_t>(pixelSize) << 32) | codePoint;
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    GlGlyph& g = glyphs_[key];
    if (!IsLoaded()) return g;
    const stbtt_fontinfo* info = &impl_->info;
    float scale = impl_->EmScale(static_cast<float>(pixelSize));
    int glyph = stbtt_FindGlyphIndex(info, static_cast<int>(codePoint));
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(info, glyph, &advance, &lsb);
    g.advance = advance * scale;
    int ix0, iy0, ix1, iy1;
    stbtt_GetGlyphBitmapBox(info, glyph, scale, scale, &ix0, &iy0, &ix1, &iy1);
    int w = ix1 - ix0, h = iy1 - iy0;
    if (w <= 0 || h <= 0 || stbtt_IsGlyphEmpty(info, glyph)) return g;
    // One pixel of padding on every side keeps bilinear sampling from bleeding neighbours in.
    int pw = w + 2, ph = h + 2;
    if (pw > kMaxAtlasSize || ph > kMaxAtlasSize) return g;
    for (;;) {
        const bool across = shelfX_ + pw <= size_;
        if (across && shelfY_ + ph <= size_) break;  // room on this shelf
        if (!across && shelfY_ + shelfHeight_ + ph <= size_) {
            // A new shelf below this one.
            shelfY_ += shelfHeight_;
            shelfX_ = 0;
            shelfHeight_ = 0;
            continue;
        }
        if (Grow()) continue;  // this shelf runs on into the new columns, new rows below
        full_ = true;          // the largest atlas is full: wiped next frame
        return g;
    }
    int ax = shelfX_ + 1, ay = shelfY_ + 1;
    stbtt_MakeGlyphBitmap(info, &atlas_[static_cast<size_t>(ay) * static_cast<size_t>(size_) + static_cast<size_t>(ax)],
                          w, h, size_, scale, scale, glyph);
    shelfX_ += pw;
    shelfHeight_ = std::max(shelfHeight_, ph);
    dirtyMinY_ = std::min(dirtyMinY_, ay);
    dirtyMaxY_ = std::max(dirtyMaxY_, ay + h);
    // stbtt boxes are y down from the baseline; ours are y up.
    g.x0 = static_cast<float>(ix0);
    g.x1 = static_cast<float>(ix1);
    g.y0 = static_cast<float>(-iy1);
    g.y1 = static_cast<float>(-iy0);
    // Atlas row 0 is uploaded as texture row 0 (v = 0), and the bitmap's first row is its top.
    g.u0 = static_cast<float>(ax);
    g.u1 = static_cast<float>(ax + w);
    g.v0 = static_cast<float>(ay);
    g.v1 = static_cast<float>(ay + h);
    g.visible = true;
    return g;
}

void GlFont::Flush() {
    if (textureSize_ != size_) {
        // First use, or the atlas grew: new storage with every glyph.
        if (!texture_) glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size_, size_, 0, GL_RED, GL_UNSIGNED_BYTE, atlas_.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        textureSize_ = size_;
        dirtyMinY_ = size_;
        dirtyMaxY_ = 0;
        return;
    }
    if (dirtyMaxY_ <= dirtyMinY_) return;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, dirtyMinY_, size_, dirtyMaxY_ - dirtyMinY_, GL_RED, GL_UNSIGNED_BYTE,
                    &atlas_[static_cast<size_t>(dirtyMinY_) * static_cast<size_t>(size_)]);
    dirtyMinY_ = size_;
    dirtyMaxY_ = 0;
}

uint32_t NextCodePoint(std::string_view s, size_t& pos) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = byte(pos);
    if (c < 0x80) {
        ++pos;
        return c;
    }
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || pos + static_cast<size_t>(extra) >= s.size()) {
        ++pos;
        return 0xFFFD;
    }
    uint32_t cp = c & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    pos += static_cast<size_t>(extra) + 1;
    return cp;
}

}  // namespace knead
