// The audio manager: the sound switch, the clone pool, the music playlist and the fade-out, on
// small scenes built in code.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Random.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/io/PrefStore.h"
#include "game/core/GameManager.h"
#include "game/services/AudioManager.h"

namespace knead {
namespace {

constexpr float kFrame = 1.0f / 60;

// The length becomes a whole number of mono samples at 44100 a second, so 0.5 s gives 22050. The
// name is a label; the tests compare clips by pointer.
std::shared_ptr<AudioClip> MakeClip(float seconds, const std::string& name) {
    auto clip = std::make_shared<AudioClip>(static_cast<int>(seconds * 44100), 1, 44100);
    clip->name = name;
    return clip;
}

// Each test runs on a real world with a real manager and moves time by hand, so nothing waits on
// the clock. SetUp opens the preferences and makes an empty world, Build fills it, and Frames or
// Seconds let the manager's routine and the audio advance. The world owns the objects behind the
// raw pointers below, so those pointers die with it. A test that needs several scenes calls
// NewWorld and then Build for each.
class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time in separate
        // processes out of each other's preferences.
        dir = std::filesystem::temp_directory_path() /
              ("knead-audio-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that broke off may have left a directory under the same name. Removing a path that
        // does not exist is not an error.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Prefs::Open((dir / "prefs.json").string());
        // A fixed seed makes the random picks of tracks and sounds the same on each run.
        Random::Seed(7);
        world = std::make_unique<World>();
    }
    void TearDown() override {
        // The reverse of SetUp: the components go while the preferences are still open, and the
        // directory goes after the store is closed.
        world.reset();
        Prefs::Close();
        std::filesystem::remove_all(dir);
    }

    // The game manager, and the manager with its pool carrier, UI source and music source.
    void Build(bool withGameManager = true) {
        // With false, gm keeps its value. It is null in a fresh fixture and after NewWorld, and
        // the tests without a game manager rely on that.
        if (withGameManager) {
            gm = world->CreateObject("GameManager")->AddComponent<GameManager>();
        }
        SceneObject* root = world->CreateObject("Audio");
        manager = root->AddComponent<AudioManager>();
        manager->AudioPoolGO = world->CreateObject("AudioPool", &root->GetTransform());
        // Both start at full volume without a clip, so a clip or another volume found on them
        // later was put there by the manager.
        ui = AddSource("UI", nullptr, 1.0f);
        background = AddSource("Background", nullptr, 1.0f);
        manager->ui_audioSource = ui;
        manager->audioSourceBackground = background;
    }

    // A designer-set holder of a clip and a volume; it never plays by itself.
    AudioSource* AddSource(const std::string& name, std::shared_ptr<AudioClip> clip, float volume) {
        AudioSource* s = world->CreateObject(name)->AddComponent<AudioSource>();
        // Without this a holder could start by itself and upset the counts taken with Playing().
        s->playOnEnable = false;
        s->clip = std::move(clip);
        s->volume = volume;
        return s;
    }

    // The previous world goes first, so the new one is the current world.
    void NewWorld() {
        // Assigning a new world directly would build it while the old one still exists. gm is
        // cleared because tests check it for null; manager, ui and background point into the
        // destroyed world until Build sets them again.
        world.reset();
        gm = nullptr;
        world = std::make_unique<World>();
    }

    // Simulated time only: n frames move the world by n / 60 s however long they take to run.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->RunFrame(kFrame);
    }
    // Frames covering at least this much time.
    void Seconds(float s) { Frames(static_cast<int>(s / kFrame) + 1); }

    // Counts the components on the carrier object, apart from the manager's own audioPool list.
    // Comparing both with the same number shows that the list and the object agree.
    int PoolComponents() const {
        return static_cast<int>(
            manager->AudioPoolGO->GetComponents<AudioSource>().size());
    }
    // Counts across the whole world, so a holder or clone that plays by mistake shows up too.
    int Playing() { return world->System<AudioSystem>().PlayingCount(); }
    // Writes the flag and nothing more. The manager reacts when UpdateSoundSettings is called or
    // when its routine next looks. Needs a world built with a game manager.
    void SetSound(bool on) { gm->playerData.soundON = on; }

    std::filesystem::path dir;
    std::unique_ptr<World> world;
    GameManager* gm = nullptr;
    AudioManager* manager = nullptr;
    AudioSource* ui = nullptr;
    AudioSource* background = nullptr;
};

TEST_F(AudioManagerTest, WithoutSoundNothingPlaysAndThePoolStaysEmpty) {
    struct Case {
        const char* name;
        // One signature serves all the calls: each lambda uses either the single source or the
        // list and ignores the other.
        std::function<void(AudioManager&, AudioSource*, std::vector<Ref<AudioSource>>&)> call;
    };
    const Case calls[] = {
        {"PlaySoundUI", [](AudioManager& m, AudioSource* s, auto&) { m.PlaySoundUI(s); }},
        {"PlayAudio", [](AudioManager& m, AudioSource* s, auto&) { m.PlayAudio(s); }},
        {"PlayRandomAudio", [](AudioManager& m, AudioSource*, auto& l) { m.PlayRandomAudio(l); }},
        {"PlayAudioClone", [](AudioManager& m, AudioSource* s, auto&) { m.PlayAudioClone(s); }},
        {"PlayAudioCloneRandom",
         [](AudioManager& m, AudioSource*, auto& l) { m.PlayAudioCloneRandom(l); }},
        {"PlayBackgroundMusic", [](AudioManager& m, AudioSource*, auto&) {
             m.PlayBackgroundMusic();
         }}};
    // Sound off in the save record, and no game manager at all.
    for (bool withGameManager : {true, false}) {
        for (const Case& c : calls) {
            SCOPED_TRACE(std::string(c.name) + (withGameManager ? ", sound off" : ", no manager"));
            // A new scene for each call, so a sound or pool entry left by one call cannot be
            // blamed on the next.
            NewWorld();
            Build(withGameManager);
            if (gm) SetSound(false);
            AudioSource* holder = AddSource("Click", MakeClip(0.5f, "click"), 0.8f);
            manager->backgroundMusic = {AddSource("Track", MakeClip(2, "music"), 1)};
            std::vector<Ref<AudioSource>> list = {holder};
            // The manager's first frame decides whether the routine starts, so the switch has to
            // be set before it.
            Frames(1);
            c.call(*manager, holder, list);
            // Two more frames give a late start the chance to show.
            Frames(2);
            EXPECT_EQ(Playing(), 0);
            EXPECT_EQ(PoolComponents(), 0);
            EXPECT_TRUE(manager->audioPool.empty());
            // -1 means no track has been chosen yet: the call gave up before picking one, not
            // merely before playing it.
            EXPECT_EQ(manager->indexCurrentBackMusic, -1);
            EXPECT_FALSE(manager->playbackCoroutine.IsRunning());
        }
    }
}

TEST_F(AudioManagerTest, UiSoundTakesClipAndVolumeAndCutsOffThePrevious) {
    Build();
    AudioSource* click = AddSource("Click", MakeClip(1, "click"), 0.4f);
    AudioSource* final = AddSource("Final", MakeClip(1, "result"), 0.9f);
    manager->ui_sounds.ButtonClick = click;
    manager->ui_sounds.Final = final;
    Frames(1);

    manager->PlaySoundUI(manager->UI_Sounds().ButtonClick);
    // 12 frames are 0.2 s, so the check for more than 0.15 s leaves a margin, and 0.8 s of the
    // clip is still to come when the next sound cuts in.
    Frames(12);
    EXPECT_TRUE(ui->IsPlaying());
    EXPECT_EQ(ui->clip, click->clip);
    EXPECT_FLOAT_EQ(ui->volume, 0.4f);
    EXPECT_GT(ui->PlaybackTime(), 0.15f);

    manager->PlaySoundUI(manager->UI_Sounds().Final);
    Frames(1);
    EXPECT_EQ(ui->clip, final->clip);
    EXPECT_FLOAT_EQ(ui->volume, 0.9f);
    // One frame is about 0.017 s. Had the position carried over from the first sound, it would be
    // near 0.217 s.
    EXPECT_LT(ui->PlaybackTime(), 0.02f) << "the new sound starts from its beginning";
    EXPECT_EQ(Playing(), 1) << "one UI source, never two UI sounds";
    // The holders themselves never play.
    EXPECT_FALSE(click->IsPlaying());
    EXPECT_FALSE(final->IsPlaying());
}

TEST_F(AudioManagerTest, OverlappingClonesGrowThePoolWhichIsThenReused) {
    Build();
    AudioSource* holder = AddSource("Splash", MakeClip(0.2f, "splash"), 0.7f);
    Frames(1);  // the first frame starts the music routine

    // All three start in the same frame, so no earlier clone is free and each call has to add a
    // source.
    for (int i = 0; i < 3; ++i) manager->PlayAudioClone(holder);
    ASSERT_EQ(manager->audioPool.size(), 3u);
    EXPECT_EQ(PoolComponents(), 3);
    for (const Ref<AudioSource>& s : manager->audioPool) {
        EXPECT_TRUE(s->IsEnabled());
        EXPECT_TRUE(s->IsPlaying());
        EXPECT_FALSE(s->playOnEnable);
        EXPECT_EQ(s->clip, holder->clip);
        EXPECT_FLOAT_EQ(s->volume, 0.7f);
    }
    EXPECT_FALSE(holder->IsPlaying());

    // Within half a second after they end, the routine hands them back.
    Seconds(0.2f);
    for (const Ref<AudioSource>& s : manager->audioPool) EXPECT_FALSE(s->IsPlaying());
    Seconds(0.5f);
    // Ending and being handed back are two states: a clone that has finished stays enabled until
    // the routine's next look, and a disabled one is free for reuse.
    for (const Ref<AudioSource>& s : manager->audioPool) EXPECT_FALSE(s->IsEnabled());

    // The free source nearest the front is taken. Entry 0 plays again while entry 1 stays
    // disabled, so one call wakes one source.
    Ref<AudioSource> first = manager->audioPool[0];
    manager->PlayAudioClone(holder);
    EXPECT_EQ(manager->audioPool.size(), 3u);
    EXPECT_EQ(PoolComponents(), 3);
    EXPECT_TRUE(first->IsEnabled());
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_FALSE(manager->audioPool[1]->IsEnabled());
}

TEST_F(AudioManagerTest, ClonesPlayAtTheTimeScaleAsPitchAndPauseTogether) {
    Build();
    AudioSource* holder = AddSource("Knead", MakeClip(0.25f, "kneading"), 1);
    Frames(1);
    // Set before the call, because the clone takes its pitch from the time scale when it starts.
    Time::SetTimeScale(0.5f);
    manager->PlayAudioClone(holder);
    AudioSource* clone = manager->audioPool.at(0).Get();
    EXPECT_FLOAT_EQ(clone->pitch, 0.5f);
    // Half speed: an octave lower, and twice as long.
    Seconds(0.4f);
    EXPECT_TRUE(clone->IsPlaying());

    manager->Pause();
    EXPECT_TRUE(clone->IsPaused());
    manager->Continue();
    EXPECT_TRUE(clone->IsPlaying());
    // The 0.25 s clip lasts 0.5 s at pitch 0.5. It still plays after 0.4 s and has ended by about
    // 0.98 s. If scaled time slowed the audio a second time, it would last 1.0 s and still be
    // playing here. No frame runs between Pause and Continue, so the pause costs no time.
    Seconds(0.55f);
    EXPECT_FALSE(clone->IsPlaying());

    // PlayAudio plays the source itself, at the time scale too, and does not restart it.
    Time::SetTimeScale(1.0f);
    manager->PlayAudio(holder);
    EXPECT_FLOAT_EQ(holder->pitch, 1.0f);
    Frames(6);
    float position = holder->PlaybackTime();
    EXPECT_GT(position, 0.05f);
    manager->PlayAudio(holder);
    // No frame has run since the position was read. A restart would have put it back to 0.
    EXPECT_FLOAT_EQ(holder->PlaybackTime(), position);
}

TEST_F(AudioManagerTest, MusicNeverRepeatsATrackWhenThereIsAChoice) {
    struct Case {
        int tracks;
    };
    // One track has to repeat, two must alternate, and three leave a real choice.
    for (Case c : {Case{1}, Case{2}, Case{3}}) {
        SCOPED_TRACE(std::to_string(c.tracks) + " tracks");
        NewWorld();
        Build();
        std::vector<AudioSource*> tracks;
        for (int i = 0; i < c.tracks; ++i) {
            // Volumes of 0.3, 0.4 and 0.5 tell the tracks apart, so a clip from one track paired
            // with the volume of another would fail.
            tracks.push_back(
                AddSource("Track" + std::to_string(i), MakeClip(5, "music"), 0.3f + 0.1f * i));
            manager->backgroundMusic.push_back(tracks.back());
        }
        Frames(1);
        // No index equals -1, so the first pick is free.
        int previous = -1;
        // No frames run between the calls, so each one replaces a track that is still playing.
        for (int call = 0; call < 12; ++call) {
            manager->PlayBackgroundMusic();
            int index = manager->indexCurrentBackMusic;
            ASSERT_GE(index, 0);
            ASSERT_LT(index, c.tracks);
            if (c.tracks == 1) {
                EXPECT_EQ(index, 0);
            } else {
                EXPECT_NE(index, previous);
                if (c.tracks == 2 && previous >= 0) {
                    // With two tracks the pick is fully determined: after 0 comes 1, and after 1
                    // comes 0.
                    EXPECT_EQ(index, 1 - previous);
                }
            }
            EXPECT_EQ(background->clip, tracks[static_cast<size_t>(index)]->clip);
            EXPECT_FLOAT_EQ(background->volume, tracks[static_cast<size_t>(index)]->volume);
            EXPECT_TRUE(background->IsPlaying());
            previous = index;
        }
    }
}

TEST_F(AudioManagerTest, TheRoutineStartsTheNextTrackWhenOneEnds) {
    Build();
    manager->backgroundMusic = {AddSource("A", MakeClip(1, "music_a"), 1),
                                AddSource("B", MakeClip(1, "music_b"), 1)};
    Frames(1);
    // Before any track was started the routine leaves the background source alone.
    Seconds(0.6f);
    EXPECT_FALSE(background->IsPlaying());

    // The 0.6 s wait above also sets the timing. The routine looks about every 0.5 s, so a 1 s
    // track started now ends near 1.6 s, shortly after one look and well before the next at about
    // 2.0 s. The silence in between can therefore be seen.
    manager->PlayBackgroundMusic();
    int first = manager->indexCurrentBackMusic;
    // The track ends; the routine looks every half second.
    Seconds(1.0f);
    EXPECT_FALSE(background->IsPlaying());
    Seconds(0.5f);
    EXPECT_TRUE(background->IsPlaying());
    EXPECT_EQ(manager->indexCurrentBackMusic, 1 - first);
}

TEST_F(AudioManagerTest, WithoutTheGameSoundRecordThereIsNoMusic) {
    Build();
    manager->backgroundMusic = {AddSource("A", MakeClip(1, "music_a"), 1)};
    // The playlist has a track and the sound is on, so the missing record alone keeps the music
    // from starting.
    manager->game_sounds.reset();
    EXPECT_EQ(manager->Game_Sounds(), nullptr);
    Frames(1);
    manager->PlayBackgroundMusic();
    EXPECT_EQ(manager->indexCurrentBackMusic, -1);
    EXPECT_FALSE(background->IsPlaying());
}

TEST_F(AudioManagerTest, SwitchingSoundOffSilencesAtOnceAndOnStartsOneRoutine) {
    Build();
    AudioSource* holder = AddSource("Tick", MakeClip(2, "unlock_tick"), 1);
    manager->backgroundMusic = {AddSource("A", MakeClip(3, "music_a"), 1)};
    Frames(1);
    ASSERT_TRUE(manager->playbackCoroutine.IsRunning());
    // Counts the routines of the whole world; the manager's is the only one, so a duplicate would
    // show as 2.
    EXPECT_EQ(world->Routines().RunningCount(), 1u);
    manager->PlayBackgroundMusic();
    manager->PlaySoundUI(holder);
    manager->PlayAudioClone(holder);
    Frames(2);
    // The background music, the UI sound and one clone. Their clips last 2 s or more, so none ends
    // by itself before the switch.
    ASSERT_EQ(Playing(), 3);

    SetSound(false);
    // The two fixed sources are disabled inside this call; the checks below run before another
    // frame does.
    manager->UpdateSoundSettings();
    EXPECT_FALSE(background->IsEnabled());
    EXPECT_FALSE(background->IsPlaying());
    EXPECT_FALSE(ui->IsEnabled());
    EXPECT_FALSE(ui->IsPlaying());
    // The clone goes when the routine notices the switch, within half a second.
    Seconds(0.5f);
    EXPECT_EQ(Playing(), 0);
    // The entry stays in the pool, disabled, rather than being removed.
    EXPECT_FALSE(manager->audioPool.at(0)->IsEnabled());
    EXPECT_FALSE(manager->playbackCoroutine.IsRunning());
    EXPECT_EQ(world->Routines().RunningCount(), 0u);

    SetSound(true);
    manager->UpdateSoundSettings();
    // The second call finds a routine running and must not start another.
    manager->UpdateSoundSettings();
    EXPECT_TRUE(background->IsEnabled());
    EXPECT_TRUE(ui->IsEnabled());
    EXPECT_TRUE(manager->playbackCoroutine.IsRunning());
    EXPECT_EQ(world->Routines().RunningCount(), 1u);
    // The routine continues the playlist on the enabled source.
    Seconds(0.5f);
    // A track index is already set from before the switch, so the routine takes the idle source
    // for an ended track and starts the next. With no track ever chosen it would leave the source
    // alone.
    EXPECT_TRUE(background->IsPlaying());

    // Off and on again before the routine has looked: the running routine is kept.
    SetSound(false);
    manager->UpdateSoundSettings();
    SetSound(true);
    manager->UpdateSoundSettings();
    // Long enough for the routine to look at least once, so it has seen the switch back on and
    // carried on.
    Seconds(1.0f);
    EXPECT_EQ(world->Routines().RunningCount(), 1u);
    EXPECT_TRUE(manager->playbackCoroutine.IsRunning());
}

TEST_F(AudioManagerTest, FirstFrameStartsTheRoutineOnlyWithSoundOn) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "sound on" : "sound off");
        NewWorld();
        Build();
        SetSound(on);
        Frames(1);
        EXPECT_EQ(manager->playbackCoroutine.IsRunning(), on);
    }
    // Without a game manager the switch does nothing.
    NewWorld();
    Build(false);
    Frames(1);
    // With no game manager there is no switch to read, so the call returns without disabling the
    // sources or starting a routine.
    manager->UpdateSoundSettings();
    EXPECT_FALSE(manager->playbackCoroutine.IsRunning());
    EXPECT_TRUE(ui->IsEnabled());
    EXPECT_TRUE(background->IsEnabled());
}

TEST_F(AudioManagerTest, FadeOutTakesWholeFramesAtTheFixedStep) {
    Build();
    manager->backgroundMusic = {AddSource("A", MakeClip(10, "music_a"), 1)};
    Frames(1);
    manager->PlayBackgroundMusic();
    // The fade steps by the fixed delta on each drawn frame, although these frames are 1/60 s
    // long. The frame counts below hold for this value alone.
    ASSERT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f);

    // 0.3 × 0.02 a frame from 1.0: 167 steps, the first at once; the frame after, it stops.
    manager->StopBackground();
    Frames(166);
    EXPECT_TRUE(background->IsEnabled());
    EXPECT_TRUE(background->IsPlaying());
    // After 166 steps of 0.006 the volume is 0.004, still above zero, so one more step follows and
    // leaves about -0.002. The volume is not clamped, and it can end below zero by less than one
    // step.
    EXPECT_LE(background->volume, 0.0f);
    EXPECT_GT(background->volume, -0.006f);
    Frames(1);
    EXPECT_FALSE(background->IsEnabled());
    EXPECT_FALSE(background->IsPlaying());

    // The next track restores the volume from its own source, but the disabled source stays
    // silent until the sound settings enable it again.
    manager->PlayBackgroundMusic();
    EXPECT_FLOAT_EQ(background->volume, 1.0f);
    EXPECT_FALSE(background->IsPlaying());
    // This enables the source but starts no track; the routine does that at its next look, hence
    // the half-second wait.
    manager->UpdateSoundSettings();
    Seconds(0.5f);
    EXPECT_TRUE(background->IsPlaying());
}

TEST_F(AudioManagerTest, SceneFilesSetTheDesignerFields) {
    // References are plain ids and may point at objects further down. The field's type decides
    // what an id means: 3 gives AudioPoolGO the object itself, while 4 gives ui_audioSource the
    // AudioSource on object 4, which has no id of its own.
    const Json doc = Json::parse(R"({"objects": [
      {"id": 1, "name": "Audio", "components": [{"type": "AudioManager", "id": 2, "fields": {
        "AudioPoolGO": 3, "ui_audioSource": 4, "audioSourceBackground": 5,
        "backgroundMusic": [6, 7],
        "ui_sounds": {"ButtonClick": 6, "Final": 7},
        "game_sounds": {"FlourFall": 6, "BreadSlicing": 7}}}]},
      {"id": 3, "name": "Pool", "parent": 1},
      {"id": 4, "name": "UI", "parent": 1, "components": [{"type": "AudioSource"}]},
      {"id": 5, "name": "Music", "parent": 1, "components": [{"type": "AudioSource"}]},
      {"id": 6, "name": "One", "components": [{"type": "AudioSource"}]},
      {"id": 7, "name": "Two", "components": [{"type": "AudioSource"}]}]})");
    ASSERT_TRUE(world->LoadSceneFromJson(doc, "Audio"));
    auto* m = world->FindComponent<AudioManager>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->AudioPoolGO.Get(), world->Find("Pool"));
    EXPECT_EQ(m->ui_audioSource.Get(), world->Find("UI")->GetComponent<AudioSource>());
    EXPECT_EQ(m->audioSourceBackground.Get(), world->Find("Music")->GetComponent<AudioSource>());
    AudioSource* one = world->Find("One")->GetComponent<AudioSource>();
    AudioSource* two = world->Find("Two")->GetComponent<AudioSource>();
    ASSERT_EQ(m->backgroundMusic.size(), 2u);
    EXPECT_EQ(m->backgroundMusic[1].Get(), two);
    EXPECT_EQ(m->UI_Sounds().ButtonClick.Get(), one);
    EXPECT_EQ(m->UI_Sounds().Final.Get(), two);
    ASSERT_NE(m->Game_Sounds(), nullptr);
    EXPECT_EQ(m->Game_Sounds()->FlourFall.Get(), one);
    EXPECT_EQ(m->Game_Sounds()->BreadSlicing.Get(), two);
    // Loading a playlist does not choose a track.
    EXPECT_EQ(m->indexCurrentBackMusic, -1);

    // Left out on purpose, the record is missing.
    const Json without = Json::parse(R"({"objects": [{"id": 1, "name": "Audio",
      "components": [{"type": "AudioManager", "fields": {"game_sounds": null}}]}]})");
    // The fixture's world is still alive, so loading and lookup both go through this object
    // directly. The component names no sources or pool, and the scene still loads.
    World other;
    ASSERT_TRUE(other.LoadSceneFromJson(without, "Audio"));
    EXPECT_EQ(other.FindComponent<AudioManager>()->Game_Sounds(), nullptr);
}

}  // namespace
}  // namespace knead
