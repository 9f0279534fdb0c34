// Two gentle marimba loops at 90 beats per minute (sounds/music_0.wav, music_1.wav). Every note
// is mixed round the loop's end, so the last bar flows into the first without a seam.
#include <algorithm>
#include <cmath>
#include <vector>

#include "lib/ContentContext.h"
#include "lib/ContentStep.h"
#include "lib/Sound.h"
#include "lib/Synth.h"

namespace knead::content {

namespace {

constexpr long kBeat = Sound::kRate * 60 / 90;  // 29400 samples: 90 beats per minute exactly
constexpr long kEighth = kBeat / 2;

struct Chord {
    int root;  // MIDI note of the bass
    bool minor;
};

struct Song {
    const char* name;
    uint64_t seed;
    int key;                                // MIDI note of the key's tonic (for the melody's scale)
    std::vector<Chord> chords;              // one per bar
    std::vector<int> arpeggio;              // chord-tone index per eighth of a bar (3 = octave up)
    std::vector<std::vector<int>> rhythms;  // melody patterns per bar: 1 = a note on that eighth
    int melodyLow, melodyHigh;
};

std::vector<int> ChordTones(const Chord& c, int octaveUp) {
    int r = c.root + 12 * octaveUp;
    return {r, r + (c.minor ? 3 : 4), r + 7, r + 12};
}

void Place(Sound& song, const Sound& note, long at) {
    song.Mix(note, at, 1.0f, true);
}

Sound Compose(const Song& s) {
    const int bars = static_cast<int>(s.chords.size());
    Sound song(static_cast<size_t>(bars * 4 * kBeat));
    Noise noise(s.seed);
    const int scale[] = {0, 2, 4, 7, 9};  // major pentatonic: no wrong notes in a gentle loop
    auto inScale = [&](int note) {
        int d = ((note - s.key) % 12 + 12) % 12;
        return std::find(std::begin(scale), std::end(scale), d) != std::end(scale);
    };
    int melody = (s.melodyLow + s.melodyHigh) / 2;
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& chord = s.chords[static_cast<size_t>(bar)];
        long barStart = bar * 4 * kBeat;
        // Bass on beats one and three.
        Place(song, synth::Marimba(synth::NoteFrequency(chord.root), 0.6f, 1.6f), barStart);
        Place(song, synth::Marimba(synth::NoteFrequency(chord.root + 7), 0.4f, 1.4f),
              barStart + 2 * kBeat);
        // The arpeggio: the bed of the loop.
        std::vector<int> tones = ChordTones(chord, 1);
        for (int e = 0; e < 8; ++e) {
            int tone = tones[static_cast<size_t>(s.arpeggio[static_cast<size_t>(e)])];
            float vel = (e % 2 == 0 ? 0.3f : 0.22f) + noise.Uniform(-0.03f, 0.03f);
            Place(song, synth::Marimba(synth::NoteFrequency(tone), vel, 0.9f),
                  barStart + e * kEighth);
        }
        // The melody: a walk over the pentatonic scale, landing on chord tones on strong beats.
        const auto& rhythm = s.rhythms[static_cast<size_t>(bar) % s.rhythms.size()];
        std::vector<int> chordTones = ChordTones(chord, 2);
        for (int e = 0; e < 8; ++e) {
            if (!rhythm[static_cast<size_t>(e)]) continue;
            if (e % 4 == 0) {
                int best = melody, bestD = 99;
                for (int t : chordTones) {
                    for (int o : {-12, 0, 12}) {
                        int n = t + o;
                        if (n < s.melodyLow || n > s.melodyHigh) continue;
                        if (std::abs(n - melody) < bestD) bestD = std::abs(n - melody), best = n;
                    }
                }
                melody = best;
            } else {
                int step = noise.Below(5) - 2;  // -2..2 scale steps
                int n = melody;
                for (int k = 0; k < std::abs(step); ++k) {
                    do n += step > 0 ? 1 : -1;
                    while (!inScale(n));
                }
                if (n >= s.melodyLow && n <= s.melodyHigh) melody = n;
            }
            float vel = (e % 4 == 0 ? 0.5f : 0.4f) + noise.Uniform(-0.04f, 0.04f);
            Place(song, synth::Marimba(synth::NoteFrequency(melody), vel, 1.1f),
                  barStart + e * kEighth);
        }
        // A soft shaker on the eighths, leaning on the off-beats.
        for (int e = 0; e < 8; ++e) {
            Sound shake = Sound::Seconds(0.06);
            float a = e % 2 == 1 ? 0.05f : 0.025f;
            for (size_t i = 0; i < shake.Size(); ++i) {
                float t = static_cast<float>(i) / Sound::kRate;
                shake.Samples()[i] =
                    a * noise.White() * std::min(1.0f, t / 0.004f) * std::exp(-t / 0.018f);
            }
            Biquad hp = Biquad::HighPass(6000);
            hp.Run(shake.Samples());
            Place(song, shake, barStart + e * kEighth);
        }
    }
    return song;
}

void WriteMusic(ContentContext& ctx) {
    const Song songs[] = {
        {"music_0",
         901,
         60,
         {{48, false},
          {45, true},
          {41, false},
          {43, false},
          {48, false},
          {45, true},
          {50, true},
          {43, false}},
         {0, 1, 2, 1, 3, 1, 2, 1},
         {{1, 0, 1, 0, 1, 1, 0, 0},
          {1, 0, 0, 1, 1, 0, 1, 0},
          {1, 1, 0, 1, 1, 0, 0, 0},
          {1, 0, 1, 0, 1, 0, 0, 0}},
         69,
         86},
        {"music_1",
         902,
         65,
         {{41, false},
          {50, true},
          {46, false},
          {48, false},
          {41, false},
          {50, true},
          {43, true},
          {48, false}},
         {0, 2, 1, 2, 3, 2, 1, 2},
         {{1, 0, 0, 1, 0, 0, 1, 0},
          {1, 0, 1, 1, 0, 0, 1, 0},
          {0, 0, 1, 0, 1, 0, 1, 1},
          {1, 0, 0, 0, 1, 0, 0, 0}},
         72,
         88},
    };
    for (const Song& s : songs) {
        Sound song = Compose(s);
        NormaliseLoudness(song);
        ctx.WriteBytes(std::string("sounds/") + s.name + ".wav", song.EncodeWav());
    }
}

}  // namespace

KNEAD_CONTENT_STEP("music", 310, WriteMusic);

}  // namespace knead::content
