#include "engine/backends/gl/GlUiPictureArrays.h"

#include <algorithm>
#include <unordered_set>

#include "engine/assets/Texture.h"
#include "engine/backends/gl/GlTextureCache.h"

namespace knead {

GlUiPictureArrays::~GlUiPictureArrays() { Clear(); }

void GlUiPictureArrays::Clear() {
    for (auto& kv : arrays_)
        if (kv.second.id) glDeleteTextures(1, &kv.second.id);
    arrays_.clear();
    entries_.clear();
}

bool GlUiPictureArrays::Fits(const Texture& t, ClassKey& key) {
    const int w = t.Width(), h = t.Height();
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide ||
        t.DataSize() < static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(t.BytesPerPixel()))
        return false;
    key = ClassKey{w, h, t.MipMaps(), t.filterMode == TextureFilter::Point};
    return true;
}

void GlUiPictureArrays::Prewarm(const std::vector<std::shared_ptr<Texture>>& pictures, std::vector<bool>& placed) {
    std::unordered_map<ClassKey, int, ClassHash> wanted;
    std::unordered_set<const Texture*> counted;
    ClassKey key{};
    for (const auto& p : pictures)
        if (p && Fits(*p, key) && !entries_.count(p.get()) && counted.insert(p.get()).second) ++wanted[key];
    for (const auto& [k, count] : wanted) {
        Array& a = arrays_[k];
        int free = 0;
        for (const Layer& l : a.layers) free += l.picture.expired() ? 1 : 0;
        if (free < count) Grow(a, k, static_cast<int>(a.layers.size()) + count - free);
    }
    placed.assign(pictures.size(), false);
    for (size_t i = 0; i < pictures.size(); ++i) placed[i] = Get(pictures[i]).array != 0;
}

GlUiPictureArrays::Place GlUiPictureArrays::Get(const std::shared_ptr<Texture>& picture) {
    if (!picture) return {};
    const Texture& t = *picture;
    ClassKey key{};
    if (!Fits(t, key)) return {};
    Array& a = arrays_[key];
    auto found = entries_.find(&t);
    if (found != entries_.end() && (found->second.picture.expired() || !(found->second.key == key))) {
        // A new picture at the address of a dead one, or one sampled another way now: placed anew.
        auto old = arrays_.find(found->second.key);
        if (old != arrays_.end()) old->second.layers[static_cast<size_t>(found->second.layer)] = Layer{};
        entries_.erase(found);
        found = entries_.end();
    }
    if (found == entries_.end()) {
        int layer = -1;
        for (size_t i = 0; i < a.layers.size(); ++i)
            if (a.layers[i].picture.expired()) {
                layer = static_cast<int>(i);
                break;
            }
        if (layer < 0) {
            layer = static_cast<int>(a.layers.size());
            Grow(a, key, std::max(4, layer * 2));
        }
        a.layers[static_cast<size_t>(layer)] = Layer{picture, 0};
        found = entries_.emplace(&t, Entry{picture, key, layer}).first;
    }
    Layer& l = a.layers[static_cast<size_t>(found->second.layer)];
    if (l.version != t.uploadVersion) {
        glBindTexture(GL_TEXTURE_2D_ARRAY, a.id);
        UploadLayer(found->second.layer, t);
        if (key.mipMaps) glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
        l.version = t.uploadVersion;
    }
    return {a.id, found->second.layer};
}

void GlUiPictureArrays::Grow(Array& a, const ClassKey& key, int layers) {
    if (a.id) glDeleteTextures(1, &a.id);
    glGenTextures(1, &a.id);
    glBindTexture(GL_TEXTURE_2D_ARRAY, a.id);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, key.width, key.height, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Clamped at every layer's edges, as a UI picture's own texture is (GlTextureCache).
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, key.point ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER,
                    key.mipMaps ? (key.point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR)
                                : (key.point ? GL_NEAREST : GL_LINEAR));
    a.layers.resize(static_cast<size_t>(layers));
    for (size_t i = 0; i < a.layers.size(); ++i) {
        Layer& l = a.layers[i];
        std::shared_ptr<Texture> live = l.picture.lock();
        if (!live) {
            l = Layer{};
            continue;
        }
        UploadLayer(static_cast<int>(i), *live);
        l.version = live->uploadVersion;
    }
    if (key.mipMaps) glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
}

void GlUiPictureArrays::UploadLayer(int layer, const Texture& t) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const uint8_t* pixels = t.Format() == TextureFormat::RGBA32 ? t.Data() : WidenToFourChannels(t, 0, 0, t.Width(), t.Height(), widen_);
    // Rows bottom first, which is GL's order.
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, t.Width(), t.Height(), 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

int64_t GlUiPictureArrays::Bytes() const {
    int64_t total = 0;
    for (const auto& kv : arrays_) {
        if (!kv.second.id) continue;
        const int64_t base = static_cast<int64_t>(kv.first.width) * kv.first.height * 4 *
                             static_cast<int64_t>(kv.second.layers.size());
        total += kv.first.mipMaps ? base * 4 / 3 : base;
    }
    return total;
}

}  // namespace knead
