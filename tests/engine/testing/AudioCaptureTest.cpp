// The audio capture hears what the device mixes: a known tone gives its RMS and peak, frame by
// frame at the frame's length of samples; a run with nothing playing is silent; a source that
// is stopped, paused, disabled or turned down by the sound switch gives zero after its frame.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/testing/AudioCapture.h"

namespace knead {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kPi = 3.14159265358979323846;

// A sine of `amplitude` at `hz`, `seconds` long, at 48 kHz (the capture's rate: no resampling).
std::shared_ptr<AudioClip> Sine(double amplitude, double hz, double seconds) {
    int frames = static_cast<int>(48000 * seconds);
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) s[static_cast<size_t>(i)] = static_cast<float>(amplitude * std::sin(2 * kPi * hz * i / 48000.0));
    auto clip = std::make_shared<AudioClip>();
    clip->SetSamplesFloat(s, 1, 48000);
    return clip;
}

class AudioCaptureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AudioListener::SetVolume(1);
        std::string why;
        if (!capture.Open(why)) GTEST_SKIP() << why;
    }
    void TearDown() override { AudioListener::SetVolume(1); }

    AudioSource* Speaker(std::shared_ptr<AudioClip> clip, float volume, bool loop) {
        SceneObject* o = world.CreateObject("Speaker");
        auto* s = o->AddComponent<AudioSource>();
        s->playOnEnable = false;
        s->clip = std::move(clip);
        s->volume = volume;
        s->loop = loop;
        return s;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            world.RunFrame(kFrame);
            capture.CaptureFrame(world);
        }
    }

    World world;
    AudioCapture capture;
};

TEST_F(AudioCaptureTest, KnownToneGivesItsRmsAndPeak) {
    // 0.5 × volume 0.8 × global 0.5: peak 0.2, RMS 0.2 / √2.
    AudioListener::SetVolume(0.5f);
    AudioSource* s = Speaker(Sine(0.5, 440, 2.0), 0.8f, true);
    s->Play();
    Run(60);
    ASSERT_EQ(capture.FrameCount(), 60);
    for (int64_t f = 0; f < 60; ++f) ASSERT_EQ(capture.SamplesInFrame(f), 800) << f;
    EXPECT_EQ(capture.Samples().size(), 48000u);
    Loudness l = capture.Measure(10, 60);
    EXPECT_NEAR(l.peak, 0.2, 0.004);
    EXPECT_NEAR(l.rms, 0.2 / std::sqrt(2.0), 0.003);
    EXPECT_EQ(l.clipped, 0);
    EXPECT_EQ(l.samples, 50 * 800);
    EXPECT_EQ(capture.FirstFrameReaching(0.1, 0, 60), 0);

    // Frames of other lengths get their own time's samples, rounded without drift.
    capture.CaptureFrame(world, 1.0 / 30.0);
    capture.CaptureFrame(world, 0.01);
    capture.CaptureFrame(world, 0.0105);
    EXPECT_EQ(capture.SamplesInFrame(60), 1600);
    EXPECT_EQ(capture.SamplesInFrame(61), 480);
    EXPECT_EQ(capture.SamplesInFrame(61) + capture.SamplesInFrame(62), 984);

    // Louder than full scale shows as clipped samples (no limiter hides it).
    AudioListener::SetVolume(1);
    for (int i = 0; i < 4; ++i) Speaker(Sine(0.9, 440, 2.0), 1, true)->Play();
    Run(20);
    EXPECT_GT(capture.Measure(65, 83).clipped, 0);

    // The WAV for listening: a 44-byte float header and every sample.
    std::string error;
    auto path = std::filesystem::temp_directory_path() / "knead-capture-tone.wav";
    ASSERT_TRUE(capture.WriteWav(path.string(), error, 0, 60)) << error;
    EXPECT_EQ(std::filesystem::file_size(path), 44u + 48000u * 4u);
    std::filesystem::remove(path);
}

TEST_F(AudioCaptureTest, HearsOneSoundOnItsOwn) {
    // Two tones in phase: the mix peaks at their sum, a capture that hears one only at its own.
    AudioSource* loud = Speaker(Sine(0.5, 440, 2.0), 1, true);
    AudioSource* soft = Speaker(Sine(0.25, 440, 2.0), 1, true);
    AudioCapture solo;
    AudioCapture::Config config;
    config.hear = [soft](const AudioVoice& v) { return v.source == soft; };
    config.keepSamples = false;
    std::string why;
    ASSERT_TRUE(solo.Open(config, why)) << why;
    loud->Play();
    soft->Play();
    for (int i = 0; i < 30; ++i) {
        world.RunFrame(kFrame);
        capture.CaptureFrame(world);
        solo.CaptureFrame(world);
    }
    EXPECT_NEAR(capture.Measure(5, 30).peak, 0.75, 0.01);
    EXPECT_NEAR(solo.Measure(5, 30).peak, 0.25, 0.005);
    EXPECT_NEAR(solo.Measure(5, 30).rms, 0.25 / std::sqrt(2.0), 0.004);
    EXPECT_TRUE(solo.Samples().empty());
    EXPECT_EQ(solo.SamplesInFrame(29), 800);
}

TEST_F(AudioCaptureTest, RunWithNothingPlayingIsSilent) {
    // A source with a clip that is never played, and one that played and ended.
    Speaker(Sine(0.5, 440, 1.0), 1, false);
    AudioSource* shortOne = Speaker(Sine(0.5, 440, 0.1), 1, false);
    shortOne->Play();
    Run(60);
    EXPECT_GT(capture.Measure(0, 3).peak, 0.3);
    Loudness after = capture.Measure(20, 60);
    EXPECT_EQ(after.peak, 0.0);
    EXPECT_EQ(after.samples, 40 * 800);
    World empty;
    AudioCapture quiet;
    std::string why;
    ASSERT_TRUE(quiet.Open(why)) << why;
    for (int i = 0; i < 30; ++i) {
        empty.RunFrame(kFrame);
        quiet.CaptureFrame(empty);
    }
    EXPECT_EQ(quiet.MeasureAll().peak, 0.0);
    EXPECT_EQ(quiet.MeasureAll().samples, 30 * 800);
}

TEST_F(AudioCaptureTest, StoppedPausedOrDisabledSourceGivesZero) {
    struct Case {
        const char* name;
        void (*silence)(AudioSource&);
    };
    const Case cases[] = {
        {"Stop", [](AudioSource& s) { s.Stop(); }},
        {"Pause", [](AudioSource& s) { s.Pause(); }},
        {"disabled", [](AudioSource& s) { s.SetEnabled(false); }},
        {"object inactive", [](AudioSource& s) { s.GetSceneObject().SetActive(false); }},
        {"sound switch off", [](AudioSource&) { AudioListener::SetVolume(0); }},
    };
    for (const Case& c : cases) {
        AudioListener::SetVolume(1);
        AudioSource* s = Speaker(Sine(0.5, 440, 2.0), 1, true);
        s->Play();
        int64_t start = capture.FrameCount();
        Run(20);
        EXPECT_GT(capture.Measure(start + 5, start + 20).rms, 0.3) << c.name;
        c.silence(*s);
        Run(20);
        // The frame of the change may still carry the sound's last moment; after it, nothing.
        EXPECT_EQ(capture.Measure(start + 21, start + 40).peak, 0.0) << c.name;
        world.Destroy(&s->GetSceneObject());
        Run(1);
    }
}

}  // namespace
}  // namespace knead
