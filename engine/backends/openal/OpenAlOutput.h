// Plays the audio model's voices through OpenAL Soft: one AL source per sounding voice, one AL
// buffer per clip, the listener's global volume as the AL listener gain.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioVoice.h"

namespace knead {

class World;

class OpenAlOutput {
public:
    OpenAlOutput() = default;
    ~OpenAlOutput();
    OpenAlOutput(const OpenAlOutput&) = delete;
    OpenAlOutput& operator=(const OpenAlOutput&) = delete;

    // Opens the default device. Without one it logs one warning and the run goes on silent
    // (every later call does nothing); returns whether sound is on.
    bool Open();
    // Opens OpenAL Soft's loopback device instead (ALC_SOFT_loopback): no sound card, and
    // nothing is mixed until RenderLoopback asks for the next samples, so a test hears exactly
    // the device's mix, deterministically. Float samples, `channels` 1 or 2, no HRTF and no
    // output limiter (a mix louder than full scale shows as samples beyond ±1). False with the
    // reason when the extension or the format is missing.
    bool OpenLoopback(int sampleRate, int channels, std::string& error);
    bool IsOpen() const { return context_ != nullptr; }
    bool IsLoopback() const { return render_ != nullptr; }
    const std::string& DeviceName() const { return deviceName_; }

    // Brings the AL sources in line with the world's voices: new voices start at their
    // playback time, vanished ones stop, volume, pitch, loop and pause follow the model. A
    // voice the model lets play out (a clip that reached its end by the model's clock, a
    // one-shot whose scene unloaded) is not stopped: the device plays it to its end. While the
    // app is paused everything holds.
    void Update(const World& world);
    void Close();
    // Mixes the next `frames` sample frames of the loopback device into `out` (frames ×
    // channels floats, interleaved). Does nothing unless the loopback device is open.
    void RenderLoopback(float* out, int frames);

    // Only the voices this accepts reach the device (a test that listens to one sound on its
    // own); every voice when empty.
    void SetVoiceFilter(std::function<bool(const AudioVoice&)> filter) { filter_ = std::move(filter); }

    // AL sources playing now (tests).
    int PlayingCount() const;
    int BufferCount() const { return static_cast<int>(buffers_.size()); }

private:
    struct Playing {
        unsigned source = 0;
        bool paused = false;
        bool seen = false;
        bool playingOut = false;  // gone from the model; released once the device has finished it
    };
    struct BufferKey {
        const void* clip;
        uint64_t version;
        int frames, rate, channels;
        bool operator==(const BufferKey& o) const {
            return clip == o.clip && version == o.version && frames == o.frames && rate == o.rate &&
                   channels == o.channels;
        }
    };
    struct BufferKeyHash {
        size_t operator()(const BufferKey& k) const {
            return std::hash<const void*>()(k.clip) ^ (std::hash<uint64_t>()(k.version) << 1) ^
                   static_cast<size_t>(k.frames);
        }
    };

    bool Adopt(void* device, const int* attributes);
    // Several outputs may live in one process (a test's capture beside a front end): each
    // makes its own context current before it talks to AL.
    void MakeCurrent() const;
    unsigned Buffer(const AudioVoice& voice);
    unsigned TakeSource();
    void Apply(unsigned source, const AudioVoice& voice, bool fresh);
    void Release(Playing& p);

    void* device_ = nullptr;
    void* context_ = nullptr;
    std::string deviceName_;
    void* render_ = nullptr;  // alcRenderSamplesSOFT of the loopback device
    std::vector<AudioVoice> voices_;
    std::function<bool(const AudioVoice&)> filter_;
    std::unordered_map<uint64_t, Playing> playing_;
    std::unordered_map<BufferKey, unsigned, BufferKeyHash> buffers_;
    std::vector<unsigned> freeSources_;
    bool appPaused_ = false;
    bool warned_ = false;
};

}  // namespace knead
