// OpenAL Soft output. The model owns playback time (so headless runs and tests see the same
// positions); OpenAL is told where to start and then plays on its own clock, which keeps pace
// with the model's unscaled frame time.
#include "engine/backends/openal/OpenAlOutput.h"

#include <AL/al.h>
#include <AL/alc.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace knead {

namespace {
// Mirrors the audio model's voices onto OpenAL sources, once per Update. Each voice is matched by
// id to a source in playing_: a new id gets a cached clip buffer and a pooled source, a known one
// has its settings refreshed, and one that was not seen this time gives its source back. Open must
// succeed first; until then context_ is null and Update does nothing. Buffers and sources live
// until Close, which the destructor also calls.
ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }
}  // namespace

OpenAlOutput::~OpenAlOutput() { Close(); }

bool OpenAlOutput::Open() {
    if (context_) return true;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        if (!warned_) Log::Warning("no sound device could be opened; the game runs silent");
        warned_ = true;
        return false;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    // Both steps must succeed before anything is stored; otherwise the context and device are
    // undone here, and a later Open can try again.
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        if (!warned_) Log::Warning("the sound device gave no OpenAL context; the game runs silent");
        warned_ = true;
        return false;
    }
    device_ = device;
    // A non-null context_ is what marks the output as open, for Update and Close too.
    context_ = context;
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    deviceName_ = name ? name : "";
    // Distances are the model's: full volume inside minDistance, fading out to maxDistance.
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    return true;
}

void OpenAlOutput::Close() {
    if (!context_) return;
    // Order matters: Release moves every source into freeSources_ and detaches its buffer, the
    // sources are deleted next, and the buffers last, since AL refuses to delete a buffer that a
    // source still holds.
    for (auto& kv : playing_) Release(kv.second);
    playing_.clear();
    if (!freeSources_.empty()) alDeleteSources(static_cast<ALsizei>(freeSources_.size()), freeSources_.data());
    freeSources_.clear();
    for (auto& kv : buffers_) alDeleteBuffers(1, &kv.second);
    buffers_.clear();
    // A context must not be current when it is destroyed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Ctx(context_));
    alcCloseDevice(Dev(device_));
    context_ = nullptr;
    device_ = nullptr;
}

unsigned OpenAlOutput::Buffer(const AudioVoice& v) {
    const AudioClip& clip = *v.clip;
    // The version and format are part of the key, so a clip whose samples change under a new
    // version gets a new buffer instead of the stale one.
    BufferKey key{v.clip, clip.version, clip.FrameCount(), clip.SampleRate(), clip.Channels()};
    auto it = buffers_.find(key);
    if (it != buffers_.end()) return it->second;
    // 0 stands for no buffer. Nothing is cached for it, so Update asks again next time while the
    // voice is still there.
    if (clip.FrameCount() <= 0 || clip.SampleRate() <= 0) return 0;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    ALenum format = clip.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    const std::vector<int16_t>& s = clip.Samples();
    alBufferData(buffer, format, s.data(), static_cast<ALsizei>(s.size() * sizeof(int16_t)), clip.SampleRate());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    buffers_.emplace(key, buffer);
    return buffer;
}

unsigned OpenAlOutput::TakeSource() {
    if (!freeSources_.empty()) {
        unsigned s = freeSources_.back();
        freeSources_.pop_back();
        return s;
    }
    ALuint s = 0;
    alGenSources(1, &s);
    // Out of sources (the device's limit): this voice stays silent.
    if (alGetError() != AL_NO_ERROR) return 0;
    return s;
}

void OpenAlOutput::Release(Playing& p) {
    if (!p.source) return;
    alSourceStop(p.source);
    // Detaching the buffer lets it be deleted later and leaves the source ready for another clip.
    alSourcei(p.source, AL_BUFFER, 0);
    freeSources_.push_back(p.source);
    // With the handle cleared, a second Release cannot put the same source into the pool twice.
    p.source = 0;
}

void OpenAlOutput::Apply(unsigned s, const AudioVoice& v, bool fresh) {
    alSourcef(s, AL_GAIN, v.volume);
    // AL accepts only a pitch above zero, so zero and negative values become 0.01.
    alSourcef(s, AL_PITCH, v.pitch > 0.01f ? v.pitch : 0.01f);
    alSourcei(s, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
    if (v.spatialBlend >= 0.5f) {
        // AL is right-handed; the scene is left-handed (z forward): mirror z.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(s, AL_POSITION, v.position.x, v.position.y, -v.position.z);
        alSourcef(s, AL_REFERENCE_DISTANCE, v.minDistance);
        alSourcef(s, AL_MAX_DISTANCE, v.maxDistance);
    } else if (fresh) {
        // A flat voice sits at the listener's own position. A pooled source may still carry the
        // place of its last voice, so this is set whenever a voice starts.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0, 0, 0);
    }
}

void OpenAlOutput::Update(const World& world) {
    if (!context_) return;
    alListenerf(AL_GAIN, AudioListener::Volume());
    const AudioSystem* audio = world.FindSystem<AudioSystem>();
    if (audio) {
        audio->CollectVoices(voices_);
        if (const AudioListener* l = audio->ActiveListener()) {
            const Transform& t = l->GetTransform();
            Vec3 p = t.Position(), f = t.Forward(), u = t.Up();
            alListener3f(AL_POSITION, p.x, p.y, -p.z);
            // AL takes six floats, forward first and then up, with z mirrored as for positions.
            ALfloat orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
            alListenerfv(AL_ORIENTATION, orientation);
        }
    } else {
        // With no audio system the list is empty, so the sweep below releases every source still
        // held.
        voices_.clear();
    }

    bool appPaused = world.AppPaused();
    // Mark and sweep: marks are cleared here, set for each voice met below, and entries left
    // unmarked are released at the end.
    for (auto& kv : playing_) kv.second.seen = false;
    for (const AudioVoice& v : voices_) {
        // A voice that has lost its clip stays unmarked, so a source it already had is released.
        if (!v.clip) continue;
        auto it = playing_.find(v.id);
        if (it == playing_.end()) {
            unsigned buffer = Buffer(v);
            if (!buffer) continue;
            unsigned s = TakeSource();
            if (!s) continue;
            alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
            Apply(s, v, true);
            float length = v.clip->Length();
            float start = v.time;
            if (length > 0 && start >= length) start = v.loop ? 0.0f : length;
            alSourcef(s, AL_SEC_OFFSET, start);
            Playing p;
            p.source = s;
            p.paused = v.paused || appPaused;
            p.seen = true;
            // Pausing a source that has never played has no effect; it keeps its start offset, and
            // the first alSourcePlay after the pause begins there.
            if (p.paused) alSourcePause(s);
            else alSourcePlay(s);
            playing_.emplace(v.id, p);
            continue;
        }
        Playing& p = it->second;
        p.seen = true;
        Apply(p.source, v, false);
        bool wantPaused = v.paused || appPaused;
        // AL is called only when the state changes: alSourcePlay on a source already playing would
        // restart it from the beginning.
        if (wantPaused != p.paused) {
            if (wantPaused) alSourcePause(p.source);
            else alSourcePlay(p.source);
            p.paused = wantPaused;
        }
    }
    for (auto it = playing_.begin(); it != playing_.end();) {
        if (!it->second.seen) {
            Release(it->second);
            it = playing_.erase(it);
        } else {
            ++it;
        }
    }
    appPaused_ = appPaused;
}

int OpenAlOutput::PlayingCount() const {
    int n = 0;
    for (const auto& kv : playing_) {
        // The state is asked of AL because an entry in playing_ may be paused or may have run to
        // its end.
        ALint state = 0;
        alGetSourcei(kv.second.source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) ++n;
    }
    return n;
}

}  // namespace knead
