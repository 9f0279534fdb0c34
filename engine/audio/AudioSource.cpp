// Audio source playback state and its advance with device time.
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/audio/AudioSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/scene/World.h"

namespace knead {

// Tracks what a source is playing as plain time counters. Play and PlayOneShot start entries with
// fresh voice ids, Advance moves them by seconds times pitch and drops the finished ones, and
// CollectVoices describes the rest as voices. Main playback counts only while clip is still the
// one Play captured in playingClip_, whereas one-shots carry their own clip and time. Both share
// one paused_ flag and the current pitch.
KNEAD_REGISTER_COMPONENT(AudioSource);

namespace {
// Shared by all sources so that their voices get different ids; counting starts at 1, leaving 0
// for a source that hasn't played.
uint64_t g_nextVoiceId = 1;
// Float frame times summed over a clip land a hair short of its length.
constexpr double kEndSlack = 1e-6;
}  // namespace

void AudioSource::Reflect(Fields& f) {
    f("clip", clip)("volume", volume)("pitch", pitch)("loop", loop)("playOnEnable", playOnEnable)(
        "spatialBlend", spatialBlend)("minDistance", minDistance)("maxDistance", maxDistance);
}

void AudioSource::OnEnable() {
    GetSceneObject().GetWorld().System<AudioSystem>().Register(this);
    if (playOnEnable && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    if (AudioSystem* s = GetSceneObject().GetWorld().FindSystem<AudioSystem>()) s->Unregister(this);
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled() || !clip) return;
    playingClip_ = clip;
    playing_ = true;
    paused_ = false;
    time_ = pitch < 0 ? clip->Length() : 0.0;
    // A loop the last scene was playing when it unloaded goes on where it was (music across a
    // level's reload).
    continues_ = 0;
    if (loop) {
        const AudioSystem* s = GetSceneObject().GetWorld().FindSystem<AudioSystem>();
        const AudioSystem::ContinuedLoop* c = s ? s->FindContinuedLoop(clip.get()) : nullptr;
        if (c && c->time < clip->Length()) {
            time_ = c->time;
            continues_ = c->voiceId;
        }
    }
    startFrame_ = GetSceneObject().GetWorld().Time().frameCount;
    voiceId_ = g_nextVoiceId++;
}

void AudioSource::EndMain() {
    playing_ = false;
    time_ = 0;
    playingClip_.reset();
    if (oneShots_.empty()) paused_ = false;
}

void AudioSource::Stop() {
    oneShots_.clear();
    EndMain();
    paused_ = false;
}

void AudioSource::Pause() {
    if (Sounding() || !oneShots_.empty()) paused_ = true;
}

void AudioSource::UnPause() {
    paused_ = false;
}

bool AudioSource::IsPlaying() const {
    return !paused_ && (Sounding() || !oneShots_.empty());
}

bool AudioSource::IsPaused() const {
    return paused_ && (Sounding() || !oneShots_.empty());
}

float AudioSource::PlaybackTime() const {
    return Sounding() ? static_cast<float>(time_) : 0.0f;
}

void AudioSource::SetPlaybackTime(float seconds) {
    if (!Sounding()) return;
    double len = playingClip_->Length();
    time_ = std::clamp(static_cast<double>(seconds), 0.0, std::max(0.0, len));
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!IsActiveAndEnabled() || !oneShot) return;
    oneShots_.push_back({std::move(oneShot), volumeScale, pitch < 0 ? -1.0 : 0.0, g_nextVoiceId++,
                         GetSceneObject().GetWorld().Time().frameCount});
    if (oneShots_.back().time < 0) oneShots_.back().time = oneShots_.back().clip->Length();
}

void AudioSource::Advance(float seconds, AudioSystem* system) {
    if (paused_) return;
    double step = static_cast<double>(seconds) * pitch;
    const int64_t frame = GetSceneObject().GetWorld().Time().frameCount;
    if (playing_ && clip != playingClip_) {
        EndMain();  // the clip was swapped under a playing source
    } else if (Sounding() && startFrame_ == frame) {
        // Started in this frame: it reaches the device after the frame, from its start.
    } else if (Sounding()) {
        double len = playingClip_->Length();
        time_ += step;
        bool pastEnd = time_ >= len - kEndSlack || time_ < 0;
        if (len <= 0 || (pastEnd && !loop)) {
            if (system) system->NoteEnded(voiceId_);
            EndMain();
        } else if (pastEnd) {
            time_ = std::fmod(time_, len);
            if (time_ < 0) time_ += len;
            if (time_ >= len - kEndSlack) time_ = 0;
        }
    }
    for (size_t i = 0; i < oneShots_.size();) {
        OneShot& s = oneShots_[i];
        if (s.startFrame == frame) {
            ++i;
            continue;
        }
        s.time += step;
        double len = s.clip->Length();
        if (s.time >= len - kEndSlack || s.time < 0) {
            if (system) system->NoteEnded(s.id);
            oneShots_.erase(oneShots_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void AudioSource::LeaveWithScene(std::vector<LeftVoice>& out) const {
    const Transform* root = &GetTransform();
    while (root->Parent()) root = root->Parent();
    if (root->GetSceneObject().SurvivesSceneLoad() || paused_) return;
    std::vector<AudioVoice> voices;
    CollectVoices(voices);
    for (AudioVoice& v : voices) {
        if (v.loop) continue;
        LeftVoice left;
        left.clip = v.id == voiceId_ ? std::shared_ptr<const AudioClip>(playingClip_) : nullptr;
        left.startFrame = v.id == voiceId_ ? startFrame_ : -1;
        for (const OneShot& s : oneShots_) {
            if (s.id != v.id) continue;
            left.clip = s.clip;
            left.startFrame = s.startFrame;
        }
        if (!left.clip) continue;
        v.source = nullptr;
        left.voice = v;
        out.push_back(left);
    }
}

void AudioSource::CollectVoices(std::vector<AudioVoice>& out) const {
    Vec3 pos = GetTransform().Position();
    auto add = [&](uint64_t id, const AudioClip* c, float vol, bool lp, bool paused, double t) {
        AudioVoice v;
        v.id = id;
        v.source = this;
        v.clip = c;
        v.volume = Clamp01(vol);
        v.pitch = pitch;
        v.loop = lp;
        v.paused = paused;
        v.time = static_cast<float>(t);
        v.position = pos;
        v.spatialBlend = Clamp01(spatialBlend);
        v.minDistance = minDistance;
        v.maxDistance = maxDistance;
        out.push_back(v);
    };
    if (Sounding()) {
        add(voiceId_, playingClip_.get(), volume, loop, paused_, time_);
        out.back().continues = continues_;
    }
    for (const OneShot& s : oneShots_)
        add(s.id, s.clip.get(), volume * s.volumeScale, false, paused_, s.time);
}

}  // namespace knead
