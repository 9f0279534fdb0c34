// Audio clip data and WAV loading.
#include "engine/audio/AudioClip.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/audio/WavReader.h"
#include "engine/base/Log.h"
#include "engine/base/Math.h"

namespace knead {

// Holds a sound as interleaved 16-bit samples and builds it from silence, integers, floats or WAV
// data. LoadWav reads the bytes and hands them to FromWav, which parses them and passes the result
// to SetSamples; the float setter ends there too. Channel counts below 1 become 1 and rates of 0
// or less become 44100, so later divisions by them stay defined.
AudioClip::AudioClip(int frames, int channels, int sampleRate)
    : samples_(
          static_cast<size_t>(std::max(0, frames)) * static_cast<size_t>(std::max(1, channels)), 0),
      channels_(std::max(1, channels)),
      sampleRate_(sampleRate > 0 ? sampleRate : 44100) {}

float AudioClip::GetSample(int frame, int channel) const {
    if (frame < 0 || frame >= FrameCount() || channel < 0 || channel >= channels_) return 0.0f;
    // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
    return samples_[static_cast<size_t>(frame) * static_cast<size_t>(channels_) +
                    static_cast<size_t>(channel)] /
           32768.0f;
}

void AudioClip::SetSamples(std::vector<int16_t> interleaved, int channels, int sampleRate) {
    channels_ = std::max(1, channels);
    sampleRate_ = sampleRate > 0 ? sampleRate : 44100;
    samples_ = std::move(interleaved);
    // Cuts a trailing incomplete frame: 7 samples in stereo become 6, three whole frames.
    // channels_ must already hold the new count.
    samples_.resize(samples_.size() / static_cast<size_t>(channels_) *
                    static_cast<size_t>(channels_));
    ++version;
}

void AudioClip::SetSamplesFloat(const std::vector<float>& interleaved, int channels,
                                int sampleRate) {
    std::vector<int16_t> s(interleaved.size());
    // Clamping comes first because 1.5 would round to 49151, beyond what int16_t holds; 1 becomes
    // 32767 and -1 becomes -32767.
    for (size_t i = 0; i < interleaved.size(); ++i)
        s[i] = static_cast<int16_t>(std::lround(Clamp(interleaved[i], -1.0f, 1.0f) * 32767.0f));
    SetSamples(std::move(s), channels, sampleRate);
}

std::shared_ptr<AudioClip> AudioClip::FromWav(const uint8_t* bytes, size_t size,
                                              const std::string& source) {
    WavData wav;
    std::string error;
    if (!WavReader::Parse(bytes, size, wav, error)) {
        Log::Error("Bad sound file " + source + ": " + error);
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->SetSamples(std::move(wav.samples), wav.channels, wav.sampleRate);
    // The name is the file name without folders and extension, as designers call the sound.
    std::string n = source;
    size_t slash = n.find_last_of("/\\");
    if (slash != std::string::npos) n = n.substr(slash + 1);
    size_t dot = n.find_last_of('.');
    // A dot in first place is kept, so .wav stays as it is instead of becoming empty; hit.big.wav
    // becomes hit.big.
    if (dot != std::string::npos && dot > 0) n = n.substr(0, dot);
    clip->name = n;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& fullPath,
                                              const std::string& source) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) {
        Log::Error("Cannot open sound file " + source +
                   (source == fullPath ? "" : " (" + fullPath + ")"));
        return nullptr;
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    return FromWav(bytes.data(), bytes.size(), source);
}

}  // namespace knead
