// Texture uploads: whole-picture uploads when the size or format changed, sub-image uploads
// otherwise (only the changed rectangle when the texture says which), mip maps regenerated
// after each upload when the texture asks for them.
#include "engine/backends/gl/GlTextureCache.h"

#include "engine/assets/Texture.h"

namespace knead {

// Clear makes GL calls, so the context that owns these textures must still be current when the
// cache is destroyed.
GlTextureCache::~GlTextureCache() { Clear(); }

void GlTextureCache::Clear() {
    for (auto& kv : entries_)
        if (kv.second.id) glDeleteTextures(1, &kv.second.id);
    entries_.clear();
}

// One asset can own up to four entries (sRGB or not, clamped or not). Each holds its own weak
// pointer, so a single pass drops them all.
void GlTextureCache::Collect() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            if (it->second.id) glDeleteTextures(1, &it->second.id);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

GLuint GlTextureCache::Get(const std::shared_ptr<Texture>& texture, bool srgb, bool clampToEdge) {
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return 0;
    Key key{texture.get(), srgb, clampToEdge};
    // First use inserts an empty entry with id 0. The key holds only the raw address and does not
    // keep the asset alive.
    Entry& e = entries_[key];
    if (e.id && e.source.expired()) {
        // A new texture at the address of a dead one: start over.
        glDeleteTextures(1, &e.id);
        // The reset also clears the stored size and format, so the next upload allocates storage
        // again.
        e = Entry{};
    }
    if (!e.id) {
        glGenTextures(1, &e.id);
        e.source = texture;
    }
    // When the version matches, nothing is bound, so callers bind the returned name themselves.
    // Filter and wrap changes also wait for the next version change, because only Upload applies
    // them.
    if (e.version != texture->uploadVersion) Upload(e, *texture, srgb, clampToEdge);
    return e.id;
}

void GlTextureCache::Upload(Entry& e, Texture& t, bool srgb, bool clamp) {
    glBindTexture(GL_TEXTURE_2D, e.id);
    bool rgba = t.Format() == TextureFormat::RGBA32;
    // Three-channel pictures are widened to four: GLES cannot make mip maps of GL_SRGB8, and a
    // software rasteriser samples four-byte texels much faster than three-byte ones.
    const bool widen = !rgba;
    const GLenum format = GL_RGBA;
    const GLenum internal = srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Texture rows are stored bottom row first, which is GL's order: no flip.
    PixelRect rect;
    if (e.width == t.Width() && e.height == t.Height() && e.format == static_cast<int>(internal) &&
        t.ChangedSince(e.version, rect)) {
        if (!rect.Empty() && widen) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, rect.x, rect.y, rect.width, rect.height, format, GL_UNSIGNED_BYTE,
                            Widen(t, rect.x, rect.y, rect.width, rect.height));
            uploadedPixels_ += static_cast<int64_t>(rect.width) * rect.height;
        } else if (!rect.Empty()) {
            const size_t offset = (static_cast<size_t>(rect.y) * static_cast<size_t>(t.Width()) +
                                   static_cast<size_t>(rect.x)) * static_cast<size_t>(t.BytesPerPixel());
            glPixelStorei(GL_UNPACK_ROW_LENGTH, t.Width());
            glTexSubImage2D(GL_TEXTURE_2D, 0, rect.x, rect.y, rect.width, rect.height, format, GL_UNSIGNED_BYTE,
                            t.Data() + offset);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            uploadedPixels_ += static_cast<int64_t>(rect.width) * rect.height;
        }
    } else if (e.width == t.Width() && e.height == t.Height() && e.format == static_cast<int>(internal)) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.Width(), t.Height(), format, GL_UNSIGNED_BYTE,
                        widen ? Widen(t, 0, 0, t.Width(), t.Height()) : t.Data());
        uploadedPixels_ += static_cast<int64_t>(t.Width()) * t.Height();
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), t.Width(), t.Height(), 0, format,
                     GL_UNSIGNED_BYTE, widen ? Widen(t, 0, 0, t.Width(), t.Height()) : t.Data());
        e.width = t.Width();
        e.height = t.Height();
        e.format = static_cast<int>(internal);
        e.mipMaps = t.MipMaps();
        uploadedPixels_ += static_cast<int64_t>(t.Width()) * t.Height();
        createdBytes_ += StorageBytes(e);
    }
    bool point = t.filterMode == TextureFilter::Point;
    GLint wrap = clamp || t.wrapMode == TextureWrap::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    if (t.MipMaps()) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR);
    }
    e.version = t.uploadVersion;
    t.MarkUploaded();
    ++uploads_;
}

int64_t GlTextureCache::StorageBytes(const Entry& e) {
    const int64_t base = static_cast<int64_t>(e.width) * e.height * 4;  // always four channels
    return e.mipMaps ? base * 4 / 3 : base;
}

int64_t GlTextureCache::Bytes() const {
    int64_t total = 0;
    for (const auto& kv : entries_)
        if (kv.second.id) total += StorageBytes(kv.second);
    return total;
}

const uint8_t* WidenToFourChannels(const Texture& t, int x, int y, int width, int height, std::vector<uint8_t>& out) {
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    uint8_t* o = out.data();
    for (int row = 0; row < height; ++row) {
        const uint8_t* in = t.Data() + (static_cast<size_t>(y + row) * static_cast<size_t>(t.Width()) +
                                        static_cast<size_t>(x)) * 3;
        for (int col = 0; col < width; ++col, in += 3, o += 4) {
            o[0] = in[0];
            o[1] = in[1];
            o[2] = in[2];
            o[3] = 255;
        }
    }
    return out.data();
}

const uint8_t* GlTextureCache::Widen(const Texture& t, int x, int y, int width, int height) {
    return WidenToFourChannels(t, x, y, width, height, widen_);
}

}  // namespace knead
