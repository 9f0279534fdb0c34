// Audio listener registration and the global output volume.
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/base/Math.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/scene/World.h"

namespace knead {

// Keeps one output volume for the whole program, clamped to 0..1, and enters or removes a listener
// in its world's AudioSystem as it is enabled or disabled.
KNEAD_REGISTER_COMPONENT(AudioListener);

namespace {
float g_volume = 1.0f;
}

float AudioListener::Volume() {
    return g_volume;
}
void AudioListener::SetVolume(float volume) {
    g_volume = Clamp01(volume);
}

void AudioListener::OnEnable() {
    GetSceneObject().GetWorld().System<AudioSystem>().Register(this);
}

void AudioListener::OnDisable() {
    // Without an AudioSystem in the world there is no list to leave.
    if (AudioSystem* s = GetSceneObject().GetWorld().FindSystem<AudioSystem>()) s->Unregister(this);
}

}  // namespace knead
