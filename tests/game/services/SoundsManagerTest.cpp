// The sound banks: lookup by name, spatial sound objects from the template, and the per-frame
// upkeep that removes them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/scene/World.h"
#include "game/services/SoundsManager.h"

namespace knead {
namespace {

// A lifespan is counted in frames, not seconds, so the tests mostly step frame by frame.
constexpr float kFrame = 1.0f / 60;

// The sample count is truncated: 0.01 s becomes 441 samples or one fewer.
std::shared_ptr<AudioClip> MakeClip(float seconds) {
    return std::make_shared<AudioClip>(static_cast<int>(seconds * 44100), 1, 44100);
}

// The sound object: one audio source, placed in 3D, at a pitch of its own.
std::shared_ptr<Template> EmitterTemplate(bool withSource = true) {
    // The position of 9, 9, 9 is one no test asks for, so an emitter left where the template put
    // it would be noticed. The pitch of 1.25 likewise shows whether the template's own value
    // survives.
    auto t = std::make_shared<Template>();
    t->document = Json::parse(R"({"objects": [{"id": 1, "name": "SoundEmitter",
        "position": [9, 9, 9], "components": []}]})");
    // Leaving the source out gives a template that can be instantiated but cannot play, which the
    // manager has to refuse.
    if (withSource) {
        t->document["objects"][0]["components"].push_back(Json::parse(
            R"({"type": "AudioSource", "id": 2, "fields": {"playOnEnable": false,
                "spatialBlend": 1, "pitch": 1.25}})"));
    }
    return t;
}

// The manager's functions and its Sounds list are static, so the tests call them without an object
// and they reach the scene's manager through Instance(). Creating a sound copies the template into
// the world and adds a SoundEmitter record to Sounds; each frame the manager goes through that
// list and removes what is finished. The list is not tied to one world, which is why SetUp runs a
// frame before a test makes sounds.
class SoundsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Random::Seed(3);
        world = std::make_unique<World>();
        camera = world->CreateObject("Main Camera");
        camera->GetTransform().SetPosition({1, 2, 3});
        manager = world->CreateObject("SoundsManager")->AddComponent<SoundsManager>();
        manager->soundEmitterPrefab = EmitterTemplate();
        // The second and third banks differ only in the case of their names, and the last has no
        // clips. Both are edge cases of the lookup.
        manager->SoundBanks = {
            Bank("bakingdone", {{MakeClip(1), 0.6f}}),
            Bank("FlourFall", {{MakeClip(2), 1.0f}, {MakeClip(2), 0.5f}}),
            Bank("flourfall", {{MakeClip(2), 0.2f}}),
            Bank("empty", {}),
        };
        // Without this frame here, an emitter made by a test would be cleared by the first Frames
        // call.
        world->RunFrame(kFrame);  // the manager's first frame empties the emitter list
    }

    static SoundBank Bank(const std::string& name, std::vector<SoundClip> clips) {
        SoundBank b;
        b.Name = name;
        b.Clips = std::move(clips);
        return b;
    }

    std::shared_ptr<SoundEmitter> OnCamera(float seconds, int lifespan, bool kill) {
        // The clip is passed by pointer, so it is kept in the fixture rather than in a local. A
        // later call overwrites it.
        clip = SoundClip{MakeClip(seconds), 0.8f};
        return SoundsManager::CreateSpatialSoundOnObject(&clip, lifespan, kill, camera);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->RunFrame(kFrame);
    }

    std::unique_ptr<World> world;
    SceneObject* camera = nullptr;
    SoundsManager* manager = nullptr;
    SoundClip clip;
};

TEST_F(SoundsManagerTest, BanksAreFoundByNameWithoutRegardToCase) {
    // The tests compare addresses inside these banks, so the list must not change while they do.
    const auto& banks = manager->SoundBanks;
    struct Case {
        const char* asked;
        const SoundBank* bank;  // null: no clip
    };
    const Case cases[] = {
        {"bakingdone", &banks[0]}, {"BakingDone", &banks[0]}, {"BAKINGDONE", &banks[0]},
        // Two banks of the same name: only the first is ever used.
        {"flourfall", &banks[1]},  {"FLOURFALL", &banks[1]},  {"empty", nullptr},
        {"bakingdon", nullptr},    {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // Repeated because the pick is random: a lookup that also drew from the second bank of the
        // same name would hardly stay inside the first one 20 times.
        for (int draw = 0; draw < 20; ++draw) {
            const SoundClip* got = SoundsManager::RandomClipFromBank(c.asked);
            if (!c.bank) {
                EXPECT_EQ(got, nullptr);
                continue;
            }
            ASSERT_NE(got, nullptr);
            // The result must point into the bank's own list, not at a copy.
            EXPECT_GE(got, c.bank->Clips.data());
            EXPECT_LT(got, c.bank->Clips.data() + c.bank->Clips.size());
        }
    }
    EXPECT_EQ(SoundsManager::RandomClipFromList({}), nullptr);
}

TEST_F(SoundsManagerTest, RandomPicksReachEveryClipOfTheBank) {
    const SoundBank& bank = manager->SoundBanks[1];
    int seen[2] = {0, 0};
    for (int draw = 0; draw < 200; ++draw) {
        const SoundClip* got = SoundsManager::RandomClipFromList(bank.Clips);
        // The result points into the same list, so subtracting its start gives the index of the
        // clip.
        ++seen[got - bank.Clips.data()];
    }
    // An even pick gives about 100 each with a spread of about 7, so 60 leaves wide room, and the
    // seed makes the draws repeat.
    EXPECT_GT(seen[0], 60);
    EXPECT_GT(seen[1], 60);
}

TEST_F(SoundsManagerTest, SoundOnObjectFollowsTheObjectAndPlays) {
    const SoundClip* picked = SoundsManager::RandomClipFromBank("bakingdone");
    auto e = SoundsManager::CreateSpatialSoundOnObject(picked, -1, true, camera);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->GO);
    ASSERT_TRUE(e->AS);
    EXPECT_EQ(e->AC, picked->Clip);
    EXPECT_EQ(e->lifespan, -1);
    EXPECT_TRUE(e->KillOnSoundEnd);
    EXPECT_EQ(e->AS->clip, picked->Clip);
    EXPECT_FLOAT_EQ(e->AS->volume, 0.6f);
    EXPECT_FLOAT_EQ(e->AS->pitch, 1.25f) << "the template's pitch is kept";
    EXPECT_TRUE(e->AS->IsPlaying());
    EXPECT_EQ(e->GO->GetTransform().Parent(), &camera->GetTransform());
    // The emitter sits exactly on its parent at 1, 2, 3, not at the template's 9, 9, 9.
    Vec3 p = e->GO->GetTransform().Position();
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_FLOAT_EQ(p.z, 3);
    ASSERT_EQ(SoundsManager::Sounds.size(), 1u);
    // The list and the caller share one record, so changes made through e are seen by the manager.
    EXPECT_EQ(SoundsManager::Sounds[0], e);

    camera->GetTransform().SetPosition({-4, 0, 0});
    EXPECT_FLOAT_EQ(e->GO->GetTransform().Position().x, -4);
}

TEST_F(SoundsManagerTest, SoundAtAPointIsARootAtARandomPitch) {
    struct Case {
        Vec2 pitch;
    };
    // Equal bounds are allowed and fix the pitch at exactly 1.0, replacing the template's 1.25.
    for (Case c : {Case{{0.8f, 1.2f}}, Case{{1.0f, 1.0f}}, Case{{0.5f, 0.6f}}}) {
        SCOPED_TRACE(std::to_string(c.pitch.x) + ".." + std::to_string(c.pitch.y));
        for (int i = 0; i < 10; ++i) {
            auto e = SoundsManager::CreateSpatialSoundOnPos(&manager->SoundBanks[0].Clips[0], -1,
                                                            true, {5, 6, 7}, c.pitch);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->GO->GetTransform().Parent(), nullptr);
            EXPECT_FLOAT_EQ(e->GO->GetTransform().Position().y, 6);
            EXPECT_GE(e->AS->pitch, c.pitch.x);
            EXPECT_LE(e->AS->pitch, c.pitch.y);
            EXPECT_TRUE(e->AS->IsPlaying());
        }
    }
}

TEST_F(SoundsManagerTest, MissingPiecesGiveNoEmitterAndLeaveNothingBehind) {
    const SoundClip* c = &manager->SoundBanks[0].Clips[0];
    // Taken before the failed calls, so an object left behind by one of them shows as a
    // difference.
    const size_t objects = world->Objects().size();
    EXPECT_EQ(SoundsManager::CreateSpatialSoundOnObject(nullptr, -1, true, camera), nullptr);
    EXPECT_EQ(SoundsManager::CreateSpatialSoundOnObject(c, -1, true, nullptr), nullptr);
    EXPECT_EQ(SoundsManager::CreateSpatialSoundOnPos(nullptr, -1, true, {}, {1, 1}), nullptr);
    // A bank that is missing or empty: the usual call chain gives nothing.
    EXPECT_EQ(SoundsManager::CreateSpatialSoundOnObject(
                  SoundsManager::RandomClipFromBank("empty"), -1, true, camera),
              nullptr);
    // Here the clip and parent are good; what fails is the template, which has no AudioSource.
    manager->soundEmitterPrefab = EmitterTemplate(false);
    EXPECT_EQ(SoundsManager::CreateSpatialSoundOnObject(c, -1, true, camera), nullptr);
    manager->soundEmitterPrefab.reset();
    EXPECT_EQ(SoundsManager::SoundEmitterPrefab(), nullptr);
    EXPECT_EQ(SoundsManager::CreateSpatialSoundOnPos(c, -1, true, {}, {1, 1}), nullptr);
    // Destroyed objects leave at the end of a frame, so the count is compared after one has run.
    Frames(1);
    EXPECT_EQ(world->Objects().size(), objects);
    EXPECT_TRUE(SoundsManager::Sounds.empty());
}

TEST_F(SoundsManagerTest, WithoutAManagerNothingPlays) {
    // The fixture's world has the manager, so it has to go before the bare one is made.
    world.reset();
    World bare;
    SceneObject* cam = bare.CreateObject("Main Camera");
    EXPECT_EQ(SoundsManager::Instance(), nullptr);
    EXPECT_EQ(SoundsManager::RandomClipFromBank("bakingdone"), nullptr);
    SoundClip loose{MakeClip(1), 1};
    // Clip and parent are both valid, which leaves the missing manager as the reason for the null.
    EXPECT_EQ(SoundsManager::CreateSpatialSoundOnObject(&loose, -1, true, cam), nullptr);
    EXPECT_EQ(bare.Objects().size(), 1u);
}

TEST_F(SoundsManagerTest, OneShotGoesTheFrameAfterItsClipEnds) {
    auto e = OnCamera(0.1f, -1, true);
    ASSERT_NE(e, nullptr);
    int frames = 0;
    // The limit of 60 keeps a sound that never ends from hanging the test.
    while (e->AS->IsPlaying() && frames < 60) {
        Frames(1);
        ++frames;
        ASSERT_TRUE(e->GO) << "gone before its clip ended";
    }
    EXPECT_EQ(frames, 5) << "0.1 s at the template's pitch 1.25 is 0.08 s: five frames";
    // The clip has ended but the manager has not yet seen it, so the record is still listed.
    EXPECT_EQ(SoundsManager::Sounds.size(), 1u);
    Frames(1);
    // The record outlives its object because the test still holds it; its references to the object
    // and the source read as empty.
    EXPECT_FALSE(e->GO);
    EXPECT_FALSE(e->AS);
    EXPECT_TRUE(SoundsManager::Sounds.empty());
}

TEST_F(SoundsManagerTest, LifespanEndsTheSoundOnItsLastFrameWhateverItsSound) {
    struct Case {
        const char* name;
        float seconds;
        bool kill;
        bool loop;
    };
    const Case cases[] = {
        {"long clip, kept", 5, false, false},
        {"looping", 0.5f, false, true},
        // The clip ends after one frame; the lifespan still decides.
        {"short one-shot", 0.01f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A lifespan of 3 counts down to 1 over two frames, and the third frame takes it to 0 and
        // removes the object at once.
        auto e = OnCamera(c.seconds, 3, c.kill);
        ASSERT_NE(e, nullptr);
        e->AS->loop = c.loop;
        Frames(2);
        // In the last case 0.01 s at pitch 1.25 is 0.008 s, less than a frame. If the end of the
        // clip counted despite the lifespan, the object would be gone by now.
        EXPECT_TRUE(e->GO);
        EXPECT_EQ(e->lifespan, 1);
        Frames(1);
        EXPECT_FALSE(e->GO);
        EXPECT_EQ(e->lifespan, 0);
        EXPECT_TRUE(SoundsManager::Sounds.empty());
    }
}

TEST_F(SoundsManagerTest, StoppedLoopStaysAndPlaysAgain) {
    auto e = OnCamera(0.2f, -1, false);
    ASSERT_NE(e, nullptr);
    e->AS->loop = true;
    // One pass takes 0.2 / 1.25 = 0.16 s, and 30 frames are 0.5 s, so the clip wraps three times.
    Frames(30);  // past several ends of the clip
    EXPECT_TRUE(e->AS->IsPlaying());
    e->AS->Stop();
    Frames(10);
    // No lifespan and no kill on sound end: silence alone does not remove the emitter, and its
    // owner can start it again.
    ASSERT_TRUE(e->GO);
    EXPECT_EQ(SoundsManager::Sounds.size(), 1u);
    e->AS->Play();
    Frames(1);
    EXPECT_TRUE(e->AS->IsPlaying());
}

TEST_F(SoundsManagerTest, EmitterLeavesWhenItsParentIsDestroyed) {
    auto kept = OnCamera(5, -1, false);
    SceneObject* other = world->CreateObject("Other");
    auto elsewhere = SoundsManager::CreateSpatialSoundOnObject(&clip, -1, false, other);
    ASSERT_EQ(SoundsManager::Sounds.size(), 2u);
    world->Destroy(camera);
    Frames(1);  // the camera and its sound object go at the end of this frame
    EXPECT_FALSE(kept->GO);
    // The object is gone but its record stays until the manager's next pass through the list.
    EXPECT_EQ(SoundsManager::Sounds.size(), 2u);
    Frames(1);
    ASSERT_EQ(SoundsManager::Sounds.size(), 1u);
    // Removing the dead record leaves the emitter on the other object in place.
    EXPECT_EQ(SoundsManager::Sounds[0], elsewhere);
}

TEST_F(SoundsManagerTest, ANewSceneStartsWithNoEmitters) {
    // The returned record is dropped on purpose; the list keeps its own share of it.
    OnCamera(5, -1, false);
    ASSERT_EQ(SoundsManager::Sounds.size(), 1u);
    world.reset();
    World next;
    // Instance() must not hold on to the manager that went with the old world.
    next.CreateObject("SoundsManager")->AddComponent<SoundsManager>();
    EXPECT_NE(SoundsManager::Instance(), nullptr) << "found again in the new scene";
    next.RunFrame(kFrame);
    EXPECT_TRUE(SoundsManager::Sounds.empty());
}

TEST_F(SoundsManagerTest, SceneFilesSetTheBanks) {
    const Json doc = Json::parse(R"({"objects": [{"id": 1, "name": "Sounds", "components": [
      {"type": "SoundsManager", "fields": {"Mixers": ["Master"], "SoundBanks": [
        {"Name": "mixer", "Clips": [{"Clip": null, "ClipVolume": 0.25}, {"Clip": null}]}]}}]}]})");
    // This scene has its own manager beside the fixture's, so the test finds it through scene and
    // not through Instance().
    World scene;
    ASSERT_TRUE(scene.LoadSceneFromJson(doc, "Sounds"));
    auto* m = scene.FindComponent<SoundsManager>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Mixers, std::vector<std::string>{"Master"});
    ASSERT_EQ(m->SoundBanks.size(), 1u);
    EXPECT_EQ(m->SoundBanks[0].Name, "mixer");
    // An entry with a null clip is kept, not skipped.
    ASSERT_EQ(m->SoundBanks[0].Clips.size(), 2u);
    EXPECT_FLOAT_EQ(m->SoundBanks[0].Clips[0].ClipVolume, 0.25f);
    // The second entry gives no ClipVolume and gets full volume.
    EXPECT_FLOAT_EQ(m->SoundBanks[0].Clips[1].ClipVolume, 1.0f);
}

}  // namespace
}  // namespace knead
