// GL textures for the render model's Texture assets: made on first use and re-uploaded only
// when the texture's upload version changed since the last upload (Texture::Apply()).
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace knead {

class Texture;

// A rectangle of a three-channel texture as four channels (alpha 255), in `out`.
const uint8_t* WidenToFourChannels(const Texture& t, int x, int y, int width, int height, std::vector<uint8_t>& out);

class GlTextureCache {
public:
    GlTextureCache() = default;
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    // Colour pictures are sampled as sRGB (the shader works in linear light); data pictures
    // such as normal maps are sampled as stored. Null gives 0. `clampToEdge` makes a texture
    // that never repeats whatever its own wrap mode (UI pictures, whose opposite edges must not
    // blend into their outer texels): a GL texture of its own, set up once at upload, since
    // changing a texture's sampling every frame stalls a software driver.
    GLuint Get(const std::shared_ptr<Texture>& texture, bool srgb, bool clampToEdge = false);
    // Uploads done so far (tests and the benchmark check that unchanged textures stay put).
    int64_t UploadCount() const { return uploads_; }
    // Pixels sent to GL so far (a painted texture's uploads follow the brush).
    int64_t UploadedPixels() const { return uploadedPixels_; }
    // Bytes of every live texture's storage, mip levels included.
    int64_t Bytes() const;
    // Bytes of texture storage made so far (a texture's first upload, or one at a new size or
    // format); re-uploads into the same storage do not count.
    int64_t CreatedBytes() const { return createdBytes_; }
    // Forgets textures whose asset is gone.
    void Collect();
    void Clear();
    // Three-channel textures are stored as four channels (alpha 255): GLES (and WebGL 2) cannot
    // make mip maps of GL_SRGB8, which is not colour-renderable there, and software rasterisers
    // sample four-byte texels much faster.

private:
    struct Entry {
        std::weak_ptr<Texture> source;
        GLuint id = 0;
        uint64_t version = 0;
        int width = 0, height = 0;
        int format = -1;
        bool mipMaps = false;
    };
    struct Key {
        const Texture* texture;
        bool srgb;
        bool clamp;
        bool operator==(const Key& o) const { return texture == o.texture && srgb == o.srgb && clamp == o.clamp; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.texture) ^ (k.srgb ? 0x9e3779b9u : 0u) ^ (k.clamp ? 0x7f4a7c15u : 0u);
        }
    };
    void Upload(Entry& e, Texture& t, bool srgb, bool clamp);
    static int64_t StorageBytes(const Entry& e);
    // Copies a rectangle of a three-channel texture into widen_ as four channels (alpha 255).
    const uint8_t* Widen(const Texture& t, int x, int y, int width, int height);

    std::unordered_map<Key, Entry, KeyHash> entries_;
    int64_t uploads_ = 0;
    int64_t uploadedPixels_ = 0;
    int64_t createdBytes_ = 0;
    std::vector<uint8_t> widen_;
};

}  // namespace knead
