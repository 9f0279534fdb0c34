// Advances every enabled audio source after the frame callbacks, and is what the output
// backend reads: the sounding voices and the listener.
#pragma once

#include <vector>

#include "engine/audio/AudioVoice.h"
#include "engine/scene/EngineSystem.h"

namespace knead {

class AudioListener;
class AudioSource;

class AudioSystem : public EngineSystem {
  public:
    // Sources advance by the unscaled frame time (the device's clock) times their pitch.
    void OnAfterFrame(float dt) override;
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
    // Every voice sounding or paused now, for the backend; `out` is cleared first.
    void CollectVoices(std::vector<AudioVoice>& out) const;

    // One frame step of `seconds` device time (OnAfterFrame uses the frame's unscaled time).
    void Advance(float seconds);

  private:
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    bool appPaused_ = false;
};

}  // namespace knead
