// The audio system: source registry, frame advance and the backend's view.
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cstddef>

#include "engine/audio/AudioClip.h"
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

namespace {
// How many frames a voice that ended by the model's clock stays marked to play out: the output
// looks every frame, so a few cover frames it skips.
constexpr int64_t kPlaysOutFrames = 8;
}  // namespace

void AudioSystem::OnAfterFrame(float dt) {
    (void)dt;  // the scaled time; sounds run on the device's clock
    if (appPaused_) return;
    Advance(World::Current().Time().unscaledDeltaTime);
}

void AudioSystem::OnFrameEnd() { continued_.clear(); }

void AudioSystem::Advance(float seconds) {
    ++advances_;
    // A scene loaded between frames has had its load.
    continued_.clear();
    ended_.erase(std::remove_if(ended_.begin(), ended_.end(),
                                [&](const Ended& e) { return advances_ - e.advance > kPlaysOutFrames; }),
                 ended_.end());
    // Advancing never enables or disables anything, so the list is stable here.
    for (AudioSource* s : sources_) s->Advance(seconds, this);
    const int64_t frame = World::Current().Time().frameCount;
    for (size_t i = 0; i < left_.size();) {
        LeftVoice& l = left_[i];
        if (l.startFrame != frame) l.voice.time += seconds * l.voice.pitch;
        if (l.voice.time >= l.clip->Length() - 1e-6f || l.voice.time < 0) {
            NoteEnded(l.voice.id);
            left_.erase(left_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void AudioSystem::NoteEnded(uint64_t voiceId) {
    ended_.push_back({voiceId, advances_});
}

bool AudioSystem::PlaysOut(uint64_t voiceId) const {
    for (const Ended& e : ended_)
        if (e.id == voiceId) return true;
    return false;
}

void AudioSystem::OnSceneUnload() {
    continued_.clear();
    for (const AudioSource* s : sources_) s->LeaveWithScene(left_);
    CollectVoices(scratch_);
    for (const AudioVoice& v : scratch_)
        if (v.loop && !v.paused && v.source && v.source->clip && v.source->clip.get() == v.clip)
            continued_.push_back({v.source->clip, v.time, v.id});
}

const AudioSystem::ContinuedLoop* AudioSystem::FindContinuedLoop(const AudioClip* clip) const {
    if (!clip) return nullptr;
    // The same asset, or the same file loaded again.
    for (const ContinuedLoop& c : continued_)
        if (c.clip.get() == clip || (c.clip->name == clip->name && c.clip->FrameCount() == clip->FrameCount()))
            return &c;
    return nullptr;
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
    for (const LeftVoice& l : left_) out.push_back(l.voice);
}

}  // namespace knead
