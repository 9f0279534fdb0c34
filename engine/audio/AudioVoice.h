// One sound playing right now, as the output backend sees it: what, how loud, how fast, where.
#pragma once

#include <cstdint>
#include <memory>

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
    // The voice of an unloaded scene's loop that this one goes on from (0: none); the output
    // keeps that sound going rather than stopping it and starting this one.
    uint64_t continues = 0;
};

// A short clip that goes on after its source has gone with its scene: the voice as it was
// (without the source), its clip kept alive, and the world frame it was started in.
struct LeftVoice {
    AudioVoice voice;
    std::shared_ptr<const AudioClip> clip;
    int64_t startFrame = -1;
};

}  // namespace knead
