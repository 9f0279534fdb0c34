// The ears of the scene (usually on the main camera) and the global output volume.
#pragma once

#include "engine/scene/Component.h"

namespace knead {

class AudioListener : public Component {
  public:
    bool IsPassive() const override { return true; }
    void OnEnable() override;
    void OnDisable() override;

    // Global output volume 0..1 for every sound, listener or not (the sound switch sets 0 or 1).
    static float Volume();
    static void SetVolume(float volume);
};

}  // namespace knead
