// What the device plays, heard through the audio capture: a clip started in a frame plays from
// its start, one whose end the model reaches before the device plays on to its end, a scene
// load neither cuts a short clip nor restarts a loop it plays again, and Stop still cuts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/testing/AudioCapture.h"
#include "tests/support/TempDir.h"

namespace knead {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kRate = 48000;

// A constant level of `amplitude`, `seconds` long: every sample heard shows in the peak, and
// the number of samples heard is the number played.
std::shared_ptr<AudioClip> Level(float amplitude, double seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->SetSamplesFloat(std::vector<float>(static_cast<size_t>(kRate * seconds), amplitude), 1, kRate);
    return clip;
}

// Samples of the capture at or above `level`.
int64_t SamplesAtLeast(const AudioCapture& c, float level) {
    int64_t n = 0;
    for (float s : c.Samples()) n += s >= level ? 1 : 0;
    return n;
}

// Plays its clip as a one-shot in the frame it is told, from a frame callback (as a touch
// does), or asks for a scene load in that frame.
class Trigger : public Component {
  public:
    std::shared_ptr<AudioClip> clip;
    int64_t at = -1;
    bool oneShot = true;
    std::string load;
    void OnFrame() override {
        if (GetSceneObject().GetWorld().Time().frameCount != at) return;
        auto* s = GetSceneObject().GetComponent<AudioSource>();
        if (oneShot) s->PlayOneShot(clip);
        else s->Play();
        if (!load.empty()) GetSceneObject().GetWorld().LoadScene(load);
    }
};

class AudioHeardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AudioListener::SetVolume(1);
        std::string why;
        if (!capture.Open(why)) GTEST_SKIP() << why;
    }
    Trigger* Speaker(std::shared_ptr<AudioClip> clip, int64_t at) {
        SceneObject* o = world.CreateObject("Speaker");
        o->AddComponent<AudioSource>()->playOnEnable = false;
        Trigger* t = o->AddComponent<Trigger>();
        t->clip = std::move(clip);
        t->at = at;
        return t;
    }
    // Frames whose device time is `deviceShare` of the world's frame time.
    void Run(int frames, double deviceShare = 1.0) {
        for (int i = 0; i < frames; ++i) {
            world.RunFrame(kFrame);
            capture.CaptureFrame(world, kFrame * deviceShare);
        }
    }
    World world;
    AudioCapture capture;
};

TEST_F(AudioHeardTest, AClipStartedInAFramePlaysWholeFromItsStart) {
    // 30 ms: all 1440 samples are heard, the first in the frame it was started in, at 60, 20
    // and 3 frames a second.
    for (float frame : {1.0f / 60, 1.0f / 20, 1.0f / 3}) {
        SCOPED_TRACE(frame);
        AudioCapture at;
        std::string why;
        ASSERT_TRUE(at.Open(why)) << why;
        int64_t start = world.Time().frameCount + 3;
        SceneObject* o = &Speaker(Level(0.5f, 0.03), start)->GetSceneObject();
        for (int i = 0; i < 10; ++i) {
            world.RunFrame(frame);
            at.CaptureFrame(world);
        }
        EXPECT_EQ(SamplesAtLeast(at, 0.49f), 1440);
        int64_t first = at.FirstFrameReaching(0.49, 0, 10);
        EXPECT_EQ(first, 2);  // the capture's third frame
        // From the start of that frame's sound (the device begins it at the frame's first sample).
        EXPECT_GE(at.Samples()[static_cast<size_t>(at.FirstSampleOfFrame(first))], 0.49f);
        world.Destroy(o);
        world.RunFrame(frame);
    }
}

TEST_F(AudioHeardTest, TheDeviceBehindTheModelStillPlaysAShortClipToItsEnd) {
    // The device plays half a frame's time per frame: the model counts the clip over long
    // before the device has played it; it is heard whole all the same, and then not again.
    Speaker(Level(0.5f, 0.1), 1);
    Run(40, 0.5);
    EXPECT_EQ(SamplesAtLeast(capture, 0.49f), 4800);
}

TEST_F(AudioHeardTest, StopStillCutsAShortClip) {
    Trigger* t = Speaker(Level(0.5f, 0.5), 1);
    Run(3);
    t->GetSceneObject().GetComponent<AudioSource>()->Stop();
    Run(10);
    EXPECT_EQ(SamplesAtLeast(capture, 0.49f), 3 * 800);
}

// A mono 16-bit WAV of a constant level.
void WriteLevelWav(const std::filesystem::path& path, int16_t level, int frames) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    for (int i = 0; i < frames; ++i) out.write(reinterpret_cast<const char*>(&level), 2);
}

TEST_F(AudioHeardTest, ASceneLoadLetsAShortClipFinishAndContinuesALoop) {
    // The scene file plays a looping level of 0.5 on enable; the click (0.25, 50 ms) is started
    // in the very frame that asks for the scene to load again.
    knead::test::TempDir content;
    std::filesystem::path root(content.Path());
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "sounds");
    WriteLevelWav(root / "sounds" / "loop.wav", 16384, kRate);
    std::ofstream(root / "scenes" / "Heard.scene.json")
        << R"({"objects":[{"name":"Music","id":1,"components":[{"type":"AudioSource","id":2,)"
           R"("fields":{"clip":"sounds/loop.wav","loop":true}}]}]})";
    std::string oldRoot = AssetStore::ContentRoot();
    AssetStore::SetContentRoot(content.Path());
    ASSERT_TRUE(world.LoadSceneNow("Heard"));
    AudioSource* music = world.Find("Music")->GetComponent<AudioSource>();
    Trigger* click = Speaker(Level(0.25f, 0.05), 20);
    click->load = "Heard";
    Run(30);
    AudioSource* again = world.Find("Music")->GetComponent<AudioSource>();
    EXPECT_NE(again, music);
    // The loop went on where it was: 30 frames in, not 10 frames since the load.
    EXPECT_NEAR(again->PlaybackTime(), 30 * kFrame, 1e-3);
    // The music all through (the device fades in a loop started past its beginning, which it
    // did in the first frame only), and the click heard whole on top.
    for (int64_t f = 1; f < capture.FrameCount(); ++f) EXPECT_GE(capture.Measure(f, f + 1).rms, 0.499) << f;
    EXPECT_NEAR(capture.MeasureAll().peak, 0.75, 0.01);
    EXPECT_EQ(SamplesAtLeast(capture, 0.74f), 2400);
    AssetStore::SetContentRoot(oldRoot);
    AssetStore::Clear();
}

}  // namespace
}  // namespace knead
