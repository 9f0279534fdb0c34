// Texture pixels, and PNG decoding through stb_image.
#include "engine/assets/Texture.h"

#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/base/Log.h"

namespace knead {

// Holds a picture as tightly packed bytes, bottom row first, and turns PNG files into such
// pictures. Loading reads the whole file, then DecodePng checks the signature, walks the chunks,
// lets stb_image decode and copies the rows in flipped. Pixel reads and writes pass through
// CheckReadable, which blocks them when the texture is not readable. Writes change only the bytes
// here; Apply must follow them to advance the version counters.
Texture::Texture(int width, int height, TextureFormat format, bool mipMaps)
    : width_(std::max(0, width)), height_(std::max(0, height)), format_(format), mipMaps_(mipMaps) {
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) *
                       static_cast<size_t>(BytesPerPixel()),
                   0);
}

bool Texture::CheckReadable() const {
    if (isReadable) return true;
    // The flag limits this to one error per texture, since a loop over the pixels would otherwise
    // log once per call.
    if (!unreadableReported_) {
        unreadableReported_ = true;
        const std::string which = !assetPath.empty() ? assetPath
                                  : !name.empty()    ? name
                                                     : "made at run time";
        Log::Error("Texture \"" + which + "\" (" + std::to_string(width_) + "x" +
                   std::to_string(height_) +
                   ") is not readable: its pixels cannot be read or written");
    }
    return false;
}

Color32 Texture::GetPixel32(int x, int y) const {
    // The size test must come before the clamps: with a width of 0 the upper bound would be -1 and
    // there would be no pixel to read.
    if (width_ == 0 || height_ == 0 || !CheckReadable()) return Color32(0, 0, 0, 0);
    // Reads outside the picture take the nearest edge pixel, while SetPixel32 drops writes there.
    // At width 4, reading x = 9 gives column 3.
    x = Clamp(x, 0, width_ - 1);
    y = Clamp(y, 0, height_ - 1);
    const uint8_t* p = pixels_.data() + Offset(x, y);
    if (format_ == TextureFormat::RGBA32) return {p[0], p[1], p[2], p[3]};
    return {p[0], p[1], p[2], 255};
}

void Texture::SetPixel32(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !CheckReadable()) return;
    uint8_t* p = pixels_.data() + Offset(x, y);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    // RGB24 has no fourth byte: writing one would overwrite the next pixel's red, or run past the
    // buffer at the last pixel.
    if (format_ == TextureFormat::RGBA32) p[3] = c.a;
}

Color Texture::GetPixel(int x, int y) const {
    return ToColor(GetPixel32(x, y));
}

void Texture::SetPixel(int x, int y, Color c) {
    SetPixel32(x, y, ToColor32(c));
}

std::vector<Color32> Texture::GetPixels32() const {
    std::vector<Color32> out;
    // An unreadable texture gives an empty vector, just as a 0x0 one does.
    if (!CheckReadable()) return out;
    out.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
    const int bpp = BytesPerPixel();
    const uint8_t* p = pixels_.data();
    for (Color32& c : out) {
        c = bpp == 4 ? Color32(p[0], p[1], p[2], p[3]) : Color32(p[0], p[1], p[2], 255);
        p += bpp;
    }
    return out;
}

void Texture::SetPixels32(const std::vector<Color32>& pixels) {
    if (!CheckReadable()) return;
    // The count must match exactly, because the loop below advances through the buffer with no
    // bounds check of its own. On a mismatch no pixel is changed.
    if (pixels.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_)) {
        Log::Error("Texture::SetPixels32: " + std::to_string(pixels.size()) +
                   " pixels given for a " + std::to_string(width_) + "x" + std::to_string(height_) +
                   " texture");
        return;
    }
    const int bpp = BytesPerPixel();
    uint8_t* p = pixels_.data();
    for (const Color32& c : pixels) {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        if (bpp == 4) p[3] = c.a;
        p += bpp;
    }
}

// The setters leave both counters alone, so a batch of writes counts as one change.
void Texture::Apply() {
    ++applyCount_;
    ++uploadVersion;
}

namespace {
uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Walks the chunk list before the decoder sees it: every chunk must lie inside the file, the
// header must come first with a size we are willing to allocate, and no image-data chunk may be
// empty (the decoder's handling of an empty one is undefined). Returns the fault, or "".
std::string PngStructureFault(const uint8_t* bytes, size_t size) {
    constexpr uint32_t kMaxSide = 8192;  // pictures are phone textures, far below this
    // Skips the signature. DecodePng has already made sure these 8 bytes exist, so size - at
    // cannot wrap below zero.
    size_t at = 8;
    bool sawHeader = false, sawData = false;
    while (at < size) {
        if (size - at < 12) return "a chunk is cut short";
        const uint32_t length = BigEndian32(bytes + at);
        const char* type = reinterpret_cast<const char*>(bytes + at + 4);
        // A chunk is length, type, data and checksum, 12 bytes besides the data. Subtracting from
        // what is left avoids an overflow in at + length. In a 57-byte file the first chunk has 49
        // bytes left, so its data may be at most 37; a 13-byte header passes and moves at to 33.
        if (length > 0x7FFFFFFFu || length > size - at - 12) return "a chunk runs past the end of the file";
        if (!sawHeader) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return "the header chunk is missing";
            const uint32_t w = BigEndian32(bytes + at + 8), h = BigEndian32(bytes + at + 12);
            if (w == 0 || h == 0) return "the picture is empty";
            // At the limit, an RGBA32 picture takes 8192 x 8192 x 4 bytes, or 256 MiB.
            if (w > kMaxSide || h > kMaxSide) return "the picture is larger than 8192 pixels a side";
            sawHeader = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (length == 0) return "an image-data chunk is empty";
            sawData = true;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            // Bytes after the end chunk are not examined.
            break;
        }
        at += 12 + size_t(length);
    }
    if (!sawHeader) return "the header chunk is missing";
    if (!sawData) return "there is no image data";
    return {};
}
}  // namespace

std::shared_ptr<Texture> DecodePng(const uint8_t* bytes, size_t size, const std::string& source) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < sizeof kSignature || std::memcmp(bytes, kSignature, sizeof kSignature) != 0) {
        Log::Error(source + ": not a PNG picture");
        return nullptr;
    }
    // stb_image takes the length as an int, so the casts below need this bound.
    if (size > static_cast<size_t>(INT32_MAX)) {
        Log::Error(source + ": PNG picture too large");
        return nullptr;
    }
    if (std::string fault = PngStructureFault(bytes, size); !fault.empty()) {
        Log::Error(source + ": malformed PNG picture (" + fault + ")");
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    // Reads the channel count without decoding, as the output layout must be chosen before the
    // load.
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels)) {
        Log::Error(source + ": malformed PNG picture (" + stbi_failure_reason() + ")");
        return nullptr;
    }
    // RGB stays RGB24; grey, grey+alpha and RGBA become RGBA32.
    const int wanted = channels == 3 ? 3 : 4;
    // This sets channels to the file's own count again, not the count delivered, so the code below
    // relies on wanted.
    stbi_uc* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, wanted);
    if (!data || w <= 0 || h <= 0) {
        Log::Error(source + ": malformed PNG picture (" +
                   (data ? std::string("empty") : std::string(stbi_failure_reason())) + ")");
        if (data) stbi_image_free(data);
        return nullptr;
    }
    auto tex = std::make_shared<Texture>(
        w, h, wanted == 3 ? TextureFormat::RGB24 : TextureFormat::RGBA32, true);
    // PNG rows run top to bottom; ours start at the bottom.
    const size_t row = static_cast<size_t>(w) * static_cast<size_t>(wanted);
    // With h = 3, our row 0 comes from decoded row 2 and row 2 from row 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(tex->Data() + static_cast<size_t>(y) * row,
                    data + static_cast<size_t>(h - 1 - y) * row, row);
    stbi_image_free(data);
    return tex;
}

std::shared_ptr<Texture> AssetTraits<Texture>::Load(const std::string& fullPath,
                                                    const std::string& path) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) {
        Log::Error("Cannot open picture " + fullPath);
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // An empty file fails the signature's size test before its bytes are touched.
    auto tex = DecodePng(bytes.data(), bytes.size(), fullPath);
    if (tex) {
        auto slash = path.find_last_of('/');
        std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
        // Cuts at the first dot, not the last: "ui/hero.icon.png" is named "hero".
        tex->name = file.substr(0, file.find('.'));
    }
    return tex;
}

}  // namespace knead
