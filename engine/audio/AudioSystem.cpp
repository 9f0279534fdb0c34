// The audio system: source registry, frame advance and the backend's view.
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/World.h"

namespace knead {

namespace {
template <class T>
void AddOnce(std::vector<T*>& v, T* x) {
    if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}
template <class T>
void RemoveAll(std::vector<T*>& v, T* x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}
}  // namespace

void AudioSystem::Register(AudioSource* source) {
    AddOnce(sources_, source);
}
void AudioSystem::Unregister(AudioSource* source) {
    RemoveAll(sources_, source);
}
void AudioSystem::Register(AudioListener* listener) {
    AddOnce(listeners_, listener);
}
void AudioSystem::Unregister(AudioListener* listener) {
    RemoveAll(listeners_, listener);
}

void AudioSystem::OnAfterFrame(float dt) {
    (void)dt;  // the scaled time; sounds run on the device's clock
    if (appPaused_) return;
    Advance(World::Current().Time().unscaledDeltaTime);
}

void AudioSystem::Advance(float seconds) {
    // Advancing never enables or disables anything, so the list is stable here.
    for (AudioSource* s : sources_) s->Advance(seconds);
}

int AudioSystem::PlayingCount() const {
    int n = 0;
    for (const AudioSource* s : sources_)
        if (s->IsPlaying()) ++n;
    return n;
}

void AudioSystem::CollectVoices(std::vector<AudioVoice>& out) const {
    out.clear();
    for (const AudioSource* s : sources_) s->CollectVoices(out);
}

}  // namespace knead
