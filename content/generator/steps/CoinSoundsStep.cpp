// The reward's coin sound: a short bright "ting" for each coin that lands on the counter while
// it counts up, two detuned bell partials over a tiny metallic tap, soft enough to repeat a
// dozen times in a second.
#include <cmath>

#include "lib/ContentContext.h"
#include "lib/ContentStep.h"
#include "lib/Sound.h"
#include "lib/Synth.h"

namespace knead::content {

namespace {

Sound CoinTick() {
    Sound s = Sound::Seconds(0.22);
    // E7 and a slightly sharp B7 ring together like a small coin on a pile.
    s.Mix(synth::Bell(synth::NoteFrequency(100), 0.7f, 0.2f), 0);
    s.Mix(synth::Bell(synth::NoteFrequency(107) * 1.004f, 0.45f, 0.16f), 0);
    s.FadeIn(0.001);
    s.FadeOut(0.06);
    return s;
}

void WriteCoinSounds(ContentContext& ctx) {
    Sound s = CoinTick();
    NormaliseLoudness(s);
    ctx.WriteBytes("sounds/coin_tick.wav", s.EncodeWav());
}

}  // namespace

KNEAD_CONTENT_STEP("coin_sounds", 305, WriteCoinSounds);

}  // namespace knead::content
