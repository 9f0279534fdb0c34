// What the player hears, for tests: the world's sound mixed by OpenAL Soft's loopback device
// (the same output code as the game's sound card), one frame at a time in step with the frames
// the test runs, with no sound card and the same samples on every run. Tests ask how loud any
// window of frames is ("between frame A and B the click is heard at least this loud") and
// write the capture to a WAV file to listen to when a test fails.
//
//   AudioCapture capture;
//   std::string why;
//   if (!capture.Open(why)) GTEST_SKIP() << why;
//   for (...) { world.RunFrame(kFrame); capture.CaptureFrame(world); }
//   EXPECT_GT(capture.Measure(a, b).peak, 0.2);
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/backends/openal/OpenAlOutput.h"

namespace knead {

class World;

// Loudness of a stretch of the capture, on the −1..1 scale of full-scale samples, over every
// channel's samples.
struct Loudness {
    double rms = 0;
    double peak = 0;          // the largest |sample|
    int64_t clipped = 0;      // samples beyond full scale (|sample| > 1)
    int64_t samples = 0;      // how many samples (frames × channels) were measured
};

class AudioCapture {
  public:
    struct Config {
        int sampleRate = 48000;
        // Mono by default: a sound played flat (or at the listener) then comes out at its own
        // level (clip sample × volume × global volume), which is what tests compare with.
        // Stereo hears the device's panning as well.
        int channels = 1;
        // Hear only the voices this accepts (one sound on its own, without the rest of the
        // mix); every voice when empty.
        std::function<bool(const AudioVoice&)> hear;
        // Keep every sample (Samples(), the WAV files); off keeps only each frame's loudness,
        // for long runs with several captures.
        bool keepSamples = true;
    };

    AudioCapture() = default;
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    // Opens the loopback device; false, with the reason for a GTEST_SKIP, where OpenAL Soft's
    // loopback extension (or float output) is missing.
    bool Open(std::string& why) { return Open(Config(), why); }
    bool Open(const Config& config, std::string& why);
    bool IsOpen() const { return output_.IsOpen(); }
    void Close();

    // Call once after each World::RunFrame: brings the device in line with the world's voices
    // (as the front end does after each frame) and mixes the frame's unscaled time of sound.
    // Returns the frame's index in the capture (0 for the first).
    int64_t CaptureFrame(const World& world);
    // The same with the frame's length given (seconds of device time).
    int64_t CaptureFrame(const World& world, double seconds);

    int SampleRate() const { return config_.sampleRate; }
    int Channels() const { return config_.channels; }
    int64_t FrameCount() const { return static_cast<int64_t>(frameStart_.size()); }
    // Sample frames (one sample per channel) mixed in capture frame `frame`, and where they
    // start in Samples(); a frame of 1/60 s at 48 kHz is 800.
    int64_t SamplesInFrame(int64_t frame) const;
    int64_t FirstSampleOfFrame(int64_t frame) const;
    // Every captured sample, channels interleaved (empty without keepSamples).
    const std::vector<float>& Samples() const { return samples_; }

    // Loudness of frames [first, last) (clamped into the capture); of the whole capture.
    Loudness Measure(int64_t first, int64_t last) const;
    Loudness MeasureAll() const { return Measure(0, FrameCount()); }
    // The first frame in [first, last) whose own peak reaches `peak`, or −1.
    int64_t FirstFrameReaching(double peak, int64_t first, int64_t last) const;

    // Writes frames [first, last) (all by default) as a 32-bit float WAV file, to listen to.
    bool WriteWav(const std::string& path, std::string& error, int64_t first = 0, int64_t last = -1) const;
    // For a failing test: writes the whole capture to $KNEAD_AUDIO_DIR (or the temporary
    // folder) as NAME.wav and returns the path, or "" with the reason logged.
    std::string SaveForListening(const std::string& name) const;

  private:
    struct FrameLoudness {
        double sumSquares = 0;
        float peak = 0;
        int64_t clipped = 0;
    };

    OpenAlOutput output_;
    Config config_;
    // Samples mixed so far, and the device time they cover (sample frames are rounded per
    // frame so the total never drifts from the frames' summed time).
    int64_t mixedFrames_ = 0;
    double mixedSeconds_ = 0;
    std::vector<float> samples_;
    std::vector<float> scratch_;  // the frame's samples when they are not kept
    std::vector<int64_t> frameStart_;  // first sample frame of each capture frame
    std::vector<FrameLoudness> frameLoudness_;
};

}  // namespace knead
