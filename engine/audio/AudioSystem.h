// Advances every enabled audio source after the frame callbacks, and is what the output
// backend reads: the sounding voices and the listener.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioVoice.h"
#include "engine/scene/EngineSystem.h"

namespace knead {

class AudioClip;
class AudioListener;
class AudioSource;

class AudioSystem : public EngineSystem {
  public:
    // Sources advance by the unscaled frame time (the device's clock) times their pitch.
    void OnAfterFrame(float dt) override;
    void OnFrameEnd() override;
    // The short clips sounding now play on to their end after their scene has gone (a click on
    // the button that loads the next level is heard), and the loops sounding now are
    // remembered for the scene being loaded (FindContinuedLoop).
    void OnSceneUnload() override;
    // While the app is paused nothing advances (the backend pauses the device too).
    void OnAppPause(bool paused) override { appPaused_ = paused; }

    // Called by sources and listeners as they are enabled and disabled.
    void Register(AudioSource* source);
    void Unregister(AudioSource* source);
    void Register(AudioListener* listener);
    void Unregister(AudioListener* listener);

    // Enabled sources, in the order they were enabled.
    const std::vector<AudioSource*>& Sources() const { return sources_; }
    // Sources that are playing now (not paused).
    int PlayingCount() const;
    // The listener the backend places the ears at: the first enabled one, or null.
    AudioListener* ActiveListener() const {
        return listeners_.empty() ? nullptr : listeners_.front();
    }
    // Every voice sounding or paused now, for the backend; `out` is cleared first. Short clips
    // left by an unloaded scene come last, without a source.
    void CollectVoices(std::vector<AudioVoice>& out) const;

    // One frame step of `seconds` device time (OnAfterFrame uses the frame's unscaled time).
    void Advance(float seconds);

    // Voices the output lets play to their end on the device rather than stopping when they
    // leave the model: clips that reached their end by the model's clock in the last frames
    // (the device may be a moment behind).
    bool PlaysOut(uint64_t voiceId) const;
    // Called by a source whose voice reached its end.
    void NoteEnded(uint64_t voiceId);
    // A looping clip that was sounding when the last scene unloaded, for a source of the scene
    // being loaded that plays the same clip (so music goes on across a level's reload): where
    // it had got to and its voice; null when there is none or the load is over.
    struct ContinuedLoop {
        std::shared_ptr<AudioClip> clip;
        double time;
        uint64_t voiceId;
    };
    const ContinuedLoop* FindContinuedLoop(const AudioClip* clip) const;

  private:
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    bool appPaused_ = false;
    int64_t advances_ = 0;
    struct Ended {
        uint64_t id;
        int64_t advance;
    };
    std::vector<Ended> ended_;
    std::vector<ContinuedLoop> continued_;
    std::vector<AudioVoice> scratch_;
    std::vector<LeftVoice> left_;
};

}  // namespace knead
