// The interface sounds: designer-set sources that each lend a clip and a volume to the UI player.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Object.h"

namespace knead {

// Each source only holds a clip and a volume; the audio manager copies them into its own UI
// source, so these are never played themselves.
struct UI_Sounds {
    Ref<AudioSource> ButtonClick;
    Ref<AudioSource> Final;
    Ref<AudioSource> RandomizedBuyIteration;
    Ref<AudioSource> RandomizedBuyFinal;

    void Reflect(Fields& f) {
        f("ButtonClick", ButtonClick)("Final", Final)("RandomizedBuyIteration",
                                                      RandomizedBuyIteration)(
            "RandomizedBuyFinal", RandomizedBuyFinal);
    }
};

}  // namespace knead
