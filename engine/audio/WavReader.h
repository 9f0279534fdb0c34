// A small RIFF/WAVE reader for 16-bit PCM and 4-bit IMA ADPCM sound files, mono or stereo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace knead {

struct WavData {
    int channels = 0;
    int sampleRate = 0;
    std::vector<int16_t> samples;  // interleaved frames
};

class WavReader {
  public:
    // Reads the "fmt " and "data" chunks (others are skipped). On failure `error` says what is
    // wrong, without the file name, and `out` is untouched.
    static bool Parse(const uint8_t* bytes, size_t size, WavData& out, std::string& error);
};

}  // namespace knead
