// Glyph rasterisation and atlas packing (rows of glyphs, one shelf after another).
#include "engine/backends/gl/GlFont.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>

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
    // Read at its exact size: the face is kept whole for as long as the font is loaded.
    std::vector<unsigned char> bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    if (length > 0) {
        bytes.resize(static_cast<size_t>(length));
        if (!in.read(reinterpret_cast<char*>(bytes.data()), length)) bytes.clear();
    }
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
    glyphs_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    full_ = false;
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
    // The texture keeps the old texels: every glyph is uploaded with its border, so what a new
    // glyph's quad samples is its own, and the rest is never sampled.
    full_ = false;
    glyphs_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
}

bool GlFont::Grow() {
    if (size_ >= kMaxAtlasSize) return false;
    // The current shelf runs on into the new columns; the next ones start below it. The new
    // texture is made, and the glyphs put back in it, by the next Flush.
    size_ *= 2;
    return true;
}

void GlFont::Upload(uint64_t key, int x, int y) {
    const stbtt_fontinfo* info = &impl_->info;
    const float scale = impl_->EmScale(static_cast<float>(key >> 32));
    const int glyph = stbtt_FindGlyphIndex(info, static_cast<int>(key & 0xFFFFFFFFu));
    int ix0, iy0, ix1, iy1;
    stbtt_GetGlyphBitmapBox(info, glyph, scale, scale, &ix0, &iy0, &ix1, &iy1);
    const int w = ix1 - ix0, h = iy1 - iy0;
    const int pw = w + 2, ph = h + 2;
    scratch_.assign(static_cast<size_t>(pw) * static_cast<size_t>(ph), 0);
    stbtt_MakeGlyphBitmap(info, &scratch_[static_cast<size_t>(pw) + 1], w, h, pw, scale, scale, glyph);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, pw, ph, GL_RED, GL_UNSIGNED_BYTE, scratch_.data());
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
    // A texture of the atlas's present size takes the glyph now; a new one gets every glyph.
    if (texture_ && textureSize_ == size_) Upload(key, shelfX_, shelfY_);
    int ax = shelfX_ + 1, ay = shelfY_ + 1;
    shelfX_ += pw;
    shelfHeight_ = std::max(shelfHeight_, ph);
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
    // One glyph's room is kept for the next; a large one's is given back.
    if (scratch_.capacity() > 64 * 1024) std::vector<unsigned char>().swap(scratch_);
    if (textureSize_ == size_) return;
    // First use, or the atlas grew: new storage, and every glyph rasterised into it again.
    if (!texture_) glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size_, size_, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    textureSize_ = size_;
    for (const auto& [key, g] : glyphs_)
        if (g.visible) Upload(key, static_cast<int>(g.u0) - 1, static_cast<int>(g.v0) - 1);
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
