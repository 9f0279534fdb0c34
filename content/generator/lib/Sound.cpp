// A mono clip under construction.
#include "lib/Sound.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/ImaAdpcm.h"

namespace knead::content {

namespace {

// Edits a clip held as float samples, filters and generates signals, measures and sets loudness,
// and writes the result as WAV bytes. Samples may go beyond -1..1 while mixing; EncodeWav clamps
// them, so levels should be settled before it, for instance with NormaliseLoudness. The filters
// and noise sources carry state from sample to sample, so the order of calls shapes their output
// and separate signals need separate objects. MeasureLoudness runs its own pair of Biquads, and
// NormaliseLoudness calls it before and after changing the clip.
constexpr double kTwoPi = 6.283185307179586;

// Low byte first, as RIFF needs, whatever the machine's byte order: 44100 becomes 44 AC 00 00 in
// hex.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

void Sound::MixSample(long at, float value, bool wrap) {
    long n = static_cast<long>(samples_.size());
    // An empty clip has no place to write to, and the remainder below would divide by zero.
    if (n == 0) return;
    if (wrap) {
        at %= n;
        // The remainder keeps the sign of `at`: in a clip of 100 samples -1 stays -1 and needs
        // this step to become 99.
        if (at < 0) at += n;
    } else if (at < 0 || at >= n) {
        return;
    }
    samples_[static_cast<size_t>(at)] += value;
}

void Sound::Mix(const Sound& other, long at, float gain, bool wrap) {
    long n = static_cast<long>(samples_.size());
    if (n == 0) return;
    // Bringing the start into 0..n-1 first keeps k from going negative, so a plain remainder is
    // enough in the loop. With n = 100, a start of -10 becomes 90 and source sample 15 lands on 5.
    // A source longer than this clip goes round again and adds onto itself.
    if (wrap) {
        at %= n;
        if (at < 0) at += n;
    }
    for (size_t i = 0; i < other.Size(); ++i) {
        long k = at + static_cast<long>(i);
        if (wrap) {
            k %= n;
        } else if (k < 0 || k >= n) {
            continue;
        }
        samples_[static_cast<size_t>(k)] += other.samples_[i] * gain;
    }
}

void Sound::Gain(float g) {
    for (float& s : samples_) s *= g;
}

void Sound::FadeIn(double seconds) {
    // A fade longer than the clip is shortened to fit. A fade of zero samples skips the loop and
    // with it the division by n.
    size_t n = std::min(samples_.size(), static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < n; ++i) samples_[i] *= static_cast<float>(i) / static_cast<float>(n);
}

void Sound::FadeOut(double seconds) {
    size_t n = std::min(samples_.size(), static_cast<size_t>(seconds * kRate));
    size_t size = samples_.size();
    // Counts back from the end, so the last sample becomes exactly 0. A fade of 0.01 s covers 441
    // samples.
    for (size_t i = 0; i < n; ++i)
        samples_[size - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

float Sound::Peak() const {
    float p = 0;
    for (float s : samples_) p = std::max(p, std::fabs(s));
    return p;
}

// Both formats start from the same 16-bit samples. Scaling by 32767 keeps the two signs symmetric:
// 1 and -1 become 32767 and -32767, and anything louder is clipped to them.
std::vector<uint8_t> Sound::EncodeWav() const {
    std::vector<int16_t> pcm(samples_.size());
    for (size_t i = 0; i < samples_.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(samples_[i], -1.0f, 1.0f) * 32767.0f));
    std::vector<uint8_t> out;
    if (Duration() < kAdpcmFromSeconds) {
        const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
        out.insert(out.end(), {'R', 'I', 'F', 'F'});
        // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and
        // 8 for the data header make 36. A clip of 1000 samples gives 2036.
        PutU32(out, 36 + dataBytes);
        out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
        PutU32(out, 16);
        PutU16(out, 1);  // PCM
        PutU16(out, 1);  // mono
        PutU32(out, kRate);
        // Bytes per second, then bytes per frame and bits per sample; the three must agree with
        // the rate and channel count above.
        PutU32(out, kRate * 2);
        PutU16(out, 2);
        PutU16(out, 16);
        out.insert(out.end(), {'d', 'a', 't', 'a'});
        PutU32(out, dataBytes);
        for (int16_t v : pcm) PutU16(out, static_cast<uint16_t>(v));
        return out;
    }
    const std::vector<uint8_t> blocks = ima_adpcm::Encode(pcm.data(), pcm.size(), 1, kAdpcmBlockBytes);
    const int perBlock = ima_adpcm::FramesPerBlock(kAdpcmBlockBytes, 1);
    const uint32_t dataBytes = static_cast<uint32_t>(blocks.size());
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // WAVE, the format chunk with its 20-byte body, the fact chunk, the data header and the data.
    // Changing any chunk below means changing this sum.
    PutU32(out, 4 + (8 + 20) + (8 + 4) + 8 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(out, 20);
    PutU16(out, ima_adpcm::kFormatTag);
    PutU16(out, 1);  // mono
    PutU32(out, kRate);
    // The average byte rate. Multiplying before dividing keeps the fraction of a byte per frame
    // from being lost.
    PutU32(out, static_cast<uint32_t>(static_cast<uint64_t>(kRate) * kAdpcmBlockBytes / static_cast<uint64_t>(perBlock)));
    PutU16(out, kAdpcmBlockBytes);
    PutU16(out, 4);
    PutU16(out, 2);  // extra format bytes: the frames per block
    PutU16(out, static_cast<uint16_t>(perBlock));
    out.insert(out.end(), {'f', 'a', 'c', 't'});
    PutU32(out, 4);
    // Blocks hold a fixed number of frames, so the data size alone can't tell where the clip ends;
    // this gives the real length.
    PutU32(out, static_cast<uint32_t>(pcm.size()));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutU32(out, dataBytes);
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

// Dividing the coefficients by a0 here spares Process that term. The gain is 1 at zero frequency
// and falls to 0 at half the sample rate.
Biquad Biquad::LowPass(double freq, double q) {
    double w = kTwoPi * freq / Sound::kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q),
           a0 = 1 + alpha;
    Biquad f;
    f.b0_ = (1 - c) / 2 / a0;
    f.b1_ = (1 - c) / a0;
    f.b2_ = (1 - c) / 2 / a0;
    f.a1_ = -2 * c / a0;
    f.a2_ = (1 - alpha) / a0;
    return f;
}

// Shares its feedback terms with LowPass. The b terms add up to zero, which removes any constant
// offset.
Biquad Biquad::HighPass(double freq, double q) {
    double w = kTwoPi * freq / Sound::kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q),
           a0 = 1 + alpha;
    Biquad f;
    f.b0_ = (1 + c) / 2 / a0;
    f.b1_ = -(1 + c) / a0;
    f.b2_ = (1 + c) / 2 / a0;
    f.a1_ = -2 * c / a0;
    f.a2_ = (1 - alpha) / a0;
    return f;
}

// Scaled so that the gain at `freq` is 1 whatever the q; a higher q narrows the band without
// making it louder.
Biquad Biquad::BandPass(double freq, double q) {
    double w = kTwoPi * freq / Sound::kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q),
           a0 = 1 + alpha;
    Biquad f;
    f.b0_ = alpha / a0;
    f.b1_ = 0;
    f.b2_ = -alpha / a0;
    f.a1_ = -2 * c / a0;
    f.a2_ = (1 - alpha) / a0;
    return f;
}

Biquad Biquad::HighShelf(double freq, double gainDb, double q) {
    // This is the square root of the amplitude gain, and the formulas apply it twice: 4 dB gives a
    // = 1.26 and a gain of 1.58 far above `freq`, while low frequencies keep a gain of 1.
    double a = std::pow(10.0, gainDb / 40.0);
    double w = kTwoPi * freq / Sound::kRate, c = std::cos(w), s = std::sin(w);
    double alpha = s / (2 * q), sq = 2 * std::sqrt(a) * alpha;
    double a0 = (a + 1) - (a - 1) * c + sq;
    Biquad f;
    f.b0_ = a * ((a + 1) + (a - 1) * c + sq) / a0;
    f.b1_ = -2 * a * ((a - 1) + (a + 1) * c) / a0;
    f.b2_ = a * ((a + 1) + (a - 1) * c - sq) / a0;
    f.a1_ = 2 * ((a - 1) - (a + 1) * c) / a0;
    f.a2_ = ((a + 1) - (a - 1) * c - sq) / a0;
    return f;
}

// The gain at `freq` is a squared and returns to 1 away from it. 6 dB gives a = 1.41 and a gain of
// about 2; a negative gainDb cuts instead.
Biquad Biquad::Peak(double freq, double gainDb, double q) {
    double a = std::pow(10.0, gainDb / 40.0);
    double w = kTwoPi * freq / Sound::kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    double a0 = 1 + alpha / a;
    Biquad f;
    f.b0_ = (1 + alpha * a) / a0;
    f.b1_ = -2 * c / a0;
    f.b2_ = (1 - alpha * a) / a0;
    f.a1_ = -2 * c / a0;
    f.a2_ = (1 - alpha / a) / a0;
    return f;
}

float Biquad::Process(float x) {
    // Transposed direct form II.
    double y = b0_ * x + z1_;
    // z1_ takes the old z2_, so these two updates can't change places.
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return static_cast<float>(y);
}

void Biquad::Run(std::vector<float>& samples) {
    for (float& s : samples) s = Process(s);
}

void Biquad::RunLooped(std::vector<float>& samples) {
    // Works on copies: this pass drops its output and leaves the buffer alone, keeping just the
    // filter state for the second pass.
    for (float s : samples) Process(s);
    Run(samples);
}

SweepFilter::Out SweepFilter::Process(float x, float freq, float q) {
    // Chamberlin's form, run twice per sample so it stays stable up to a quarter of the rate.
    float f = 2.0f *
              static_cast<float>(std::sin(3.141592653589793 * std::min(freq, Sound::kRate * 0.24f) /
                                          (2.0 * Sound::kRate)));
    // The floor on q limits the damping to 2 and avoids a division by zero.
    float damp = 1.0f / std::max(q, 0.5f);
    float high = 0;
    for (int pass = 0; pass < 2; ++pass) {
        low_ += f * band_;
        high = x - low_ - damp * band_;
        band_ += f * high;
    }
    return {low_, band_, high};
}

float Noise::White() {
    return random_.Range(-1.0f, 1.0f);
}

// Each of the first six terms smooths or colours the noise over a different time span, and
// together they approximate the falling slope.
float Noise::Pink() {
    // Paul Kellet's economy filter bank over white noise.
    float w = White();
    b_[0] = 0.99886f * b_[0] + w * 0.0555179f;
    b_[1] = 0.99332f * b_[1] + w * 0.0750759f;
    b_[2] = 0.96900f * b_[2] + w * 0.1538520f;
    b_[3] = 0.86650f * b_[3] + w * 0.3104856f;
    b_[4] = 0.55000f * b_[4] + w * 0.5329522f;
    b_[5] = -0.7616f * b_[5] - w * 0.0168980f;
    // b_[6] still holds the previous sample's share here, so it must be updated after the sum.
    float pink = b_[0] + b_[1] + b_[2] + b_[3] + b_[4] + b_[5] + b_[6] + w * 0.5362f;
    b_[6] = w * 0.115926f;
    return pink * 0.2f;
}

float Noise::Brown() {
    // Adds up white noise with a small leak. The division keeps the state within -1..1, where a
    // plain running sum would drift without limit.
    brown_ = (brown_ + 0.02f * White()) / 1.02f;
    return brown_ * 3.5f;
}

double MeasureLoudness(const std::vector<float>& samples) {
    if (samples.empty()) return -120.0;
    // K-weighting: a +4 dB shelf above ~1.7 kHz and a high-pass near 38 Hz.
    Biquad shelf = Biquad::HighShelf(1681.974450955533, 3.999843853973347, 0.7071752369554196);
    Biquad hp = Biquad::HighPass(38.13547087602444, 0.5003270373238773);
    std::vector<double> sq(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        double k = hp.Process(shelf.Process(samples[i]));
        sq[i] = k * k;
    }
    // 17640 samples a block and 4410 a hop, so neighbouring blocks overlap by three quarters.
    const size_t block = Sound::kRate * 4 / 10, hop = Sound::kRate / 10;
    std::vector<double> blocks;
    if (samples.size() <= block) {
        double sum = 0;
        for (double v : sq) sum += v;
        blocks.push_back(sum / static_cast<double>(sq.size()));
    } else {
        // A tail that doesn't fill a block is left out: 20000 samples give one block, and the last
        // 2360 don't count.
        for (size_t start = 0; start + block <= sq.size(); start += hop) {
            double sum = 0;
            for (size_t i = start; i < start + block; ++i) sum += sq[i];
            blocks.push_back(sum / static_cast<double>(block));
        }
    }
    auto lufs = [](double ms) { return ms > 0 ? -0.691 + 10.0 * std::log10(ms) : -120.0; };
    // Averages the power of the blocks above the gate, not their decibel values.
    auto gatedMean = [&](double gate) {
        double sum = 0;
        int n = 0;
        for (double b : blocks) {
            if (lufs(b) > gate) {
                sum += b;
                ++n;
            }
        }
        return n ? sum / n : 0.0;
    };
    double absolute = gatedMean(-70.0);
    if (absolute <= 0) return -120.0;
    // The second gate sits 10 dB below the first result, so that pauses don't pull the figure
    // down: a first mean of -20 leaves out blocks at -30 or quieter.
    double relative = gatedMean(lufs(absolute) - 10.0);
    return lufs(relative > 0 ? relative : absolute);
}

double NormaliseLoudness(Sound& sound, double targetLufs, float peakCeiling) {
    double now = MeasureLoudness(sound.Samples());
    // Catches the -120 that stands for silence, which would otherwise ask for an enormous gain.
    // The clip stays as it was.
    if (now <= -119.0) return now;
    float peak = sound.Peak();
    double gain = std::pow(10.0, (targetLufs - now) / 20.0);
    // Percussive clips would need their peaks far above the ceiling to reach the target: allow
    // at most 4 dB of overshoot and round it off with a soft knee, and accept the rest quieter.
    double limit = peak > 0 ? peakCeiling / peak * std::pow(10.0, 4.0 / 20.0) : gain;
    gain = std::min(gain, limit);
    sound.Gain(static_cast<float>(gain));
    if (sound.Peak() > peakCeiling) {
        const float knee = peakCeiling * 0.7f, room = peakCeiling - knee;
        for (float& x : sound.Samples()) {
            float a = std::fabs(x);
            // Samples up to the knee stay as they are; above it tanh starts with a slope of 1, so
            // the curve joins smoothly, and levels off at the ceiling. With the default ceiling
            // the knee is 0.624 and a peak of 1.412 comes out near 0.890.
            if (a > knee) x = std::copysign(knee + room * std::tanh((a - knee) / room), x);
        }
    }
    // Measured again because the gain limit and the knee can leave the clip short of the target.
    return MeasureLoudness(sound.Samples());
}

}  // namespace knead::content
