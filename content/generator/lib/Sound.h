// A mono clip under construction at 44.1 kHz: mixing, filters, noise, loudness and WAV bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Random.h"

namespace knead::content {

class Sound {
  public:
    static constexpr int kRate = 44100;

    explicit Sound(size_t samples = 0) : samples_(samples, 0.0f) {}
    static Sound Seconds(double seconds) {
        return Sound(static_cast<size_t>(seconds * kRate + 0.5));
    }

    std::vector<float>& Samples() { return samples_; }
    const std::vector<float>& Samples() const { return samples_; }
    size_t Size() const { return samples_.size(); }
    double Duration() const { return static_cast<double>(samples_.size()) / kRate; }

    // Mixes `other` in from sample `at` (may be negative); with wrap, what runs past either end
    // comes round to the other (for seamless loops), otherwise it is cut.
    void Mix(const Sound& other, long at, float gain = 1.0f, bool wrap = false);
    void MixSample(long at, float value, bool wrap);
    void Gain(float g);
    void FadeIn(double seconds);
    void FadeOut(double seconds);
    float Peak() const;

    // Encoded as a mono WAV file at 44.1 kHz: 16-bit PCM for short clips, whose sharp starts
    // matter most, and 4-bit IMA ADPCM from kAdpcmFromSeconds on (music and loops: a quarter of
    // the size, for the phone and browser downloads).
    static constexpr double kAdpcmFromSeconds = 1.0;
    static constexpr int kAdpcmBlockBytes = 1024;
    std::vector<uint8_t> EncodeWav() const;

  private:
    std::vector<float> samples_;
};

// A second-order filter (the usual cookbook forms).
class Biquad {
  public:
    static Biquad LowPass(double freq, double q = 0.7071);
    static Biquad HighPass(double freq, double q = 0.7071);
    static Biquad BandPass(double freq, double q);
    static Biquad HighShelf(double freq, double gainDb, double q = 0.7071);
    static Biquad Peak(double freq, double gainDb, double q);

    float Process(float x);
    void Reset() { z1_ = z2_ = 0; }
    // Filters a whole buffer in place.
    void Run(std::vector<float>& samples);
    // Filters a buffer as one period of an endless loop: the filter is run over the buffer
    // once to settle and again for the output, so the end flows into the start.
    void RunLooped(std::vector<float>& samples);

  private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double z1_ = 0, z2_ = 0;
};

// A state-variable filter whose frequency may change every sample (sweeps).
class SweepFilter {
  public:
    struct Out {
        float low, band, high;
    };
    Out Process(float x, float freq, float q);

  private:
    float low_ = 0, band_ = 0;
};

// Noise sources from a seeded stream, so runs give the same bytes.
class Noise {
  public:
    explicit Noise(uint64_t seed) : random_(seed) {}
    float White();  // -1..1
    float Pink();   // roughly -1..1, -3 dB per octave
    float Brown();  // roughly -1..1, -6 dB per octave
    float Uniform(float lo, float hi) { return random_.Range(lo, hi); }
    int Below(int n) { return random_.Below(n); }

  private:
    RandomStream random_;
    float b_[7] = {};
    float brown_ = 0;
};

// Loudness in LUFS after the K-weighting of ITU-R BS.1770 (its shelf and high-pass rebuilt for
// 44.1 kHz), gated over 400 ms blocks; clips shorter than a block are measured whole.
double MeasureLoudness(const std::vector<float>& samples);
// Scales a clip toward the target loudness, keeping its peak at or below `peakCeiling` (with a
// soft knee for at most 4 dB of overshoot). Returns the loudness reached.
double NormaliseLoudness(Sound& sound, double targetLufs = -16.0, float peakCeiling = 0.891f);

}  // namespace knead::content
