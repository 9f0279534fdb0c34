// The generated sounds: every clip the art direction lists, 16-bit mono at 44.1 kHz, audible,
// near -16 LUFS, and the loops run round without a seam.
#include <gtest/gtest.h>

#include <cmath>

#include "ContentFixtures.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"

using namespace knead;
using namespace knead::contenttest;

namespace {

// Loads .wav files by name through the asset store, turns their 16-bit samples into doubles and
// measures them. Load may hand back null, so the tests assert the clip before they use it. Samples
// scales the signal to the range that the peak limits and Lufs work in. Lufs sends it through two
// Section filters, one after the other, and then averages the blocks that pass its gates.
class SoundContent : public ContentTest {
  protected:
    std::shared_ptr<AudioClip> Load(const std::string& name) {
        // The capture lives for this one call, so the count belongs to this clip. A failed
        // expectation does not stop the call, and a null clip still goes back to the caller.
        LogCapture log;
        auto clip = AssetStore::Load<AudioClip>("sounds/" + name + ".wav");
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << name;
        return clip;
    }
};

std::vector<double> Samples(const AudioClip& clip) {
    std::vector<double> x;
    // -32768 becomes -1.0 and 32767 about 0.99997, so full scale is 1 in the checks below.
    for (int16_t s : clip.Samples()) x.push_back(s / 32768.0);
    return x;
}

// A second-order section in direct form I, for the loudness measure below.
struct Section {
    // The coefficients come already divided by a0, which is why a0 has no field here.
    double b0, b1, b2, a1, a2;
    std::vector<double> Run(const std::vector<double>& x) const {
        std::vector<double> y(x.size());
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            y[i] = b0 * x[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            // Oldest first: x2 must take x1 before x1 takes the new sample, and y likewise.
            x2 = x1, x1 = x[i], y2 = y1, y1 = y[i];
        }
        return y;
    }
};

// Integrated loudness (BS.1770: K-weighting, 400 ms blocks, absolute and relative gates),
// written out here on its own so it checks the generator rather than repeating it.
double Lufs(std::vector<double> x, int rate) {
    const double pi = 3.141592653589793;
    // a is the square root of the shelf's gain: 10^(3.99984/40) is about 1.259, and its square
    // about 1.585, or 4 dB. w is the corner in radians per sample, so the filter follows the
    // clip's rate.
    double a = std::pow(10.0, 3.99984 / 40), w = 2 * pi * 1681.97 / rate, c = std::cos(w),
           al = std::sin(w) / (2 * 0.70718);
    double sq = 2 * std::sqrt(a) * al, a0 = (a + 1) - (a - 1) * c + sq;
    Section shelf{a * ((a + 1) + (a - 1) * c + sq) / a0, -2 * a * ((a - 1) + (a + 1) * c) / a0,
                  a * ((a + 1) + (a - 1) * c - sq) / a0, 2 * ((a - 1) - (a + 1) * c) / a0,
                  ((a + 1) - (a - 1) * c - sq) / a0};
    // The names are reused for the high-pass, and the order counts: c and al need the new w, a0
    // the new al.
    w = 2 * pi * 38.1355 / rate, c = std::cos(w), al = std::sin(w) / (2 * 0.50033), a0 = 1 + al;
    Section hp{(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - al) / a0};
    x = hp.Run(shelf.Run(x));
    // At 44100 Hz a block is 17640 samples and a hop 4410, so neighbouring blocks overlap by three
    // quarters.
    size_t block = static_cast<size_t>(rate * 0.4), hop = static_cast<size_t>(rate * 0.1);
    std::vector<double> ms;
    // A clip shorter than a block, such as the click of about 30 ms, counts as one block of its
    // own length; the loop below would find none in it.
    if (x.size() <= block) {
        double s = 0;
        for (double v : x) s += v * v;
        ms.push_back(s / static_cast<double>(x.size()));
    } else {
        for (size_t start = 0; start + block <= x.size(); start += hop) {
            double s = 0;
            for (size_t i = start; i < start + block; ++i) s += x[i] * x[i];
            ms.push_back(s / static_cast<double>(block));
        }
    }
    // Silence gets -200 instead of the logarithm of zero, which puts it under the -70 gate.
    auto l = [](double m) { return m > 0 ? -0.691 + 10 * std::log10(m) : -200.0; };
    // The mean is taken over power, not over decibels, and is 0 when no block passes.
    auto gated = [&](double gate) {
        double s = 0;
        int n = 0;
        for (double m : ms)
            if (l(m) > gate) s += m, ++n;
        return n ? s / n : 0.0;
    };
    // The inner pass sets the relative gate. With half the blocks at -16 and half at -40, it gives
    // about -19, the gate becomes -29, the quiet half drops out and the result is -16.
    return l(gated(l(gated(-70)) - 10));
}

const char* const kSounds[] = {"click",
                               "flour_pour",
                               "water_pour",
                               "mixer",
                               "knead_0",
                               "knead_1",
                               "knead_2",
                               "dough_fall_0",
                               "dough_fall_1",
                               "bread_fall_0",
                               "bread_fall_1",
                               "filling_splash_0",
                               "filling_splash_1",
                               "filling_splash_2",
                               "stove_fire",
                               "baking_done",
                               "slicing_0",
                               "slicing_1",
                               "slicing_2",
                               "result_jingle",
                               "unlock_tick",
                               "unlock_chime",
                               "music_0",
                               "music_1"};
const char* const kLoops[] = {"flour_pour", "water_pour", "mixer",
                              "stove_fire", "music_0",    "music_1"};

}  // namespace

TEST_F(SoundContent, EverySoundIsAudibleAndNormalised) {
    for (const char* name : kSounds) {
        SCOPED_TRACE(name);
        auto clip = Load(name);
        // An ASSERT ends the whole test, so the clips after a missing one go unchecked.
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_EQ(clip->SampleRate(), 44100);
        std::vector<double> x = Samples(*clip);
        double peak = 0;
        for (double v : x) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.2);
        EXPECT_LT(peak, 0.95) << "headroom below full scale";
        EXPECT_NEAR(Lufs(x, clip->SampleRate()), -16.0, 1.5);
    }
}

TEST_F(SoundContent, LoopsJoinWithoutASeam) {
    for (const char* name : kLoops) {
        SCOPED_TRACE(name);
        auto clip = Load(name);
        ASSERT_NE(clip, nullptr);
        std::vector<double> x = Samples(*clip);
        // The mean distance between neighbouring samples is the yardstick for the join: with a
        // step of 0.01, a jump below 0.041 passes.
        double step = 0;
        for (size_t i = 1; i < x.size(); ++i) step += std::fabs(x[i] - x[i - 1]);
        step /= static_cast<double>(x.size() - 1);
        // The jump from the last sample back to the first is an ordinary step of the signal.
        EXPECT_LT(std::fabs(x.back() - x.front()), step * 4 + 1e-3);
        // And the loudness does not dip or swell at the join.
        auto rms = [&](size_t from, size_t n) {
            double s = 0;
            // The index wraps, so a window that starts near the end runs on into the beginning.
            for (size_t i = 0; i < n; ++i) s += x[(from + i) % x.size()] * x[(from + i) % x.size()];
            return std::sqrt(s / static_cast<double>(n));
        };
        size_t n = 2205;  // 50 ms
        double whole = rms(0, x.size());
        // The window takes the last 1102 samples and the first 1103, and must keep more than a
        // fifth of the whole loop's RMS, about 14 dB below it.
        EXPECT_GT(rms(x.size() - n / 2, n), whole * 0.2);
    }
}

TEST_F(SoundContent, LengthsFitTheirUse) {
    struct Case {
        const char* name;
        float minSeconds, maxSeconds;
    };
    const Case cases[] = {{"click", 0.025f, 0.035f},   {"music_0", 15, 30},
                          {"music_1", 15, 30},         {"unlock_tick", 0.02f, 0.2f},
                          {"knead_0", 0.1f, 0.6f},     {"slicing_0", 0.3f, 1.0f},
                          {"baking_done", 0.5f, 3.0f}, {"result_jingle", 0.6f, 3.0f}};
    for (const Case& c : cases) {
        auto clip = Load(c.name);
        ASSERT_NE(clip, nullptr) << c.name;
        EXPECT_GE(clip->Length(), c.minSeconds) << c.name;
        EXPECT_LE(clip->Length(), c.maxSeconds) << c.name;
    }
    // Music loops hold whole bars at 90 beats per minute.
    for (const char* name : {"music_0", "music_1"}) {
        auto clip = Load(name);
        ASSERT_NE(clip, nullptr);
        // Evaluated from the left in integers: 44100 * 60 / 90 is 29400 frames a beat, times 4 is
        // 117600 a bar. The 15 to 30 seconds asked for above leave room for 6 to 11 bars.
        EXPECT_EQ(clip->FrameCount() % (44100 * 60 / 90 * 4), 0) << name;
    }
}
