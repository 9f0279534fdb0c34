// What the player hears in a real level, through the audio capture (the game's own OpenAL
// output on OpenAL Soft's loopback device): a perfect bot plays the generated level, one capture
// hears the whole mix and one more hears each sound on its own. Every start of a short sound
// (the presses' clicks, the stage one-shots) is heard within two frames at no less than a share
// of its clip's peak × its volume; each stage loop sounds while its stage runs and is silent a
// quarter of a second after; the music plays on the start window and through the level; the mix
// never clips; with the sound switch off nothing is heard.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Random.h"
#include "engine/io/PrefStore.h"
#include "engine/scene/World.h"
#include "engine/testing/AudioCapture.h"
#include "engine/ui/Screen.h"
#include "game/bot/Bot.h"
#include "game/core/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/services/AudioManager.h"
#include "game/ui/UI_MainManager.h"
#include "game/ui/UI_StartWindow.h"
#include "tests/game/level/LevelFinishPlay.h"

namespace knead {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kRate = 44100;  // the clips' own rate: no resampling between clip and capture

// A sound's name: its clip's name without a variant number ("knead_2" -> "knead").
std::string SoundName(const AudioClip* clip) {
    std::string n = clip ? clip->name : "";
    size_t cut = n.find_last_not_of("0123456789");
    if (cut != std::string::npos && cut + 1 < n.size() && n[cut] == '_') n.resize(cut);
    return n;
}

// The largest |sample| of a clip's first `frames` sample frames (all of it for -1).
double ClipPeak(const AudioClip& clip, long frames = -1) {
    const std::vector<int16_t>& samples = clip.Samples();
    size_t n = frames < 0 ? samples.size() : std::min(samples.size(), static_cast<size_t>(frames * clip.Channels()));
    int peak = 0;
    for (size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak / 32767.0;
}

// One playback the model started: when, what, how loud it should be heard, until when.
struct Playback {
    uint64_t id = 0;
    std::string sound;
    const AudioClip* clip = nullptr;
    double gain = 0;           // volume × global volume
    double startPeak = 0;      // of the clip's first two frames of sound, × gain
    double wholePeak = 0;      // of the whole clip, × gain
    double startTime = 0;      // where in the clip it started
    bool loop = false;
    int64_t start = 0, end = -1;  // capture frames; end is the first frame without the voice
};

// A level played by the perfect bot with the captures listening.
class LevelListening {
  public:
    static constexpr const char* kSounds[] = {"click",    "music",   "flour_pour",     "water_pour",   "mixer",
                                              "knead",    "dough_fall", "bread_fall",  "filling_splash", "stove_fire",
                                              "baking_done", "slicing", "result_jingle", "unlock_tick", "unlock_chime",
                                              "coin_tick"};

    bool Open(std::string& why) {
        AudioCapture::Config config;
        config.sampleRate = kRate;
        if (!mix.Open(config, why)) return false;
        for (const char* name : kSounds) {
            AudioCapture::Config solo = config;
            solo.keepSamples = false;
            std::string sound = name;
            solo.hear = [sound](const AudioVoice& v) { return SoundName(v.clip) == sound; };
            if (!alone[sound].Open(solo, why)) return false;
        }
        return true;
    }

    // After each frame.
    void Listen(World& world) {
        int64_t frame = mix.CaptureFrame(world);
        for (auto& kv : alone) kv.second.CaptureFrame(world);
        voices.clear();
        if (AudioSystem* audio = world.FindSystem<AudioSystem>()) audio->CollectVoices(voices);
        for (auto& kv : live) kv.second = false;
        for (const AudioVoice& v : voices) {
            if (!v.clip) continue;
            auto it = index.find(v.id);
            if (it == index.end()) {
                Playback p;
                p.id = v.id;
                p.sound = SoundName(v.clip);
                p.clip = v.clip;
                p.gain = v.volume * AudioListener::Volume();
                long twoFrames = static_cast<long>(2 * kRate * kFrame * std::max(0.01f, v.pitch));
                p.startPeak = ClipPeak(*v.clip, twoFrames) * p.gain;
                p.wholePeak = ClipPeak(*v.clip) * p.gain;
                p.startTime = v.time;
                p.loop = v.loop;
                p.start = frame;
                index[v.id] = playbacks.size();
                playbacks.push_back(p);
            }
            live[v.id] = true;
        }
        for (auto it = live.begin(); it != live.end();) {
            if (!it->second) {
                playbacks[index[it->first]].end = frame;
                it = live.erase(it);
            } else {
                ++it;
            }
        }
        startWindowShown.push_back(StartWindowShown());
    }

    static bool StartWindowShown() {
        UI_MainManager* ui = UI_MainManager::Instance();
        return ui && ui->startWindow && ui->startWindow->GetSceneObject().ActiveInHierarchy();
    }

    AudioCapture mix;
    std::map<std::string, AudioCapture> alone;
    std::vector<Playback> playbacks;
    std::vector<bool> startWindowShown;

  private:
    std::vector<AudioVoice> voices;
    std::unordered_map<uint64_t, size_t> index;
    std::unordered_map<uint64_t, bool> live;
};

// How loud each sound is heard in a level (docs/sound.md): the peak of a single playback and,
// for loops and music, the RMS while it sounds. On the -1..1 scale of a mono capture.
struct Target {
    const char* sound;
    double peakLow, peakHigh;
    double rmsLow, rmsHigh;  // 0, 0: not checked (short sounds)
};
const Target kTargets[] = {
    {"click", 0.35, 0.50, 0, 0},          {"result_jingle", 0.45, 0.70, 0, 0},
    {"unlock_tick", 0.35, 0.55, 0, 0},    {"unlock_chime", 0.45, 0.70, 0, 0},
    {"coin_tick", 0.25, 0.45, 0, 0},
    {"knead", 0.35, 0.60, 0, 0},          {"dough_fall", 0.40, 0.65, 0, 0},
    {"bread_fall", 0.40, 0.65, 0, 0},     {"filling_splash", 0.30, 0.45, 0, 0},
    {"slicing", 0.35, 0.60, 0, 0},        {"baking_done", 0.40, 0.65, 0, 0},
    {"flour_pour", 0.20, 0.60, 0.07, 0.14}, {"water_pour", 0.20, 0.60, 0.07, 0.14},
    {"mixer", 0.20, 0.60, 0.07, 0.14},    {"stove_fire", 0.20, 0.60, 0.07, 0.14},
    {"music", 0.10, 0.25, 0.03, 0.06},
};

class SoundHeardTest : public ::testing::Test {
  protected:
    // The whole mix as a WAV file, written once, for a failure's message.
    std::string Listen(const LevelListening& ears) {
        if (saved.empty()) saved = ears.mix.SaveForListening("knead-level-mix");
        return saved;
    }
    std::string saved;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("knead-sound-heard-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        previous = AssetStore::ContentRoot();
        AssetStore::Clear();
        AssetStore::SetContentRoot(KNEAD_TEST_CONTENT_DIR);
        Screen::SetSize(1080, 1920);
        AudioListener::SetVolume(1);
    }
    void TearDown() override {
        AssetStore::Clear();
        AssetStore::SetContentRoot(previous);
        AudioListener::SetVolume(1);
        std::filesystem::remove_all(dir);
    }

    // Plays `levels` levels with the perfect bot (seed fixed), listening to every frame, and the
    // first frames of the next level; with `soundOff` the player has switched sound off before
    // the level loads.
    void Play(LevelListening& ears, int levels, bool soundOff = false, int64_t maxFrames = 60 * 600,
              const std::function<void()>& afterFrame = nullptr) {
        Prefs::Open((dir / "prefs.json").string());
        Random::Seed(5);
        {
            World world;
            ASSERT_TRUE(world.LoadSceneNow("Loader"));
            Bot bot(Bot::Config{BotStrategy::Perfect, levels, 5});
            bot.SetOutput([](const std::string&) {});
            MixingFallback mixing;
            bool switched = false;
            int64_t doneAt = -1;
            for (int64_t frame = 1; frame <= maxFrames && (doneAt < 0 || frame < doneAt + 60); ++frame) {
                world.RunFrame(kFrame);
                if (soundOff && !switched && GameManager::Instance()) {
                    GameManager::Instance()->playerData.soundON = false;
                    switched = true;
                }
                ears.Listen(world);
                if (afterFrame) afterFrame();
                mixing.AfterFrame(world, frame * kFrame);
                if (doneAt >= 0) continue;
                bot.AfterFrame(world, frame);
                levelsDone = bot.LevelsFinished();
                if (bot.Done()) doneAt = frame;
            }
        }
        Prefs::Close();
    }

    std::filesystem::path dir;
    std::string previous;
    int levelsDone = 0;
};

TEST_F(SoundHeardTest, APerfectLevelIsHeardAsItPlays) {
    LevelListening ears;
    std::string why;
    if (!ears.Open(why)) GTEST_SKIP() << why;
    // The level, its result and the next level's reload; the UI sounds the bot does not press
    // (the shop's unlock tick and chime) are taken at their clip's peak × volume.
    std::map<std::string, double> unplayed;
    Play(ears, 1, false, 60 * 600, [&] {
        LevelManager* level = LevelManager::Instance();
        if (!unplayed.empty() || !level || !level->audioManager) return;
        for (const Ref<AudioSource>& holder : {level->audioManager->UI_Sounds().RandomizedBuyIteration,
                                               level->audioManager->UI_Sounds().RandomizedBuyFinal})
            if (holder && holder->clip) unplayed[SoundName(holder->clip.get())] = ClipPeak(*holder->clip) * holder->volume;
    });
    ASSERT_EQ(unplayed.size(), 2u);
    ASSERT_EQ(levelsDone, 1);
    const int64_t frames = ears.mix.FrameCount();

    std::map<std::string, std::vector<const Playback*>> bySound;
    for (const Playback& p : ears.playbacks) bySound[p.sound].push_back(&p);
    for (const char* sound : {"click", "music", "flour_pour", "water_pour", "mixer", "knead", "stove_fire", "slicing"})
        EXPECT_FALSE(bySound[sound].empty()) << sound << " never played";

    // Every playback is heard from its start: its first two frames at no less than 80% of the
    // clip's first two frames × its volume, and a short one all through (its peak heard).
    for (const Playback& p : ears.playbacks) {
        const AudioCapture& alone = ears.alone.at(p.sound);
        if (p.startTime == 0) {
            double heard = alone.Measure(p.start, p.start + 2).peak;
            EXPECT_GE(heard, 0.8 * p.startPeak) << p.sound << " started at frame " << p.start << " is heard at "
                                                << heard << " of " << p.startPeak << "; listen: " << Listen(ears);
        }
        if (!p.loop && p.end >= 0) {
            double heard = alone.Measure(p.start, p.end + 1).peak;
            EXPECT_GE(heard, 0.8 * p.wholePeak) << p.sound << " of frames " << p.start << ".." << p.end
                                                << " peaks at " << heard << " of " << p.wholePeak;
        }
    }

    // Each stage loop sounds while it runs (no quarter second under a third of its RMS) and is
    // silent a quarter of a second after it stops.
    for (const Playback& p : ears.playbacks) {
        if (!p.loop || p.sound == "music") continue;
        const AudioCapture& alone = ears.alone.at(p.sound);
        int64_t end = p.end < 0 ? frames : p.end;
        Loudness whole = alone.Measure(p.start, end);
        for (int64_t f = p.start + 1; f + 15 <= end; f += 15)
            EXPECT_GT(alone.Measure(f, f + 15).rms, whole.rms / 3) << p.sound << " fades out at frame " << f;
        if (p.end >= 0 && p.end + 15 < frames) {
            EXPECT_EQ(alone.Measure(p.end + 15, std::min(frames, p.end + 60)).peak, 0.0)
                << p.sound << " still heard after it stopped at frame " << p.end;
        }
    }

    // The music: on the start window, through the level without a second's gap, and on across
    // the next level's reload from where it was rather than from its start.
    const AudioCapture& music = ears.alone.at("music");
    int64_t firstShown = std::find(ears.startWindowShown.begin(), ears.startWindowShown.end(), true) -
                         ears.startWindowShown.begin();
    int64_t lastShown = firstShown;
    while (lastShown < frames && ears.startWindowShown[static_cast<size_t>(lastShown)]) ++lastShown;
    ASSERT_LT(firstShown, frames);
    EXPECT_GT(music.Measure(firstShown, lastShown).rms, 0.02) << "no music on the start window";
    for (int64_t f = firstShown; f + 30 <= frames; f += 30)
        EXPECT_GT(music.Measure(f, f + 30).rms, 0.01) << "the music stops at frame " << f;
    const std::vector<const Playback*>& tracks = bySound["music"];
    ASSERT_EQ(tracks.size(), 2u) << "the music of the level and of the next one";
    EXPECT_EQ(tracks[1]->start, tracks[0]->end);
    double length = tracks[0]->clip->Length();
    double reached = std::fmod(tracks[0]->startTime + (tracks[0]->end - tracks[0]->start) * kFrame, length);
    EXPECT_NEAR(tracks[1]->startTime, reached, 0.002) << "the next level's music starts again";
    // The press that leads to the next level is heard too (checked from its start to its end
    // above): the claim's click, before its coins count up on the result window and the next
    // level loads (within 3 s).
    EXPECT_TRUE(std::any_of(bySound["click"].begin(), bySound["click"].end(), [&](const Playback* p) {
        return p->start <= tracks[1]->start && p->start >= tracks[1]->start - 180;
    })) << "no click on the button that leads to the next level";

    // Each sound at its loudness target: a single playback's peak (its clip's peak × its volume,
    // which every playback above was heard at, from start to end), a loop's RMS while it runs.
    // Heard: the median playback's peak in the level, where overlapping playbacks of one sound
    // (three splashes at once) add up.
    std::printf("%-15s %5s %7s %7s %7s   target peak / rms\n", "sound", "plays", "single", "heard", "rms");
    for (const Target& t : kTargets) {
        const std::vector<const Playback*>& list = bySound[t.sound];
        if (list.empty()) {
            ASSERT_EQ(unplayed.count(t.sound), 1u) << t.sound << " never played";
            std::printf("%-15s %5d %7.3f\n", t.sound, 0, unplayed[t.sound]);
            EXPECT_GE(unplayed[t.sound], t.peakLow) << t.sound;
            EXPECT_LE(unplayed[t.sound], t.peakHigh) << t.sound;
            continue;
        }
        std::vector<double> singles, heard;
        double sum = 0;
        int64_t samples = 0;
        for (const Playback* p : list) {
            Loudness l = ears.alone.at(t.sound).Measure(p->start, p->end < 0 ? frames : p->end);
            singles.push_back(p->wholePeak);
            heard.push_back(l.peak);
            sum += l.rms * l.rms * static_cast<double>(l.samples);
            samples += l.samples;
        }
        auto median = [](std::vector<double> v) {
            std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
            return v[v.size() / 2];
        };
        double single = median(singles);
        double rms = samples ? std::sqrt(sum / static_cast<double>(samples)) : 0;
        std::printf("%-15s %5zu %7.3f %7.3f %7.3f   %.2f-%.2f / %.2f-%.2f\n", t.sound, list.size(), single,
                    median(heard), rms, t.peakLow, t.peakHigh, t.rmsLow, t.rmsHigh);
        EXPECT_GE(single, t.peakLow) << t.sound;
        EXPECT_LE(single, t.peakHigh) << t.sound;
        if (t.rmsHigh > 0) {
            EXPECT_GE(rms, t.rmsLow) << t.sound;
            EXPECT_LE(rms, t.rmsHigh) << t.sound;
        }
    }

    // The whole mix never clips.
    Loudness all = ears.mix.MeasureAll();
    std::printf("whole mix: rms %.3f peak %.3f\n", all.rms, all.peak);
    EXPECT_EQ(all.clipped, 0) << "listen: " << Listen(ears);
    EXPECT_LT(all.peak, 1.0);
}

TEST_F(SoundHeardTest, WithTheSoundSwitchOffNothingIsHeard) {
    LevelListening ears;
    std::string why;
    if (!ears.Open(why)) GTEST_SKIP() << why;
    // Through the start window and the first stages; the music source is off from the load on.
    int checked = 0;
    Play(ears, 1, true, 60 * 25, [&] {
        LevelManager* level = LevelManager::Instance();
        if (!level || !level->audioManager) return;
        EXPECT_FALSE(level->audioManager->audioSourceBackground->IsEnabled());
        ++checked;
    });
    EXPECT_GT(checked, 60 * 20);
    ASSERT_GT(ears.mix.FrameCount(), 60 * 20);
    EXPECT_EQ(ears.mix.MeasureAll().peak, 0.0) << "listen: " << Listen(ears);
}

// Each music track is one period of an endless signal: the step from its last sample to its
// first is no bigger than the steps inside it.
TEST_F(SoundHeardTest, TheMusicLoopsWithoutAClick) {
    for (const char* track : {"sounds/music_0.wav", "sounds/music_1.wav"}) {
        auto clip = AssetStore::Load<AudioClip>(track);
        ASSERT_TRUE(clip) << track;
        const std::vector<int16_t>& s = clip->Samples();
        ASSERT_GT(s.size(), 44100u * 15) << track;
        std::vector<int> steps;
        for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
        std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 99 / 100), steps.end());
        int seam = std::abs(s.front() - s.back());
        EXPECT_LE(seam, steps[steps.size() * 99 / 100]) << track;
    }
}

// Presses a button's click from inside the frames it is told, as a touch does, or plays it as
// a copy on the audio manager's pool.
class ClickPresser : public Component {
  public:
    std::vector<int64_t> frames, copies;
    void OnFrame() override {
        int64_t now = GetSceneObject().GetWorld().Time().frameCount;
        for (int64_t f : frames)
            if (f == now) UI_MainManager::Instance()->PlayClickSound();
        for (int64_t f : copies)
            if (f == now) {
                AudioManager* audio = LevelManager::Instance()->audioManager.Get();
                audio->PlayAudioClone(audio->UI_Sounds().ButtonClick);
            }
    }
};

TEST_F(SoundHeardTest, AClickInTheFrameAfterAnotherIsHeardTooAndPooledCopiesOverlap) {
    AudioCapture capture;
    AudioCapture::Config config;
    config.sampleRate = kRate;
    std::string why;
    if (!capture.Open(config, why)) GTEST_SKIP() << why;
    Prefs::Open((dir / "prefs.json").string());
    {
        World world;
        ASSERT_TRUE(world.LoadSceneNow("Loader"));
        for (int i = 0; i < 30 && !LevelListening::StartWindowShown(); ++i) {
            world.RunFrame(kFrame);
            capture.CaptureFrame(world);
        }
        ASSERT_TRUE(LevelListening::StartWindowShown());
        // Only the clicks: the music is switched off for this.
        AudioManager* audio = LevelManager::Instance()->audioManager.Get();
        audio->audioSourceBackground->SetEnabled(false);
        const AudioClip& clip = *audio->UI_Sounds().ButtonClick->clip;
        const double gain = audio->UI_Sounds().ButtonClick->volume;
        const long frame = static_cast<long>(kRate * kFrame);
        auto* presser = world.CreateObject("Presser")->AddComponent<ClickPresser>();
        int64_t at = world.Time().frameCount + 2;
        presser->frames = {at, at + 1, at + 10};
        // Two pooled copies a frame apart overlap: neither cuts the other.
        presser->copies = {at + 20, at + 21};
        int64_t first = -1;
        for (int i = 0; i < 30; ++i) {
            world.RunFrame(kFrame);
            int64_t f = capture.CaptureFrame(world);
            if (world.Time().frameCount == at) first = f;
        }
        ASSERT_GE(first, 0);
        // The first is cut by the second (a new UI sound replaces the one playing) but its first
        // frame is heard; the second is heard from its start to its end; the third alone too.
        EXPECT_GE(capture.Measure(first, first + 1).peak, 0.8 * ClipPeak(clip, frame) * gain);
        EXPECT_GE(capture.Measure(first + 1, first + 3).peak, 0.8 * ClipPeak(clip) * gain);
        EXPECT_GE(capture.Measure(first + 10, first + 12).peak, 0.8 * ClipPeak(clip) * gain);
        EXPECT_EQ(capture.Measure(first + 4, first + 10).peak, 0.0);
        // The copies: both whole (1323 samples of a 30 ms click each, the second on top of the
        // first's second half).
        Loudness copies = capture.Measure(first + 20, first + 24);
        EXPECT_GE(copies.peak, 0.8 * ClipPeak(clip) * gain);
        double one = capture.Measure(first + 10, first + 12).rms * std::sqrt(2.0 * frame);
        double two = copies.rms * std::sqrt(4.0 * frame);
        EXPECT_NEAR(two * two, 2 * one * one, 0.35 * one * one) << "energy of two whole clicks";
    }
    Prefs::Close();
}

}  // namespace
}  // namespace knead
