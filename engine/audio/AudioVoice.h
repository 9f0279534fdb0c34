// One sound playing right now, as the output backend sees it: what, how loud, how fast, where.
#pragma once

#include <cstdint>

#include "engine/base/Math.h"

namespace knead {

class AudioClip;
class AudioSource;

struct AudioVoice {
    // New for every Play and every one-shot: a new id means start from `time`, a vanished id
    // means stop.
    uint64_t id = 0;
    const AudioSource* source = nullptr;
    const AudioClip* clip = nullptr;
    // The source's volume (times the one-shot's scale); the listener's global volume is
    // applied on top by the backend.
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool paused = false;
    // Seconds into the clip.
    float time = 0;
    // World position of the source, and how much it is placed in 3D (0: flat, 1: fully 3D).
    Vec3 position;
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;
};

}  // namespace knead
