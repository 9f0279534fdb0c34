// OpenAL Soft output. The model owns playback time (so headless runs and tests see the same
// positions); OpenAL is told where to start and then plays on its own clock, which keeps pace
// with the model's unscaled frame time.
#include "engine/backends/openal/OpenAlOutput.h"

#include <algorithm>

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#endif

// The browser's OpenAL has no extension header (and no loopback device: OpenLoopback reports
// it missing there); the names the loopback device needs, as OpenAL Soft defines them.
#ifndef ALC_FORMAT_CHANNELS_SOFT
#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_FLOAT_SOFT 0x1406
#define ALC_MONO_SOFT 0x1500
#define ALC_STEREO_SOFT 0x1501
#endif
#ifndef ALC_HRTF_SOFT
#define ALC_HRTF_SOFT 0x1992
#endif
#ifndef ALC_OUTPUT_LIMITER_SOFT
#define ALC_OUTPUT_LIMITER_SOFT 0x199A
#endif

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
ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }
// The loopback extension's functions (ALC_SOFT_loopback), looked up at run time.
using LoopbackOpen = ALCdevice* (*)(const ALCchar*);
using LoopbackSupports = ALCboolean (*)(ALCdevice*, ALCsizei, ALCenum, ALCenum);
using LoopbackRender = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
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
    if (!Adopt(device, nullptr)) {
        if (!warned_) Log::Warning("the sound device gave no OpenAL context; the game runs silent");
        warned_ = true;
        return false;
    }
    return true;
}

bool OpenAlOutput::OpenLoopback(int sampleRate, int channels, std::string& error) {
    if (context_) Close();
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "this OpenAL has no loopback device (ALC_SOFT_loopback)";
        return false;
    }
    auto open = reinterpret_cast<LoopbackOpen>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported =
        reinterpret_cast<LoopbackSupports>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render = reinterpret_cast<LoopbackRender>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !render) {
        error = "this OpenAL names the loopback extension but lacks its functions";
        return false;
    }
    ALCdevice* device = open(nullptr);
    if (!device) {
        error = "the OpenAL loopback device could not be opened";
        return false;
    }
    ALCenum layout = channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT;
    if (channels < 1 || channels > 2 || !supported(device, sampleRate, layout, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        error = "the OpenAL loopback device cannot render " + std::to_string(channels) + " float channel(s) at " +
                std::to_string(sampleRate) + " Hz";
        return false;
    }
    std::vector<ALCint> attributes = {ALC_FORMAT_CHANNELS_SOFT, layout, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                      ALC_FREQUENCY, sampleRate};
    if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE});
    if (alcIsExtensionPresent(device, "ALC_SOFT_output_limiter"))
        attributes.insert(attributes.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
    attributes.push_back(0);
    if (!Adopt(device, attributes.data())) {
        error = "the OpenAL loopback device gave no context";
        return false;
    }
    render_ = reinterpret_cast<void*>(render);
    return true;
}

bool OpenAlOutput::Adopt(void* devicePointer, const int* attributes) {
    ALCdevice* device = Dev(devicePointer);
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return false;
    }
    device_ = device;
    context_ = context;
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    deviceName_ = name ? name : "";
    // Distances are the model's: full volume inside minDistance, fading out to maxDistance.
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    return true;
}

void OpenAlOutput::MakeCurrent() const {
    if (context_ && alcGetCurrentContext() != Ctx(context_)) alcMakeContextCurrent(Ctx(context_));
}

void OpenAlOutput::RenderLoopback(float* out, int frames) {
    if (!render_ || frames <= 0) return;
    MakeCurrent();
    reinterpret_cast<LoopbackRender>(render_)(Dev(device_), out, frames);
}

void OpenAlOutput::Close() {
    if (!context_) return;
    MakeCurrent();
    for (auto& kv : playing_) Release(kv.second);
    playing_.clear();
    if (!freeSources_.empty()) alDeleteSources(static_cast<ALsizei>(freeSources_.size()), freeSources_.data());
    freeSources_.clear();
    for (auto& kv : buffers_) alDeleteBuffers(1, &kv.second);
    buffers_.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Ctx(context_));
    alcCloseDevice(Dev(device_));
    context_ = nullptr;
    device_ = nullptr;
    render_ = nullptr;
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
    MakeCurrent();
    alListenerf(AL_GAIN, AudioListener::Volume());
    const AudioSystem* audio = world.FindSystem<AudioSystem>();
    if (audio) {
        audio->CollectVoices(voices_);
        if (filter_) voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [&](const AudioVoice& v) { return !filter_(v); }),
                                   voices_.end());
        if (const AudioListener* l = audio->ActiveListener()) {
            const Transform& t = l->GetTransform();
            Vec3 p = t.Position(), f = t.Forward(), u = t.Up();
            alListener3f(AL_POSITION, p.x, p.y, -p.z);
            ALfloat orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
            alListenerfv(AL_ORIENTATION, orientation);
        }
    } else {
        voices_.clear();
    }

    bool appPaused = world.AppPaused();
    for (auto& kv : playing_) kv.second.seen = false;
    for (const AudioVoice& v : voices_) {
        if (!v.clip) continue;
        auto it = playing_.find(v.id);
        if (it == playing_.end() && v.continues) {
            // A loop of the scene that unloaded goes on in this voice: keep its sound going.
            auto old = playing_.find(v.continues);
            if (old != playing_.end() && !old->second.playingOut) {
                Playing kept = old->second;
                playing_.erase(old);
                it = playing_.emplace(v.id, kept).first;
            }
        }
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
            if (p.paused) alSourcePause(s);
            else alSourcePlay(s);
            playing_.emplace(v.id, p);
            continue;
        }
        Playing& p = it->second;
        p.seen = true;
        Apply(p.source, v, false);
        bool wantPaused = v.paused || appPaused;
        if (wantPaused != p.paused) {
            if (wantPaused) alSourcePause(p.source);
            else alSourcePlay(p.source);
            p.paused = wantPaused;
        }
    }
    for (auto it = playing_.begin(); it != playing_.end();) {
        Playing& p = it->second;
        if (!p.seen && !p.playingOut && audio && audio->PlaysOut(it->first)) p.playingOut = true;
        bool finished = false;
        if (p.playingOut) {
            if (appPaused != p.paused) {
                if (appPaused) alSourcePause(p.source);
                else alSourcePlay(p.source);
                p.paused = appPaused;
            }
            ALint state = 0;
            alGetSourcei(p.source, AL_SOURCE_STATE, &state);
            finished = state == AL_STOPPED || state == AL_INITIAL;
        }
        if (!p.seen && (!p.playingOut || finished)) {
            Release(p);
            it = playing_.erase(it);
        } else {
            ++it;
        }
    }
    appPaused_ = appPaused;
}

int OpenAlOutput::PlayingCount() const {
    int n = 0;
    MakeCurrent();
    for (const auto& kv : playing_) {
        ALint state = 0;
        alGetSourcei(kv.second.source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) ++n;
    }
    return n;
}

}  // namespace knead
