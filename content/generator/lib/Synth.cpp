// Instrument voices for the generated sounds and music.
#include "lib/Synth.h"

#include <algorithm>
#include <cmath>

namespace knead::content::synth {

namespace {

// Renders single notes and pitch sweeps into new Sound clips. Marimba and Bell are tables of
// partials passed to one shared routine that adds them up and shapes the start and end, while
// Chirp runs its own oscillator because its pitch moves. Each voice scales its result by
// `velocity` and fades to about zero by the end of the clip, so it can be mixed in without a
// click.
constexpr double kTwoPi = 6.283185307179586;

// The ratio multiplies the note's frequency, tau is the time in seconds to fall to 1/e, and phase
// is the starting angle in radians.
struct Partial {
    double ratio, amp, tau, phase;
};

// Sums decaying sine partials with rotating phasors (a multiply per sample instead of a sine
// and an exponential), under a short attack and a tail that reaches zero at the end.
Sound Partials(float frequency, float velocity, float seconds, double attackSeconds,
               const Partial* partials, size_t count) {
    Sound s = Sound::Seconds(seconds);
    auto& x = s.Samples();
    for (size_t p = 0; p < count; ++p) {
        const Partial& q = partials[p];
        double f = frequency * q.ratio;
        // Partials above 19845 Hz are dropped, since those past half the sample rate would fold
        // back as false lower tones.
        if (f > Sound::kRate * 0.45) continue;
        double w = kTwoPi * f / Sound::kRate;
        double cw = std::cos(w), sw = std::sin(w);
        double re = std::cos(q.phase), im = std::sin(q.phase);
        double decay = std::exp(-1.0 / (q.tau * Sound::kRate)), amp = q.amp;
        for (size_t i = 0; i < x.size(); ++i) {
            x[i] += static_cast<float>(amp * im);
            // One rotation by w. The new re waits in r because im still needs the old one.
            double r = re * cw - im * sw;
            im = re * sw + im * cw;
            re = r;
            amp *= decay;
        }
    }
    // 0.003 s makes a ramp of 132 samples. A zero-length attack never reaches the division below.
    size_t attack = static_cast<size_t>(attackSeconds * Sound::kRate);
    for (size_t i = 0; i < x.size(); ++i) {
        double t = static_cast<double>(i) / static_cast<double>(x.size());
        double t2 = t * t, t4 = t2 * t2;
        // One minus the eighth power of t stays near 1 for most of the note, 0.996 halfway and
        // 0.57 at nine tenths, then drops to zero.
        double env = (i < attack ? static_cast<double>(i) / static_cast<double>(attack) : 1.0) *
                     (1.0 - t4 * t4);
        x[i] = static_cast<float>(x[i] * env * velocity);
    }
    return s;
}

}  // namespace

float NoteFrequency(int midi) {
    // Twelve notes double the frequency: 81 gives 880 Hz and 60 about 261.6 Hz.
    return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f);
}

Sound Marimba(float frequency, float velocity, float seconds) {
    // Lower bars ring longer; the bar's 4th and 10th partials die far faster than its note.
    double tau = 0.25 + 0.45 * std::clamp(220.0 / frequency, 0.0, 1.6);
    const Partial partials[] = {
        {1.0, 1.0, tau, 0.0}, {3.93, 0.22, tau * 0.25, 0.0}, {9.9, 0.05, tau * 0.08, 0.0}};
    return Partials(frequency, velocity, seconds, 0.003, partials, 3);
}

Sound Bell(float frequency, float velocity, float seconds) {
    // Starting phases differ between partials, so their peaks don't all line up at the attack.
    const Partial partials[] = {{1.0, 0.5, 0.9, 1.0},      {2.01, 0.25, 0.6, 2.01},
                                {2.76, 0.175, 0.45, 2.76}, {4.07, 0.1, 0.28, 4.07},
                                {5.43, 0.06, 0.2, 5.43},   {0.5, 0.075, 1.2, 0.5}};
    return Partials(frequency, velocity, seconds, 0.0015, partials, 6);
}

Sound Chirp(float f0, float f1, float seconds, float decay, float velocity) {
    Sound s = Sound::Seconds(seconds);
    auto& x = s.Samples();
    double phase = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        double t = static_cast<double>(i) / Sound::kRate;
        double k = t / seconds;
        // Moves by equal ratios in equal times: 200 to 800 Hz passes 400 halfway. Both frequencies
        // must be above zero.
        double f = f0 * std::pow(static_cast<double>(f1) / f0, k);
        // Adding up the phase keeps the wave continuous while the frequency changes.
        phase += kTwoPi * f / Sound::kRate;
        double env = std::min(1.0, t / 0.002) * std::exp(-t / decay) * (1.0 - std::pow(k, 6.0));
        x[i] = static_cast<float>(velocity * env * std::sin(phase));
    }
    return s;
}

}  // namespace knead::content::synth
