// A sound: 16-bit samples (interleaved when stereo), sample rate, channels and length.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace knead {

class AudioClip : public Asset {
  public:
    AudioClip() = default;
    // A silent clip of `frames` samples per channel.
    AudioClip(int frames, int channels, int sampleRate);

    std::string name;

    int Channels() const { return channels_; }
    int SampleRate() const { return sampleRate_; }
    // Samples per channel.
    int FrameCount() const {
        return channels_ > 0 ? static_cast<int>(samples_.size()) / channels_ : 0;
    }
    // Seconds.
    float Length() const {
        return sampleRate_ > 0 ? static_cast<float>(static_cast<double>(FrameCount()) / sampleRate_)
                               : 0.0f;
    }
    // Interleaved: frame f, channel c at f × channels + c.
    const std::vector<int16_t>& Samples() const { return samples_; }
    // -1..1; 0 outside the clip.
    float GetSample(int frame, int channel) const;

    // Replaces the data (generated sounds); channels 1 or 2, rate above 0.
    void SetSamples(std::vector<int16_t> interleaved, int channels, int sampleRate);
    // Float samples are clamped to -1..1.
    void SetSamplesFloat(const std::vector<float>& interleaved, int channels, int sampleRate);
    // Bumped whenever the data changes, so the output backend knows to upload it again.
    uint64_t version = 1;

    // Decodes WAV bytes; on failure logs one error naming `source` and gives null.
    static std::shared_ptr<AudioClip> FromWav(const uint8_t* bytes, size_t size,
                                              const std::string& source);
    // Reads a WAV file; on failure logs one error naming the file and gives null.
    static std::shared_ptr<AudioClip> LoadWav(const std::string& fullPath,
                                              const std::string& source);

  private:
    std::vector<int16_t> samples_;
    int channels_ = 1;
    int sampleRate_ = 44100;
};

// sounds/NAME.wav: 16-bit PCM, mono or stereo.
template <>
struct AssetTraits<AudioClip> {
    static std::shared_ptr<AudioClip> Load(const std::string& fullPath, const std::string& path) {
        return AudioClip::LoadWav(fullPath, path);
    }
};

}  // namespace knead
