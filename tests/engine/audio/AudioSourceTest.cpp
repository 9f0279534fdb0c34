// Audio source playback: ends after the clip's length (sooner at a higher pitch), loops, holds
// while paused, and follows its enabled state.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

using namespace knead;

namespace {

// Steps a World in fixed 1/60 s frames and checks AudioSource state after each step, so playing
// times are stated as frame counts. MakeSource builds a source on its own object, RunFrame moves
// playback on, and FramesUntilStopped turns the end of playback into a number. The voice tests
// read what AudioSystem gathers from the sources, which covers the path from Play to the list a
// backend would get. The listener tests need no fixture; the global volume is static and outlives
// a test.
constexpr float kFrame = 1.0f / 60.0f;

// 44100 sample frames at 44100 Hz last one second. Each call makes a new object, which the
// clip-change test relies on: same contents, different pointer.
std::shared_ptr<AudioClip> OneSecondClip() {
    return std::make_shared<AudioClip>(44100, 1, 44100);
}

class AudioTest : public ::testing::Test {
  protected:
    AudioSource* MakeSource(bool playOnEnable = false) {
        SceneObject* o = world.CreateObject("sound");
        // The object stays inactive until clip and playOnEnable are set, so that enabling it below
        // already sees both. With playOnEnable true the source is playing when MakeSource returns.
        o->SetActive(false);
        auto* s = o->AddComponent<AudioSource>();
        s->clip = OneSecondClip();
        s->playOnEnable = playOnEnable;
        o->SetActive(true);
        return s;
    }
    // Frames until the source stops, up to a limit.
    int FramesUntilStopped(AudioSource* s, int limit = 1000) {
        // The check follows the frame, so a result of n means the source stopped during the nth
        // frame.
        for (int n = 1; n <= limit; ++n) {
            world.RunFrame(kFrame);
            if (!s->IsPlaying()) return n;
        }
        // The limit keeps a source that does not stop, such as a looping one, from hanging the
        // test; -1 matches no expected count.
        return -1;
    }
    World world;
};

TEST_F(AudioTest, SourceEndsAfterClipLengthOverPitch) {
    struct Case {
        float pitch;
        int frames;  // of 1/60 s, for a one-second clip
    };
    // Frames are 60 / pitch, for example 60 / 1.5 = 40.
    const Case cases[] = {{1.0f, 60}, {2.0f, 30}, {0.5f, 120}, {1.5f, 40}};
    for (const Case& c : cases) {
        AudioSource* s = MakeSource();
        s->pitch = c.pitch;
        s->Play();
        EXPECT_TRUE(s->IsPlaying());
        EXPECT_EQ(FramesUntilStopped(s), c.frames) << "pitch " << c.pitch;
        EXPECT_EQ(s->PlaybackTime(), 0.0f);
    }
}

TEST_F(AudioTest, PlaybackTimeRunsOnTheDeviceClockNotTheTimeScale) {
    AudioSource* s = MakeSource();
    // At half time scale, 30 frames would give 0.25 s of scaled time; the expected 0.5 s shows
    // that playback ignores the scale.
    world.Time().timeScale = 0.5f;
    s->Play();
    for (int i = 0; i < 30; ++i) world.RunFrame(kFrame);
    EXPECT_NEAR(s->PlaybackTime(), 0.5f, 1e-4f);
    EXPECT_EQ(FramesUntilStopped(s), 30);
}

TEST_F(AudioTest, LoopKeepsPlayingAndWraps) {
    AudioSource* s = MakeSource();
    s->loop = true;
    s->Play();
    for (int i = 0; i < 150; ++i) world.RunFrame(kFrame);  // 2.5 s
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(s->PlaybackTime(), 0.5f, 1e-4f);
    // Clearing loop in mid-pass lets that pass finish: 0.5 s are left, so 30 frames.
    s->loop = false;
    EXPECT_EQ(FramesUntilStopped(s), 30);
}

TEST_F(AudioTest, PauseHoldsTheTime) {
    AudioSource* s = MakeSource();
    s->Play();
    for (int i = 0; i < 30; ++i) world.RunFrame(kFrame);
    s->Pause();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(s->IsPaused());
    // 120 frames are twice the clip's length, so a pause that let time run would show.
    for (int i = 0; i < 120; ++i) world.RunFrame(kFrame);
    EXPECT_NEAR(s->PlaybackTime(), 0.5f, 1e-4f);
    s->UnPause();
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(FramesUntilStopped(s), 30);
    // Play restarts from the beginning.
    s->Play();
    world.RunFrame(kFrame);
    EXPECT_NEAR(s->PlaybackTime(), kFrame, 1e-5f);
}

TEST_F(AudioTest, DisabledSourcePlaysNothing) {
    AudioSource* s = MakeSource(true);
    EXPECT_TRUE(s->IsPlaying());  // played on enable
    s->SetEnabled(false);
    EXPECT_FALSE(s->IsPlaying());
    // Play on a disabled source is ignored.
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
    s->SetEnabled(true);  // plays again from the start
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(s->PlaybackTime(), 0.0f);
    s->GetSceneObject().SetActive(false);
    EXPECT_FALSE(s->IsPlaying());
    s->GetSceneObject().SetActive(true);
    s->playOnEnable = false;
    s->SetEnabled(false);
    s->SetEnabled(true);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioTest, ChangingTheClipStopsThePlayback) {
    AudioSource* s = MakeSource();
    s->Play();
    world.RunFrame(kFrame);
    // No frame runs between the assignment and the check, so the stop has to show at once and not
    // at the next update.
    s->clip = OneSecondClip();
    EXPECT_FALSE(s->IsPlaying());
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
}

TEST_F(AudioTest, SourceWithoutClipDoesNotPlay) {
    AudioSource* s = MakeSource();
    s->clip.reset();
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
    world.RunFrame(kFrame);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioTest, OneShotsOverlapAndEnd) {
    AudioSource* s = MakeSource();
    // 22050 frames at 44100 Hz are half a second, so both shots end at frame 30.
    auto half = std::make_shared<AudioClip>(22050, 1, 44100);
    s->PlayOneShot(half, 0.5f);
    s->PlayOneShot(half);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(s->OneShotCount(), 2);
    std::vector<AudioVoice> voices;
    world.System<AudioSystem>().CollectVoices(voices);
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_NE(voices[0].id, voices[1].id);
    EXPECT_FLOAT_EQ(voices[0].volume, 0.5f);
    EXPECT_EQ(FramesUntilStopped(s), 30);
    EXPECT_EQ(s->OneShotCount(), 0);
}

TEST_F(AudioTest, SystemListsSoundingVoicesForTheBackend) {
    AudioSource* a = MakeSource();
    AudioSource* b = MakeSource();
    a->volume = 0.25f;
    a->loop = true;
    a->Play();
    b->Play();
    b->Pause();
    a->GetSceneObject().GetTransform().SetPosition({1, 2, 3});
    AudioSystem& sys = world.System<AudioSystem>();
    // The paused source is not counted as playing, yet CollectVoices still lists it, marked as
    // paused.
    EXPECT_EQ(sys.PlayingCount(), 1);
    std::vector<AudioVoice> voices;
    sys.CollectVoices(voices);
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[0].source, a);
    EXPECT_EQ(voices[0].clip, a->clip.get());
    EXPECT_TRUE(voices[0].loop);
    EXPECT_FLOAT_EQ(voices[0].volume, 0.25f);
    EXPECT_EQ(voices[0].position, (Vec3{1, 2, 3}));
    EXPECT_TRUE(voices[1].paused);
    // Playing again is a new voice; stopping removes it.
    uint64_t first = voices[0].id;
    a->Play();
    b->Stop();
    // The vector is reused without clearing it: CollectVoices replaces the contents, so one voice
    // remains.
    sys.CollectVoices(voices);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_NE(voices[0].id, first);
    // Destroyed sources leave the list.
    world.DestroyImmediate(&a->GetSceneObject());
    // The one left is b: Sources holds stopped sources too.
    EXPECT_EQ(sys.Sources().size(), 1u);
}

TEST(AudioListener, GlobalVolumeIsClamped) {
    const std::pair<float, float> cases[] = {
        {0.0f, 0.0f}, {0.3f, 0.3f}, {1.5f, 1.0f}, {-1.0f, 0.0f}, {1.0f, 1.0f}};
    for (auto [set, got] : cases) {
        // The volume is shared by the whole process; the last case leaves it at 1.
        AudioListener::SetVolume(set);
        EXPECT_FLOAT_EQ(AudioListener::Volume(), got) << set;
    }
}

TEST(AudioListener, ActiveListenerIsTheFirstEnabledOne) {
    World world;
    SceneObject* cam = world.CreateObject("camera");
    auto* l = cam->AddComponent<AudioListener>();
    EXPECT_EQ(world.System<AudioSystem>().ActiveListener(), l);
    cam->SetActive(false);
    EXPECT_EQ(world.System<AudioSystem>().ActiveListener(), nullptr);
}

}  // namespace
