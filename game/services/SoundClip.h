// One entry of a sound bank: a clip and the volume it plays at.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Fields.h"

namespace knead {

struct SoundClip {
    std::shared_ptr<AudioClip> Clip;
    float ClipVolume = 1.0f;

    void Reflect(Fields& f) { f("Clip", Clip)("ClipVolume", ClipVolume); }
};

}  // namespace knead
