// RIFF/WAVE parsing: chunk walk, format checks, 16-bit little-endian samples or IMA ADPCM
// blocks decoded to them.
#include "engine/audio/WavReader.h"

#include "engine/audio/ImaAdpcm.h"

namespace knead {

namespace {

// Turns a complete RIFF/WAVE image in memory into interleaved 16-bit samples. Parse walks the
// chunks once, validating the format and noting where the data lies and how many frames were
// declared. Samples are produced only after that walk, so the format may follow the data, and a
// repeated chunk replaces the earlier one. PCM is then assembled here byte pair by byte pair,
// while ADPCM is handed to ima_adpcm::Decode. `out` is first written after the last check has
// passed.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// The bytes are widened to unsigned before shifting; as plain int, a top byte of 0x80 or more
// shifted by 24 would run into the sign bit.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// Compares exactly four bytes, so the caller must have that many readable; short tags include
// their padding, as the space in "fmt ".
bool Tag(const uint8_t* p, const char* tag) {
    return p[0] == tag[0] && p[1] == tag[1] && p[2] == tag[2] && p[3] == tag[3];
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

bool WavReader::Parse(const uint8_t* bytes, size_t size, WavData& out, std::string& error) {
    if (size < 12 || !Tag(bytes, "RIFF") || !Tag(bytes + 8, "WAVE")) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    bool haveFormat = false, adpcm = false, haveFrames = false;
    int channels = 0, rate = 0, blockAlign = 0;
    size_t frameCount = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    // The length stored at offset 4 is not consulted: the walk is bounded by `size` alone.
    size_t pos = 12;
    while (pos + 8 <= size) {
        const uint8_t* chunk = bytes + pos;
        size_t chunkSize = U32(chunk + 4);
        size_t body = pos + 8;
        // Written as a subtraction so that a huge chunkSize cannot wrap a sum. The loop condition
        // guarantees body <= size: with size 48 and pos 36, body is 44 and a chunk of up to 4
        // bytes fits.
        if (chunkSize > size - body) {
            error = std::string("the \"") + std::string(reinterpret_cast<const char*>(chunk), 4) +
                    "\" chunk runs past the end of the file";
            return false;
        }
        if (Tag(chunk, "fmt ")) {
            if (chunkSize < 16) {
                error = "the \"fmt \" chunk is too short";
                return false;
            }
            const uint8_t* f = bytes + body;
            uint16_t format = U16(f);
            channels = U16(f + 2);
            rate = static_cast<int>(U32(f + 4));
            blockAlign = U16(f + 12);
            uint16_t bits = U16(f + 14);
            // When the chunk is too short to hold the GUID, the format stays 0xFFFE and is refused
            // below.
            if (format == kFormatExtensible && chunkSize >= 40)
                format = U16(f + 24);  // sub-format GUID
            adpcm = format == ima_adpcm::kFormatTag;
            if (format != kFormatPcm && !adpcm) {
                error = "format " + std::to_string(format) +
                        " is neither PCM nor IMA ADPCM (only 16-bit PCM and 4-bit IMA ADPCM are supported)";
                return false;
            }
            if (bits != (adpcm ? 4 : 16)) {
                error = std::to_string(bits) + "-bit samples (only 16-bit PCM and 4-bit IMA ADPCM are supported)";
                return false;
            }
            if (channels != 1 && channels != 2) {
                error = std::to_string(channels) + " channels (only mono and stereo are supported)";
                return false;
            }
            // A stored rate above INT_MAX becomes negative in the cast to int, so it is refused
            // here together with 0.
            if (rate <= 0) {
                error = "a sample rate of 0";
                return false;
            }
            if (adpcm) {
                const int perBlock = ima_adpcm::FramesPerBlock(blockAlign, channels);
                // The frame count at offset 18 exists only in a chunk of 20 bytes or more; there
                // it must agree with the count derived from the block size.
                if (perBlock <= 0 || (chunkSize >= 20 && U16(f + 18) != perBlock)) {
                    error = "an IMA ADPCM block of " + std::to_string(blockAlign) + " bytes for " +
                            std::to_string(channels) + " channels" +
                            (chunkSize >= 20 ? " and " + std::to_string(U16(f + 18)) + " frames" : std::string());
                    return false;
                }
            } else if (blockAlign != channels * 2) {
                error = "a block size of " + std::to_string(blockAlign) + " bytes for " +
                        std::to_string(channels) + " 16-bit channels";
                return false;
            }
            haveFormat = true;
        } else if (Tag(chunk, "fact") && chunkSize >= 4) {
            // Used only for ADPCM, whose last block may hold more frames than the sound has; PCM
            // takes its length from the data chunk.
            frameCount = U32(bytes + body);
            haveFrames = true;
        } else if (Tag(chunk, "data")) {
            data = bytes + body;
            dataSize = chunkSize;
        }
        // Chunks are padded to an even size.
        pos = body + chunkSize + (chunkSize & 1);
    }
    if (!haveFormat) {
        error = "no \"fmt \" chunk";
        return false;
    }
    if (!data) {
        error = "no \"data\" chunk";
        return false;
    }
    if (adpcm) {
        std::vector<int16_t> decoded;
        // Decoding goes to a local vector, so a bad block halfway through leaves `out` as it was.
        if (!ima_adpcm::Decode(data, dataSize, channels, blockAlign, haveFrames ? frameCount : SIZE_MAX, decoded)) {
            error = "an IMA ADPCM block with a step index out of range";
            return false;
        }
        out.channels = channels;
        out.sampleRate = rate;
        out.samples = std::move(decoded);
        return true;
    }
    // A partial last frame (a cut-off write) is dropped.
    size_t frameBytes = static_cast<size_t>(channels) * 2;
    // The division comes first to round down to whole frames: 10 bytes of stereo give 10 / 4 = 2
    // frames, hence 4 samples, and 2 bytes are left over.
    size_t count = dataSize / frameBytes * static_cast<size_t>(channels);
    out.channels = channels;
    out.sampleRate = rate;
    out.samples.resize(count);
    for (size_t i = 0; i < count; ++i) out.samples[i] = static_cast<int16_t>(U16(data + i * 2));
    return true;
}

}  // namespace knead
