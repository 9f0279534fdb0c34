// A sound player on a scene object: clip, volume, pitch, loop, play when enabled; the playback
// position advances each frame so the game (and tests) can see when a clip ends.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioVoice.h"
#include "engine/scene/Component.h"

namespace knead {

class AudioSystem;

// Playback time advances by the unscaled frame time × pitch, the rate at which the device
// plays it: the game slows sounds down by lowering the pitch, not the time scale. A disabled
// source, or one on an inactive object, plays nothing: Play does nothing and disabling stops
// it. Changing the clip while it plays stops it.
class AudioSource : public Component {
  public:
    bool IsPassive() const override { return true; }
    void Reflect(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

    std::shared_ptr<AudioClip> clip;
    float volume = 1;  // 0..1
    float pitch = 1;   // playback rate; 2 plays an octave up in half the time
    bool loop = false;
    bool playOnEnable = true;  // starts every time the source becomes enabled and active
    float spatialBlend = 0;    // 0 flat, 1 fully 3D
    float minDistance = 1;
    float maxDistance = 500;

    // From the start of the clip (again, if it was playing).
    void Play();
    // Back to the start; one-shots stop too.
    void Stop();
    // Holds the position (one-shots too); IsPlaying reads false until UnPause.
    void Pause();
    void UnPause();
    // Playing and not paused (a one-shot still sounding counts).
    bool IsPlaying() const;
    bool IsPaused() const;

    // Seconds into the clip (0 when stopped).
    float PlaybackTime() const;
    // Seeks a playing or paused source (clamped into the clip); a stopped one ignores it.
    void SetPlaybackTime(float seconds);

    // Plays a clip over whatever this source plays, at volume × volumeScale, once.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);
    int OneShotCount() const { return static_cast<int>(oneShots_.size()); }

    // The audio system's frame step: `seconds` of device time pass. A clip started in this
    // frame, before the step (a touch, a frame callback), is not stepped yet: the device starts
    // it after the frame, at its start. One started after the step (a routine, an animation
    // event, a scene load) or between frames is stepped from the next frame on. Clips that
    // reach their end are reported to `system`.
    void Advance(float seconds, AudioSystem* system = nullptr);
    // Appends this source's sounding voices.
    void CollectVoices(std::vector<AudioVoice>& out) const;
    // Appends the short (not looping) clips sounding now, when this source goes with the scene
    // being unloaded: they play on to their end without it.
    void LeaveWithScene(std::vector<LeftVoice>& out) const;

  private:
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volumeScale;
        double time;
        uint64_t id;
        int64_t startFrame;
    };
    bool Sounding() const { return playing_ && clip && clip == playingClip_; }
    // Ends the clip's own playback; one-shots go on.
    void EndMain();

    std::shared_ptr<AudioClip> playingClip_;
    std::vector<OneShot> oneShots_;
    double time_ = 0;
    uint64_t voiceId_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    int64_t startFrame_ = -1;  // the world's frame count when it was played
    uint64_t continues_ = 0;   // the unloaded scene's voice this play goes on from
};

}  // namespace knead
