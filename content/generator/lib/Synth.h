// Instrument voices for the generated sounds and music: mallet and bell tones, pitch helpers.
#pragma once

#include "lib/Sound.h"

namespace knead::content::synth {

// Frequency of a MIDI note number (69 = A4 = 440 Hz).
float NoteFrequency(int midi);

// A marimba-like note: a soft mallet on a wooden bar (fundamental, the bar's 4th and 10th
// partials dying quickly), about `seconds` long.
Sound Marimba(float frequency, float velocity, float seconds = 1.2f);

// A small bell: inharmonic partials with long, staggered decays.
Sound Bell(float frequency, float velocity, float seconds = 1.6f);

// A pitch sweep (a bubble or a plop): a sine from f0 to f1 under an exponential decay.
Sound Chirp(float f0, float f1, float seconds, float decay, float velocity);

}  // namespace knead::content::synth
