// IMA ADPCM coding: the standard step and index tables, one shared nibble update so the encoder
// tracks exactly what the decoder will rebuild.
#include "engine/audio/ImaAdpcm.h"

#include <algorithm>

namespace knead::ima_adpcm {

namespace {

// Packs 16-bit samples into 4-bit codes and unpacks them again, block by block. Each block opens
// with a four-byte header per channel, holding a whole sample and a step index, followed by codes
// for the later frames. Choose picks a code from the gap between sample and prediction, and Apply
// moves the prediction and step size; Encode runs Apply on its own codes so that its state follows
// Decode's, rounding errors included. FramesPerBlock sets the layout both depend on.
constexpr int kSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Looked up by the code's low three bits, without the sign: small changes shrink the step by one
// entry, large ones grow it by up to eight.
constexpr int kIndexShift[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

struct Channel {
    int predictor = 0;
    int index = 0;
};

// Applies one 4-bit code to the channel's state and gives the new sample.
int16_t Apply(Channel& c, int nibble) {
    const int step = kSteps[c.index];
    // The three magnitude bits add step, step/2 and step/4 to a base of step/8. With step 7, code
    // 6 gives 0 + 7 + 3 = 10.
    int delta = step >> 3;
    if (nibble & 4) delta += step;
    if (nibble & 2) delta += step >> 1;
    if (nibble & 1) delta += step >> 2;
    c.predictor = std::clamp(nibble & 8 ? c.predictor - delta : c.predictor + delta, -32768, 32767);
    // Keeps the next lookup inside the 89 entries of kSteps.
    c.index = std::clamp(c.index + kIndexShift[nibble & 7], 0, 88);
    return static_cast<int16_t>(c.predictor);
}

// The code that brings the channel closest to `sample` from where it is.
int Choose(const Channel& c, int sample) {
    int diff = sample - c.predictor;
    int nibble = 0;
    if (diff < 0) {
        nibble = 8;
        diff = -diff;
    }
    // Takes off step, half and quarter in turn, with the same truncation as Apply: a gap of 10 at
    // step 7 sets bit 4, leaves 3, sets bit 2 and leaves 0, so the code is 6.
    int step = kSteps[c.index];
    if (diff >= step) {
        nibble |= 4;
        diff -= step;
    }
    step >>= 1;
    if (diff >= step) {
        nibble |= 2;
        diff -= step;
    }
    step >>= 1;
    if (diff >= step) nibble |= 1;
    return nibble;
}

}  // namespace

int FramesPerBlock(int blockBytes, int channels) {
    if (channels < 1 || channels > 2) return 0;
    const int body = blockBytes - 4 * channels;
    if (body < 0 || body % (4 * channels) != 0) return 0;
    // The header gives one frame and each body byte two codes: 256 bytes in mono make 1 + 252 * 2
    // = 505 frames, in stereo 1 + 248 / 2 * 2 = 249.
    return 1 + body / channels * 2;
}

std::vector<uint8_t> Encode(const int16_t* samples, size_t frames, int channels, int blockBytes) {
    const int perBlock = FramesPerBlock(blockBytes, channels);
    std::vector<uint8_t> out;
    if (perBlock <= 0 || frames == 0) return out;
    const size_t blocks = (frames + static_cast<size_t>(perBlock) - 1) / static_cast<size_t>(perBlock);
    out.reserve(blocks * static_cast<size_t>(blockBytes));
    // Clamping the frame lets the loops below run over full blocks without reading past samples.
    auto at = [&](size_t frame, int ch) {
        return samples[std::min(frame, frames - 1) * static_cast<size_t>(channels) + static_cast<size_t>(ch)];
    };
    // Lives outside the block loop: each header resets the predictor, but the step index carries
    // over, already fitted to the signal.
    Channel state[2];
    for (size_t b = 0; b < blocks; ++b) {
        const size_t first = b * static_cast<size_t>(perBlock);
        for (int ch = 0; ch < channels; ++ch) {
            const int16_t s = at(first, ch);
            state[ch].predictor = s;
            out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) & 0xFF));
            out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
            out.push_back(static_cast<uint8_t>(state[ch].index));
            out.push_back(0);
        }
        // Then words of eight frames: four bytes per channel, the earlier frame in the low nibble.
        for (size_t f = first + 1; f < first + static_cast<size_t>(perBlock); f += 8) {
            for (int ch = 0; ch < channels; ++ch) {
                for (int k = 0; k < 8; k += 2) {
                    const int lo = Choose(state[ch], at(f + static_cast<size_t>(k), ch));
                    // Must follow its Choose at once, since the next code is measured from the
                    // updated prediction.
                    Apply(state[ch], lo);
                    const int hi = Choose(state[ch], at(f + static_cast<size_t>(k) + 1, ch));
                    Apply(state[ch], hi);
                    out.push_back(static_cast<uint8_t>(lo | (hi << 4)));
                }
            }
        }
    }
    return out;
}

bool Decode(const uint8_t* data, size_t size, int channels, int blockBytes, size_t maxFrames,
            std::vector<int16_t>& out) {
    const int perBlock = FramesPerBlock(blockBytes, channels);
    if (perBlock <= 0) return false;
    const size_t header = 4 * static_cast<size_t>(channels);
    const size_t word = 4 * static_cast<size_t>(channels);
    size_t frames = 0;
    // Room for eight frames of two channels; the stride stays 2 in mono, leaving every second slot
    // unused.
    std::vector<int16_t> word8(16);
    for (size_t pos = 0; pos + header <= size && frames < maxFrames; pos += static_cast<size_t>(blockBytes)) {
        const uint8_t* block = data + pos;
        const size_t blockSize = std::min(size - pos, static_cast<size_t>(blockBytes));
        Channel state[2];
        for (int ch = 0; ch < channels; ++ch) {
            const uint8_t* h = block + 4 * ch;
            state[ch].predictor = static_cast<int16_t>(static_cast<uint16_t>(h[0] | (h[1] << 8)));
            // A larger index would read beyond kSteps. Frames of earlier blocks remain in out.
            if (h[2] > 88) return false;
            state[ch].index = h[2];
            out.push_back(static_cast<int16_t>(state[ch].predictor));
        }
        ++frames;
        for (size_t w = header; w + word <= blockSize && frames < maxFrames; w += word) {
            for (int ch = 0; ch < channels; ++ch) {
                const uint8_t* bytes = block + w + 4 * static_cast<size_t>(ch);
                for (int k = 0; k < 4; ++k) {
                    word8[static_cast<size_t>(2 * k) * 2 + static_cast<size_t>(ch)] = Apply(state[ch], bytes[k] & 0x0F);
                    word8[static_cast<size_t>(2 * k + 1) * 2 + static_cast<size_t>(ch)] = Apply(state[ch], bytes[k] >> 4);
                }
            }
            // A word holds eight frames, so maxFrames may cut off padding in the middle of one.
            const size_t take = std::min<size_t>(8, maxFrames - frames);
            for (size_t f = 0; f < take; ++f)
                for (int ch = 0; ch < channels; ++ch) out.push_back(word8[f * 2 + static_cast<size_t>(ch)]);
            frames += take;
        }
    }
    return true;
}

}  // namespace knead::ima_adpcm
