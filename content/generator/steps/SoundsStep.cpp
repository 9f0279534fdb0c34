// The game's sound effects (sounds/NAME.wav): short, soft, seeded and loudness-normalised.
// Loops are built as one period of an endless signal so their end runs into their start.
#include <cmath>

#include "lib/ContentContext.h"
#include "lib/ContentStep.h"
#include "lib/Sound.h"
#include "lib/Synth.h"

namespace knead::content {

namespace {

// Synthesises the sound effects sample by sample and saves them as WAV files. WriteSounds calls a
// builder per clip, with seeds and pitches that set the variants apart, and Save levels and writes
// the result. Builders that need noise create their own generator from a fixed seed, so a clip
// doesn't depend on which clips were made before it, but reordering the draws inside a builder
// changes its sound. Loops use looped filters, wrapped mixing and modulation in whole cycles,
// while one-shots use plain filters and fades or envelopes that end in silence.
constexpr double kTwoPi = 6.283185307179586;
constexpr float kRate = static_cast<float>(Sound::kRate);

// Fills a clip from a function of time in seconds.
template <typename F>
Sound Make(double seconds, F f) {
    Sound s = Sound::Seconds(seconds);
    // f runs once per sample in rising order; callers rely on this for their running phase, noise
    // and filter state.
    for (size_t i = 0; i < s.Size(); ++i)
        s.Samples()[i] = static_cast<float>(f(static_cast<double>(i) / kRate, i));
    return s;
}

// Levels inside a builder matter just relative to each other, since the finished clip is
// normalised here. The clip is taken by value, so the caller's copy isn't changed.
void Save(ContentContext& ctx, const std::string& name, Sound s) {
    NormaliseLoudness(s);
    ctx.WriteBytes("sounds/" + name + ".wav", s.EncodeWav());
}

// A 30 ms rounded blip: a falling sine under a smooth window.
Sound Click() {
    double len = 0.03, phase = 0;
    return Make(len, [&](double t, size_t) {
        double f = 1150.0 - 450.0 * (t / len);
        // The pitch falls from 1150 to 700 Hz, so the phase is summed step by step; taking the
        // sine of f * t with a changing f would give the wrong pitch.
        phase += kTwoPi * f / kRate;
        // Squared below, this window is zero at both ends, so the clip needs no fades.
        double w = std::sin(3.141592653589793 * t / len);
        return w * w * (std::sin(phase) + 0.15 * std::sin(2 * phase));
    });
}

// Soft pink noise with a little grain, breathing twice a second (whole cycles in the loop).
Sound FlourPour() {
    const double len = 3.0;
    Noise noise(101);
    Sound s = Make(len, [&](double, size_t) { return noise.Pink(); });
    Biquad lp = Biquad::LowPass(2400, 0.6), hp = Biquad::HighPass(160);
    // A plain Run would start the filter from rest and leave an audible seam where the loop
    // restarts.
    lp.RunLooped(s.Samples());
    hp.RunLooped(s.Samples());
    for (size_t i = 0; i < s.Size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // In 3 seconds the two sines make 6 and 15 whole cycles, so the gain, between 0.64 and 1,
        // meets itself at the seam. A new length or rate has to keep that.
        s.Samples()[i] *= static_cast<float>(0.82 + 0.12 * std::sin(kTwoPi * 2.0 * t) +
                                             0.06 * std::sin(kTwoPi * 5.0 * t + 1.0));
    }
    Sound grain(s.Size());
    for (int k = 0; k < 240; ++k) {
        // A grain may start close to the end; the wrap flag in MixSample carries the rest of it
        // over to the start of the loop.
        long at = static_cast<long>(noise.Uniform(0, static_cast<float>(s.Size())));
        float a = noise.Uniform(0.05f, 0.25f);
        for (int j = 0; j < 90; ++j)
            grain.MixSample(at + j, a * noise.White() * std::exp(-j / 20.0f), true);
    }
    Biquad ghp = Biquad::HighPass(3500);
    ghp.RunLooped(grain.Samples());
    s.Mix(grain, 0, 0.5f);
    return s;
}

// Band-passed noise with small bubble chirps.
Sound WaterPour() {
    const double len = 4.0;
    Noise noise(201);
    Sound a = Make(len, [&](double, size_t) { return noise.White(); });
    // Both bands are cut from the same noise, so this copy has to be taken before a is filtered.
    Sound b = a;
    Biquad low = Biquad::BandPass(850, 0.7), high = Biquad::BandPass(2600, 1.4);
    low.RunLooped(a.Samples());
    high.RunLooped(b.Samples());
    Sound s(a.Size());
    for (size_t i = 0; i < s.Size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double flutter =
            0.8 + 0.12 * std::sin(kTwoPi * 3.0 * t) + 0.08 * std::sin(kTwoPi * 7.0 * t + 2.0);
        s.Samples()[i] =
            static_cast<float>((a.Samples()[i] * 0.9 + b.Samples()[i] * 0.35) * flutter);
    }
    for (int k = 0; k < 16; ++k) {
        // One draw per statement: the order of a call's arguments is up to the compiler.
        float f0 = noise.Uniform(450, 950);
        float rise = noise.Uniform(1.6f, 2.4f);
        float length = noise.Uniform(0.03f, 0.06f);
        float velocity = noise.Uniform(0.15f, 0.35f);
        Sound chirp = synth::Chirp(f0, f0 * rise, length, 0.02f, velocity);
        s.Mix(chirp, static_cast<long>(noise.Uniform(0, static_cast<float>(s.Size()))), 1.0f, true);
    }
    return s;
}

// A low motor whirr (120 Hz with its harmonics), the beaters' 16 Hz flutter and a little grit.
Sound Mixer() {
    const double len = 2.0;
    Noise noise(301);
    // Rendered and filtered ahead of the main signal, because the looped filter needs the whole
    // clip; the motor then reads it by index.
    Sound grit = Make(len, [&](double, size_t) { return noise.White(); });
    Biquad bp = Biquad::BandPass(3200, 1.2);
    bp.RunLooped(grit.Samples());
    Sound s = Make(len, [&](double t, size_t i) {
        double motor = 0;
        // Harmonics fade as 1/n, and from the third on by a further 1.6: n = 3 gives 1 / 4.8,
        // about 0.21. The shift of n * 0.7 keeps their peaks from lining up.
        for (int n = 1; n <= 9; ++n)
            motor += std::sin(kTwoPi * 120.0 * n * t + n * 0.7) / (n * (n > 2 ? 1.6 : 1.0));
        double whine = 0.06 * std::sin(kTwoPi * 960.0 * t);
        double beat = 0.5 + 0.5 * std::sin(kTwoPi * 16.0 * t);
        // Cubing the beat narrows it into pulses: at beat 0.5 the gain is about 0.31, at 1 it is
        // 0.75.
        double g = grit.Samples()[i] * (0.25 + 0.5 * beat * beat * beat);
        return (motor * (0.85 + 0.15 * beat) * 0.25 + whine + g * 0.6);
    });
    Biquad lp = Biquad::LowPass(2200, 0.7);
    lp.RunLooped(s.Samples());
    return s;
}

// A soft low thump: a falling sine with a muffled noise puff.
Sound Thump(uint64_t seed, float f0, float f1, double decay, float noiseCut, double len) {
    Noise noise(seed);
    Sound puff =
        Make(len, [&](double t, size_t) { return noise.White() * std::exp(-t / (decay * 0.5)); });
    Biquad lp = Biquad::LowPass(noiseCut, 0.7);
    lp.Run(puff.Samples());
    double phase = 0;
    Sound s = Make(len, [&](double t, size_t i) {
        // Glides from f0 to f1 with a 30 ms time constant: from 95 to 55 Hz, it is near 70 Hz
        // after 30 ms.
        double f = f1 + (f0 - f1) * std::exp(-t / 0.03);
        phase += kTwoPi * f / kRate;
        // The 4 ms ramp keeps the start from clicking. The decay hasn't reached zero by the end of
        // the clip, which is why a fade follows.
        double env = std::min(1.0, t / 0.004) * std::exp(-t / decay);
        return env * std::sin(phase) + puff.Samples()[i] * 0.9;
    });
    s.FadeOut(0.03);
    return s;
}

Sound BreadFall(uint64_t seed) {
    Sound s = Thump(seed, 120, 70, 0.09, 700, 0.45);
    // A shifted seed, so the tick doesn't repeat the noise already used in the thump's puff.
    Noise noise(seed + 7);
    Sound tick = Make(0.05, [&](double t, size_t) { return noise.White() * std::exp(-t / 0.008); });
    Biquad bp = Biquad::BandPass(1500, 1.5);
    bp.Run(tick.Samples());
    s.Mix(tick, 0, 0.8f);
    return s;
}

// A wet plop (a quickly rising bubble) with a short splash and a droplet or two.
Sound Splash(uint64_t seed) {
    Noise noise(seed);
    float from = noise.Uniform(220, 300);
    float to = noise.Uniform(800, 1000);
    Sound s = synth::Chirp(from, to, 0.07f, 0.035f, 1.0f);
    // A longer clip than the 0.07 s plop, to leave room for the splash and droplets.
    Sound tail = Sound::Seconds(0.4);
    tail.Mix(s, 0);
    Sound wet = Make(0.25, [&](double t, size_t) { return noise.White() * std::exp(-t / 0.05); });
    Biquad bp = Biquad::BandPass(2200, 0.9);
    bp.Run(wet.Samples());
    tail.Mix(wet, static_cast<long>(0.008 * kRate), 0.4f);
    // Droplets start between 0.09 and 0.25 s and last 0.03 s, so they are over by 0.28 s, before
    // the closing fade begins at 0.35 s.
    for (int k = 0; k < 2; ++k) {
        float f = noise.Uniform(1100, 1600);
        tail.Mix(synth::Chirp(f, f * 1.5f, 0.03f, 0.012f, 0.35f),
                 static_cast<long>(noise.Uniform(0.09f, 0.25f) * kRate));
    }
    tail.FadeOut(0.05);
    return tail;
}

// A low roar with random crackles.
Sound StoveFire() {
    const double len = 4.0;
    Noise noise(401);
    Sound roar = Make(len, [&](double, size_t) { return noise.Brown(); });
    Biquad lp = Biquad::LowPass(420, 0.7);
    lp.RunLooped(roar.Samples());
    Sound hiss = Make(len, [&](double, size_t) { return noise.Pink(); });
    Biquad bp = Biquad::BandPass(1300, 0.8);
    bp.RunLooped(hiss.Samples());
    Sound s(roar.Size());
    for (size_t i = 0; i < s.Size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // In 4 seconds the sines make 3 and 5 cycles; the gain stays between 0.7 and 1.
        double sway = 0.85 + 0.15 * std::sin(kTwoPi * 0.75 * t) *
                                 std::sin(kTwoPi * 1.25 * t);  // whole cycles
        s.Samples()[i] =
            static_cast<float>(sway * (roar.Samples()[i] * 0.9 + hiss.Samples()[i] * 0.25));
    }
    Sound crackle(s.Size());
    for (int k = 0; k < 70; ++k) {
        long at = static_cast<long>(noise.Uniform(0, static_cast<float>(s.Size())));
        float a = noise.Uniform(0.2f, 1.0f);
        float tau = noise.Uniform(8, 40);
        // Six time constants, by which point a crackle has decayed to about 0.25% and can stop
        // without a step.
        int n = static_cast<int>(tau * 6);
        for (int j = 0; j < n; ++j)
            crackle.MixSample(at + j, a * noise.White() * std::exp(-j / tau), true);
    }
    Biquad hp = Biquad::HighPass(1600);
    hp.RunLooped(crackle.Samples());
    s.Mix(crackle, 0, 0.7f);
    return s;
}

// "Ding-ding": a small bell struck twice.
Sound BakingDone() {
    // Just long enough for the second strike: 0.2 + 1.7 = 1.9 s.
    Sound s = Sound::Seconds(1.9);
    float f = synth::NoteFrequency(88);  // E6
    s.Mix(synth::Bell(f, 1.0f, 1.7f), 0);
    s.Mix(synth::Bell(f, 0.7f, 1.7f), static_cast<long>(0.2 * kRate));
    s.FadeOut(0.1);
    return s;
}

// One saw stroke: noise through a sweeping band-pass, rasped by the teeth, over a stroke
// envelope, with the soft crunch of the crust.
Sound Slicing(uint64_t seed, double len, float from, float to, float teeth) {
    Noise noise(seed);
    SweepFilter filter;
    Biquad crunchLp = Biquad::LowPass(600, 0.7);
    Sound s = Make(len, [&](double t, size_t) {
        double k = t / len;
        // The centre rises to its highest at mid-stroke and returns: 1700, 3100, 1700 Hz for the
        // first slice. This is why a sweep filter is used instead of a fixed Biquad.
        float centre = from + (to - from) * static_cast<float>(std::sin(3.141592653589793 * k));
        float band = filter.Process(noise.White(), centre, 2.2f).band;
        double stroke = std::pow(std::sin(3.141592653589793 * k), 1.5);
        // The absolute sine peaks teeth times a second, so 52 over 0.48 s gives about 25 rasps.
        double rasp =
            0.45 + 0.55 * std::pow(std::fabs(std::sin(3.141592653589793 * teeth * t)), 3.0);
        double crunch = crunchLp.Process(noise.White()) * (0.5 + 0.5 * std::sin(kTwoPi * 9.0 * t));
        return stroke * (band * rasp * 1.4 + crunch * 0.5);
    });
    return s;
}

// Three rising notes; the last rings on with a soft sparkle above it.
Sound ResultJingle() {
    Sound s = Sound::Seconds(1.6);
    const int notes[] = {72, 76, 79};  // C5 E5 G5
    for (int i = 0; i < 3; ++i) {
        long at = static_cast<long>(i * 0.16 * kRate);
        s.Mix(synth::Marimba(synth::NoteFrequency(notes[i]), 0.8f, i == 2 ? 1.3f : 0.6f), at);
        s.Mix(synth::Bell(synth::NoteFrequency(notes[i] + 12), 0.18f, i == 2 ? 1.2f : 0.5f), at);
    }
    s.Mix(synth::Bell(synth::NoteFrequency(91), 0.12f, 1.0f), static_cast<long>(0.34 * kRate));
    // The last marimba note starts at 0.32 s and lasts 1.3 s, which is past the clip's 1.6 s, so
    // the fade ends it softly.
    s.FadeOut(0.1);
    return s;
}

// A dry wooden tick.
Sound UnlockTick() {
    Noise noise(501);
    Sound s = Make(0.07, [&](double t, size_t) {
        return std::exp(-t / 0.012) * std::sin(kTwoPi * 1750.0 * t) +
               noise.White() * std::exp(-t / 0.002) * 0.6;
    });
    Biquad hp = Biquad::HighPass(600);
    hp.Run(s.Samples());
    // The noise begins at full level on the first sample, so a very short fade softens the onset
    // without dulling the tick.
    s.FadeIn(0.001);
    s.FadeOut(0.01);
    return s;
}

// A quick sparkling arpeggio up a major chord.
Sound UnlockChime() {
    Sound s = Sound::Seconds(1.5);
    const int notes[] = {79, 83, 86, 91};  // G5 B5 D6 G6
    for (int i = 0; i < 4; ++i) {
        s.Mix(synth::Bell(synth::NoteFrequency(notes[i]), 0.8f - 0.1f * i, 1.2f),
              static_cast<long>(i * 0.055 * kRate));
    }
    s.FadeOut(0.15);
    return s;
}

void WriteSounds(ContentContext& ctx) {
    Save(ctx, "click", Click());
    Save(ctx, "flour_pour", FlourPour());
    Save(ctx, "water_pour", WaterPour());
    Save(ctx, "mixer", Mixer());
    // Start and end pitch in Hz for a thump; a new row also needs the loop's count raised.
    const float knead[][2] = {{95, 55}, {82, 50}, {105, 60}};
    for (int i = 0; i < 3; ++i)
        Save(ctx, "knead_" + std::to_string(i),
             Thump(601 + i, knead[i][0], knead[i][1], 0.08, 450, 0.3));
    for (int i = 0; i < 2; ++i)
        Save(ctx, "dough_fall_" + std::to_string(i),
             Thump(651 + i, 80 - 8 * i, 42, 0.13, 320, 0.5));
    for (int i = 0; i < 2; ++i) Save(ctx, "bread_fall_" + std::to_string(i), BreadFall(671 + i));
    for (int i = 0; i < 3; ++i) Save(ctx, "filling_splash_" + std::to_string(i), Splash(701 + i));
    Save(ctx, "stove_fire", StoveFire());
    Save(ctx, "baking_done", BakingDone());
    const float slices[][3] = {{1700, 3100, 52}, {1500, 2800, 46}, {1900, 3300, 58}};
    // Runs parallel to slices: entry i is the stroke's length in seconds for row i.
    const double lengths[] = {0.48, 0.55, 0.44};
    for (int i = 0; i < 3; ++i) {
        Save(ctx, "slicing_" + std::to_string(i),
             Slicing(801 + i, lengths[i], slices[i][0], slices[i][1], slices[i][2]));
    }
    Save(ctx, "result_jingle", ResultJingle());
    Save(ctx, "unlock_tick", UnlockTick());
    Save(ctx, "unlock_chime", UnlockChime());
}

}  // namespace

KNEAD_CONTENT_STEP("sounds", 300, WriteSounds);

}  // namespace knead::content
