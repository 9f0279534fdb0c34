// The UI's pictures as layers of array textures, one array per picture size and sampling (width,
// height, mip maps, point or bilinear), so that a run of graphics showing different pictures can
// be one draw call: the UI program binds several arrays at once and each vertex names its array
// and layer. A layer has its own mip levels and is clamped at its own edges, so it samples
// exactly as the picture's own texture would.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace knead {

class Texture;

class GlUiPictureArrays {
public:
    // Biggest side a picture may have to go into an array; bigger ones are drawn as textures
    // of their own.
    static constexpr int kMaxSide = 512;

    GlUiPictureArrays() = default;
    ~GlUiPictureArrays();
    GlUiPictureArrays(const GlUiPictureArrays&) = delete;
    GlUiPictureArrays& operator=(const GlUiPictureArrays&) = delete;

    struct Place {
        GLuint array = 0;  // 0: the picture is not in an array
        int layer = 0;
    };
    // The picture's array and layer, adding or re-uploading it when it is new or changed.
    Place Get(const std::shared_ptr<Texture>& picture);
    // Places many pictures at once: each array grows once, to what it needs (Get alone doubles
    // an array that is full). Those that cannot go into an array are left out of `placed`.
    void Prewarm(const std::vector<std::shared_ptr<Texture>>& pictures, std::vector<bool>& placed);
    // Bytes of the arrays' storage, mip levels included.
    int64_t Bytes() const;
    void Clear();

private:
    struct ClassKey {
        int width, height;
        bool mipMaps, point;
        bool operator==(const ClassKey& o) const {
            return width == o.width && height == o.height && mipMaps == o.mipMaps && point == o.point;
        }
    };
    struct ClassHash {
        size_t operator()(const ClassKey& k) const {
            return (static_cast<size_t>(k.width) * 73856093u) ^ (static_cast<size_t>(k.height) * 19349663u) ^
                   (k.mipMaps ? 0x9e3779b9u : 0u) ^ (k.point ? 0x7f4a7c15u : 0u);
        }
    };
    struct Layer {
        std::weak_ptr<Texture> picture;
        uint64_t version = 0;
    };
    struct Array {
        GLuint id = 0;
        std::vector<Layer> layers;  // as many as the storage holds; an expired picture frees its layer
    };
    struct Entry {
        std::weak_ptr<Texture> picture;
        ClassKey key;
        int layer;
    };

    // Whether the picture can go into an array, and the array's key.
    static bool Fits(const Texture& t, ClassKey& key);
    // Makes the array's storage hold `layers` layers and uploads every live picture into it.
    void Grow(Array& a, const ClassKey& key, int layers);
    void UploadLayer(int layer, const Texture& picture);

    std::unordered_map<ClassKey, Array, ClassHash> arrays_;
    std::unordered_map<const Texture*, Entry> entries_;
    std::vector<uint8_t> widen_;
};

}  // namespace knead
