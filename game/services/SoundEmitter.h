// The handle of one spatial sound object: its clip, its source, its remaining life and its object.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"

namespace knead {

// Shared between the sound banks' upkeep and the caller that keeps it (the looping stage
// sounds); the references go empty once the sound object is destroyed.
struct SoundEmitter {
    std::shared_ptr<AudioClip> AC;
    // Callers stop, play or loop the sound through it.
    Ref<AudioSource> AS;
    // Remaining frames of life; zero or less means no limit.
    int32_t lifespan = -1;
    // The upkeep destroys the object once the clip has ended.
    bool KillOnSoundEnd = false;
    Ref<SceneObject> GO;
};

}  // namespace knead
