// The loopback capture: per frame, the output's update and the frame's samples, with each
// frame's loudness kept so windows are measured without going over the samples again.
#include "engine/testing/AudioCapture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/scene/World.h"

namespace knead {

AudioCapture::~AudioCapture() { Close(); }

bool AudioCapture::Open(const Config& config, std::string& why) {
    Close();
    config_ = config;
    if (!output_.OpenLoopback(config.sampleRate, config.channels, why)) {
        why = "no audio capture: " + why;
        return false;
    }
    output_.SetVoiceFilter(config.hear);
    return true;
}

void AudioCapture::Close() {
    output_.Close();
    mixedFrames_ = 0;
    mixedSeconds_ = 0;
    samples_.clear();
    scratch_.clear();
    frameStart_.clear();
    frameLoudness_.clear();
}

int64_t AudioCapture::CaptureFrame(const World& world) {
    return CaptureFrame(world, world.Time().unscaledDeltaTime);
}

int64_t AudioCapture::CaptureFrame(const World& world, double seconds) {
    output_.Update(world);
    mixedSeconds_ += std::max(0.0, seconds);
    int64_t until = std::llround(mixedSeconds_ * config_.sampleRate);
    int64_t count = std::max<int64_t>(0, until - mixedFrames_);
    std::vector<float>& into = config_.keepSamples ? samples_ : scratch_;
    if (!config_.keepSamples) into.clear();
    size_t start = into.size();
    into.resize(start + static_cast<size_t>(count * config_.channels));
    if (output_.IsOpen()) output_.RenderLoopback(into.data() + start, static_cast<int>(count));
    FrameLoudness loudness;
    for (size_t i = start; i < into.size(); ++i) {
        float v = into[i];
        loudness.sumSquares += static_cast<double>(v) * v;
        loudness.peak = std::max(loudness.peak, std::fabs(v));
        if (std::fabs(v) > 1.0f) ++loudness.clipped;
    }
    frameStart_.push_back(mixedFrames_);
    frameLoudness_.push_back(loudness);
    mixedFrames_ += count;
    return FrameCount() - 1;
}

int64_t AudioCapture::FirstSampleOfFrame(int64_t frame) const {
    if (frame < 0) return 0;
    if (frame >= FrameCount()) return mixedFrames_;
    return frameStart_[static_cast<size_t>(frame)];
}

int64_t AudioCapture::SamplesInFrame(int64_t frame) const {
    if (frame < 0 || frame >= FrameCount()) return 0;
    return FirstSampleOfFrame(frame + 1) - FirstSampleOfFrame(frame);
}

Loudness AudioCapture::Measure(int64_t first, int64_t last) const {
    first = std::clamp<int64_t>(first, 0, FrameCount());
    last = std::clamp<int64_t>(last, first, FrameCount());
    Loudness out;
    double sum = 0;
    for (int64_t f = first; f < last; ++f) {
        const FrameLoudness& l = frameLoudness_[static_cast<size_t>(f)];
        sum += l.sumSquares;
        out.peak = std::max(out.peak, static_cast<double>(l.peak));
        out.clipped += l.clipped;
    }
    out.samples = (FirstSampleOfFrame(last) - FirstSampleOfFrame(first)) * config_.channels;
    out.rms = out.samples > 0 ? std::sqrt(sum / static_cast<double>(out.samples)) : 0.0;
    return out;
}

int64_t AudioCapture::FirstFrameReaching(double peak, int64_t first, int64_t last) const {
    first = std::max<int64_t>(first, 0);
    last = std::min(last, FrameCount());
    for (int64_t f = first; f < last; ++f)
        if (frameLoudness_[static_cast<size_t>(f)].peak >= peak) return f;
    return -1;
}

bool AudioCapture::WriteWav(const std::string& path, std::string& error, int64_t first, int64_t last) const {
    if (!config_.keepSamples) {
        error = "the capture kept no samples (keepSamples is off)";
        return false;
    }
    if (last < 0) last = FrameCount();
    first = std::clamp<int64_t>(first, 0, FrameCount());
    last = std::clamp<int64_t>(last, first, FrameCount());
    size_t from = static_cast<size_t>(FirstSampleOfFrame(first) * config_.channels);
    size_t to = static_cast<size_t>(FirstSampleOfFrame(last) * config_.channels);
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    auto u32 = [&](uint32_t v) {
        char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
        out.write(b, 4);
    };
    auto u16 = [&](uint16_t v) {
        char b[2] = {char(v & 0xFF), char((v >> 8) & 0xFF)};
        out.write(b, 2);
    };
    uint32_t bytes = static_cast<uint32_t>((to - from) * sizeof(float));
    uint16_t channels = static_cast<uint16_t>(config_.channels);
    out.write("RIFF", 4);
    u32(4 + 8 + 16 + 8 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(3);  // IEEE float
    u16(channels);
    u32(static_cast<uint32_t>(config_.sampleRate));
    u32(static_cast<uint32_t>(config_.sampleRate) * channels * 4);
    u16(static_cast<uint16_t>(channels * 4));
    u16(32);
    out.write("data", 4);
    u32(bytes);
    // Little-endian floats, as every machine we build for stores them.
    out.write(reinterpret_cast<const char*>(samples_.data() + from), static_cast<std::streamsize>(bytes));
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

std::string AudioCapture::SaveForListening(const std::string& name) const {
    const char* dir = std::getenv("KNEAD_AUDIO_DIR");
    std::filesystem::path folder = dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string path = (folder / (name + ".wav")).string();
    std::string error;
    if (!WriteWav(path, error)) {
        Log::Error("audio capture: " + error);
        return "";
    }
    Log::Info("audio capture written to " + path);
    return path;
}

}  // namespace knead
