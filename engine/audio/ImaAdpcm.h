// IMA ADPCM, the 4-bit sound coding of WAV files with format tag 0x0011: a quarter of the size of
// 16-bit PCM, decoded on load. Blocks start with each channel's exact sample and step index, so
// coding errors never carry across blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace knead::ima_adpcm {

constexpr uint16_t kFormatTag = 0x0011;

// Frames per block for a block of `blockBytes` bytes and `channels` channels; 0 when no valid
// block has that size (too small, or the sample data not a whole number of 4-byte words).
int FramesPerBlock(int blockBytes, int channels);

// Codes interleaved 16-bit frames in blocks of `blockBytes`; the last block is filled out by
// repeating the last frame (the frame count is kept beside the data, in the file's "fact"
// chunk). `channels` is 1 or 2 and `blockBytes` must give FramesPerBlock() > 0.
std::vector<uint8_t> Encode(const int16_t* samples, size_t frames, int channels, int blockBytes);

// Decodes `size` bytes of whole and partial blocks into interleaved frames, appended to `out`,
// stopping at `maxFrames`. A partial last block gives the frames its words hold. False when a
// block's step index is out of range (a damaged file).
bool Decode(const uint8_t* data, size_t size, int channels, int blockBytes, size_t maxFrames,
            std::vector<int16_t>& out);

}  // namespace knead::ima_adpcm
