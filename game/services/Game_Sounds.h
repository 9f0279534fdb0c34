// The gameplay sounds as designer-set sources, one for each of the sound banks' names.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Object.h"

namespace knead {

// The banks of SoundsManager are what the game actually plays; this record mirrors them for
// designers, and the audio manager only requires it to be present before it starts music.
struct Game_Sounds {
    Ref<AudioSource> FlourFall;
    Ref<AudioSource> WaterFall;
    Ref<AudioSource> FillingFall;
    Ref<AudioSource> Mixer;
    Ref<AudioSource> DoughModeling;
    Ref<AudioSource> DoughFall;
    Ref<AudioSource> StoveFire;
    Ref<AudioSource> BakingDone;
    Ref<AudioSource> BreadFall;
    Ref<AudioSource> BreadSlicing;

    void Reflect(Fields& f) {
        f("FlourFall", FlourFall)("WaterFall", WaterFall)("FillingFall", FillingFall)(
            "Mixer", Mixer)("DoughModeling", DoughModeling)("DoughFall", DoughFall)(
            "StoveFire", StoveFire)("BakingDone", BakingDone)("BreadFall", BreadFall)(
            "BreadSlicing", BreadSlicing);
    }
};

}  // namespace knead
