// The bowl stages on the generated gameplay scene as the perfect bot plays them, at 60 and at
// 3 frames a second: the flour box pours down into the bowl, the water's stream runs while it
// pours, the jug goes home empty and never meets the mixer, the filling's items land on the
// water (each heard once) and break at the end of the colour phase, only the mixer dissolves
// the lumps, nothing leaves the bowl, the stirred copy of the water carries no colliders, each
// stage's loop sound plays with its stage only, the camera follows the dough out of the bowl
// and the filling stays in the kneaded dough.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/Asset.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/io/PrefStore.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/assets/Mesh.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Screen.h"
#include "game/bot/Bot.h"
#include "game/controls/UI_AddingFlourJoystick.h"
#include "game/controls/UI_AddingWaterJoystick.h"
#include "game/controls/UI_MixingJoystick.h"
#include "game/controls/UI_ModelingJoystick.h"
#include "game/props/Mixer.h"
#include "game/dough/DoughController.h"
#include "game/level/LevelManager.h"
#include "game/props/DynamicFlourBoxController.h"
#include "game/props/FillingAdhesive.h"
#include "game/props/FillingController.h"
#include "game/props/LumpController.h"
#include "game/props/WaterMeshController.h"
#include "game/recipes/FillingData.h"
#include "game/services/SoundEmitter.h"
#include "game/ui/UI_MainManager.h"

namespace knead {
namespace {

// What one level of the perfect bot showed in the bowl, frame by frame.
struct BowlTrace {
    int64_t picked = 0, coloursDone = 0, mixed = 0, kneading = 0;
    size_t itemsListed = 0;        // the level's fillingControllers when the colour phase ended
    size_t itemsWholeAtEnd = 0;    // items still whole just after the colour phase ended
    float lowestPiece = 1e9f;      // the lowest filling piece below the bowl's origin, pick to mixed
    float farthestPiece = 0;       // the farthest piece from the bowl's axis, pick to mixed
    float smallestPiece = 1e9f;    // the smallest piece's share of its starting size, pick to mixed
    int lumpsDissolved = 0;
    float lumpFarthestFromMixer = 0;  // the mixer head's distance from a lump when it began to shrink
    bool cloneHasColliders = false, cloneSeen = false;
    bool jugWaterShownAtRest = false, jugRestedAfterPour = false;
    float streamSecondsWhilePouring = 0, streamSecondsAfterPouring = 0;
    float lowestBody = 1e9f, farthestBody = 0;  // dough, flour and water bones and lumps, pick to mixed
    size_t piecesShownWhileKneading = 0;
    float cameraLeavesAfterMixed = -1;
    int jugMeetsMixer = 0;
    int fillingSplashSounds = 0;  // splash sounds started, each heard on the camera  // frames in which the boxes round the jug and the mixer overlap
    // While the flour's stream is drawn out: how level the opening faces at most (the y of the
    // box's up), and how far from the bowl's axis the opening and the stream's end get.
    float pourSeconds = 0, pourFacingUpAtMost = -1, pourOpeningFarthest = 0, pourStreamEndFarthest = 0;
    // Seconds each stage's looping sound played during its stage, and after it was over.
    float flourLoop = 0, flourLoopAfter = 0, waterLoop = 0, waterLoopAfter = 0, mixerLoop = 0, mixerLoopAfter = 0;  // seconds from the end of mixing to the camera's move to the board
    float piecesFarthestFromDough = 0;
    // The forming dough's risen share each time it changed, up to the end of mixing.
    std::vector<float> riseShares;
    float secondsPartlyRisen = 0;  // with some of the dough risen, less than half
    // The forming dough's chains as the scene has them: how many bones rise when the mixer comes
    // over each one's flour bone (the first chain holding it, or the bone alone).
    std::vector<size_t> risingWith;
    // The used flour box's flaps once the water is in (the box has long been home): 100 is shut.
    float usedBoxFlapsAtMost = -1;
};

// The world box around every mesh below `root`.
struct Box {
    Vec3 min{1e9f, 1e9f, 1e9f}, max{-1e9f, -1e9f, -1e9f};
    bool Overlaps(const Box& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y && min.z < o.max.z &&
               o.min.z < max.z;
    }
};
Box BoxOf(const Transform& root);

void Walk(const Transform& t, const std::function<void(const SceneObject&)>& f) {
    f(t.GetSceneObject());
    for (Transform* c : t.Children()) Walk(*c, f);
}

// Frames a second of a run: the phone's 60 and a slow browser's 3.
Box BoxOf(const Transform& root) {
    Box b;
    Walk(root, [&](const SceneObject& o) {
        const MeshRenderer* r = o.GetComponent<MeshRenderer>();
        const SkinnedMesh* sk = o.GetComponent<SkinnedMesh>();
        std::shared_ptr<Mesh> mesh = r ? r->mesh : (sk ? sk->sharedMesh : nullptr);
        if (!mesh || !o.ActiveInHierarchy()) return;
        const Vec3 lo = mesh->BoundsMin(), hi = mesh->BoundsMax();
        for (int k = 0; k < 8; ++k) {
            const Vec3 w = o.GetTransform().TransformPoint({k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z});
            b.min = {std::min(b.min.x, w.x), std::min(b.min.y, w.y), std::min(b.min.z, w.z)};
            b.max = {std::max(b.max.x, w.x), std::max(b.max.y, w.y), std::max(b.max.z, w.z)};
        }
    });
    return b;
}

// The flour box's opening above its base and the length of its drawn-out stream (the box meshes
// of content/generator/steps/IngredientMeshes.cpp).
constexpr float kBoxOpening = 0.302f;
constexpr float kStreamLength = 0.36f;

class BowlStageSceneTest : public ::testing::TestWithParam<int> {
protected:
    // One level per frame rate, played once for all the tests.
    static const BowlTrace& TraceAt(int fps) {
        static std::map<int, BowlTrace> traces;
        auto it = traces.find(fps);
        if (it == traces.end()) it = traces.emplace(fps, Record(fps)).first;
        return it->second;
    }

    static BowlTrace Record(int fps) {
        BowlTrace t;
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("knead-bowlstage-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        const std::string previous = AssetStore::ContentRoot();
        AssetStore::Clear();
        AssetStore::SetContentRoot(KNEAD_TEST_CONTENT_DIR);
        Screen::SetSize(1080, 1920);
        Prefs::Open((dir / "prefs.json").string());
        Random::Seed(5);
        {
            World world;
            EXPECT_TRUE(world.LoadSceneNow("Loader"));
            Bot bot(Bot::Config{BotStrategy::Perfect, 1, 5});
            bot.SetOutput([](const std::string&) {});
            Play(world, bot, 1.0f / static_cast<float>(fps), t);
        }
        Prefs::Close();
        AssetStore::Clear();
        AssetStore::SetContentRoot(previous);
        std::filesystem::remove_all(dir);
        return t;
    }

    static void Play(World& world, Bot& bot, float dt, BowlTrace& t) {
        std::map<const SceneObject*, float> lumpScale;
        std::vector<Ref<SceneObject>> lumps;
        bool lumpsFound = false;
        int splashesPlaying = 0;
        const int64_t frames = static_cast<int64_t>(120 / dt);
        for (int64_t frame = 1; frame <= frames; ++frame) {
            world.RunFrame(dt);
            bot.AfterFrame(world, frame);
            LevelManager* level = LevelManager::Instance();
            if (!level) continue;
            SceneObject* bowl = world.Find("Bowl");
            if (!bowl) continue;
            const Vec3 bowlAt = bowl->GetTransform().Position();
            if (!lumpsFound) {
                lumpsFound = true;
                Walk(bowl->GetTransform(), [&](const SceneObject& o) {
                    if (o.GetComponent<LumpController>()) {
                        lumps.emplace_back(const_cast<SceneObject*>(&o));
                        lumpScale[&o] = o.GetTransform().LocalScale().x;
                    }
                });
            }
            UI_MainManager* ui = UI_MainManager::Instance();
            UI_MixingJoystick* mixing = ui ? ui->mixingJoystick.Get() : nullptr;
            SceneObject* head = mixing && mixing->mixerController ? &mixing->mixerController->GetSceneObject() : nullptr;

            if (!t.picked && level->playerResultOrder.filling) t.picked = frame;
            if (t.picked && !t.mixed) {
                for (const Ref<FillingAdhesive>& p : level->fillingParts) {
                    if (!p || !p->GetSceneObject().ActiveInHierarchy()) continue;
                    t.smallestPiece = std::min(t.smallestPiece, p->GetTransform().LossyScale().x / p->restScale.x);
                    const Vec3 at = p->GetTransform().Position() - bowlAt;
                    t.lowestPiece = std::min(t.lowestPiece, at.y);
                    t.farthestPiece = std::max(t.farthestPiece, std::sqrt(at.x * at.x + at.z * at.z));
                }
            }
            if (!t.coloursDone && level->IsMixingColorsReady()) {
                t.coloursDone = frame;
                t.itemsListed = level->fillingControllers.size();
                for (Transform* item : level->playerResultOrder.filling->FillingGO->GetTransform().Children())
                    if (item->GetSceneObject().ActiveSelf()) ++t.itemsWholeAtEnd;
            }
            for (const Ref<SceneObject>& lump : lumps) {
                SceneObject* l = lump.Get();
                if (!l || lumpScale[l] < 0) continue;
                if (l->GetTransform().LocalScale().x < lumpScale[l] - 1e-4f) {
                    lumpScale[l] = -1;
                    ++t.lumpsDissolved;
                    const float d = head ? Distance(head->GetTransform().Position(), l->GetTransform().Position()) : 1e9f;
                    t.lumpFarthestFromMixer = std::max(t.lumpFarthestFromMixer, d);
                }
            }
            if (mixing && mixing->waterClone) {
                t.cloneSeen = true;
                Walk(mixing->waterClone->GetTransform(), [&](const SceneObject& o) {
                    if (o.GetComponent<Collider>() || o.GetComponent<LumpController>()) t.cloneHasColliders = true;
                });
            }
            if (Transform* stream = world.Find("Jug") ? world.Find("Jug")->GetTransform().Find("WaterStream") : nullptr) {
                const bool shown = stream->GetSceneObject().ActiveInHierarchy();
                if (shown && !level->IsRiseWaterReady()) t.streamSecondsWhilePouring += dt;
                if (shown && level->IsRiseWaterReady()) t.streamSecondsAfterPouring += dt;
            }
            if (level->IsRiseWaterReady()) {
                Animator* jug = level->animator_dynamicJug.Get();
                SceneObject* jugWater = world.Find("Jug") ? world.Find("Jug")->GetTransform().Find("JugWater")
                                                                   ? &world.Find("Jug")->GetTransform().Find("JugWater")->GetSceneObject()
                                                                   : nullptr
                                                             : nullptr;
                if (jug && jug->CurrentStateName() == "Rest") {
                    t.jugRestedAfterPour = true;
                    if (jugWater && jugWater->ActiveInHierarchy()) t.jugWaterShownAtRest = true;
                }
            }
            if (ui) {
                auto playing = [](const std::shared_ptr<SoundEmitter>& e) {
                    return e && e->AS && e->AS->IsPlaying();
                };
                // The box tilts back below the pouring angle within a second of the end.
                if (UI_AddingFlourJoystick* f = ui->addFlourJoystick.Get(); f && playing(f->FlourEmitter)) {
                    if (!level->isRiseFlourReady) t.flourLoop += dt;
                    else if (level->IsRiseWaterReady()) t.flourLoopAfter += dt;
                }
                if (UI_AddingWaterJoystick* w = ui->addWaterJoystick.Get(); w && playing(w->WaterEmitter))
                    (level->IsRiseWaterReady() ? t.waterLoopAfter : t.waterLoop) += dt;
                if (mixing && playing(mixing->MixerEmitter)) (level->IsMixingReady() ? t.mixerLoopAfter : t.mixerLoop) += dt;
            }
            if (UI_AddingFlourJoystick* f = ui ? ui->addFlourJoystick.Get() : nullptr; f && f->GetSceneObject().ActiveSelf()) {
                DynamicFlourBoxController* box = f->GetFlourBoxController();
                SceneObject* model = box ? box->flourBoxGO.Get() : nullptr;
                const float drawn = box ? box->GetWeightBS(box->FlourFall) / 100 : 0;
                if (model && drawn > 0.5f) {
                    const Transform& m = model->GetTransform();
                    // The box's opening and the end of its drawn-out stream (model space).
                    const Vec3 opening = m.TransformPoint({0, kBoxOpening, 0}) - bowlAt;
                    const Vec3 end = m.TransformPoint({0, kBoxOpening + kStreamLength * drawn, 0}) - bowlAt;
                    const Vec3 up = (m.TransformPoint({0, 1, 0}) - m.Position()).Normalized();
                    t.pourSeconds += dt;
                    t.pourFacingUpAtMost = std::max(t.pourFacingUpAtMost, up.y);
                    t.pourOpeningFarthest = std::max(t.pourOpeningFarthest, std::sqrt(opening.x * opening.x + opening.z * opening.z));
                    t.pourStreamEndFarthest = std::max(t.pourStreamEndFarthest, std::sqrt(end.x * end.x + end.z * end.z));
                }
            }
            if (Camera* camera = Camera::Main()) {
                int now = 0;
                Walk(camera->GetTransform(), [&](const SceneObject& o) {
                    const AudioSource* a = o.GetComponent<AudioSource>();
                    if (a && a->IsPlaying() && a->clip && a->clip->name.find("filling_splash") != std::string::npos) ++now;
                });
                if (now > splashesPlaying) t.fillingSplashSounds += now - splashesPlaying;
                splashesPlaying = now;
            }
            if (SceneObject* jugObject = world.Find("Jug"); jugObject && !t.mixed)
                if (SceneObject* mixerObject = world.Find("Mixer"))
                    if (BoxOf(jugObject->GetTransform()).Overlaps(BoxOf(mixerObject->GetTransform()))) ++t.jugMeetsMixer;
            if (DoughController* ready = level->doughMixingReady.Get(); ready && !t.mixed) {
                if (t.risingWith.empty()) {
                    for (int i = 0; i < ready->BoneCount(); ++i) {
                        size_t with = 1;
                        for (const RigidbodysChain& c : ready->bonesChains) {
                            bool holds = false;
                            for (const Ref<RigidBody>& b : c.chain) holds = holds || b.Get() == ready->Bone(i);
                            if (!holds) continue;
                            with = 0;
                            for (const Ref<RigidBody>& b : c.chain) with += ready->IndexBone(b.Get()) >= 0 ? 1 : 0;
                            break;
                        }
                        t.risingWith.push_back(with);
                    }
                }
                const float share = ready->GetPercentRiseBones();
                if (share != (t.riseShares.empty() ? 0.0f : t.riseShares.back())) t.riseShares.push_back(share);
                if (share > 0 && share < 0.5f) t.secondsPartlyRisen += dt;
            }
            if (level->IsRiseWaterReady() && t.usedBoxFlapsAtMost < 0 && ui && ui->addFlourJoystick)
                if (DynamicFlourBoxController* box = ui->addFlourJoystick->GetFlourBoxController())
                    t.usedBoxFlapsAtMost = std::min(box->GetWeightBS(box->Close_1), box->GetWeightBS(box->Close_2));
            if (!t.mixed && level->IsMixingReady()) t.mixed = frame;
            if (t.mixed && t.cameraLeavesAfterMixed < 0) {
                SceneObject* rig = world.Find("CameraRig");
                Animator* camera = rig ? rig->GetComponent<Animator>() : nullptr;
                if (camera && camera->CurrentStateName() == "Modeling")
                    t.cameraLeavesAfterMixed = static_cast<float>(frame - t.mixed) * dt;
            }
            // Kneading: the modeling control is up; look at the filling once it has settled.
            if (!t.kneading && ui && ui->modelingJoystick && ui->modelingJoystick->GetSceneObject().ActiveSelf())
                t.kneading = frame;
            if (t.picked && !t.mixed) {
                auto look = [&](const Transform& b) {
                    if (b.LossyScale().x < 0.05f || !b.GetSceneObject().ActiveInHierarchy()) return;  // not seen
                    const Vec3 at = b.Position() - bowlAt;
                    t.lowestBody = std::min(t.lowestBody, at.y);
                    t.farthestBody = std::max(t.farthestBody, std::sqrt(at.x * at.x + at.z * at.z));
                };
                for (DoughController* d : {level->doughMixingStart.Get(), level->doughMixingReady.Get()})
                    for (int i = 0; d && i < d->BoneCount(); ++i)
                        if (RigidBody* b = d->Bone(i)) look(b->GetTransform());
                if (WaterMeshController* w = level->waterController.Get())
                    for (const Ref<RigidBody>& b : w->rigidbodies)
                        if (b) look(b->GetTransform());
                for (const Ref<SceneObject>& lump : lumps)
                    if (lump) look(lump->GetTransform());
            }
            // Half a second into kneading, the filling has settled on the dough.
            if (t.kneading && static_cast<float>(frame - t.kneading) * dt >= 0.5f) {
                DoughController* dough = level->doughModeling.Get();
                for (const Ref<FillingAdhesive>& p : level->fillingParts) {
                    if (!p || !p->GetSceneObject().ActiveInHierarchy()) continue;
                    Renderer* r = p->GetComponent<Renderer>();
                    if (!r || !r->IsEnabled()) continue;
                    ++t.piecesShownWhileKneading;
                    if (dough) {
                        float nearest = 1e9f;
                        for (int i = 0; i < dough->BoneCount(); ++i)
                            if (RigidBody* b = dough->Bone(i))
                                nearest = std::min(nearest, Distance(b->GetTransform().Position(), p->GetTransform().Position()));
                        t.piecesFarthestFromDough = std::max(t.piecesFarthestFromDough, nearest);
                    }
                }
                break;
            }
        }
    }

    const BowlTrace& Trace() const { return TraceAt(GetParam()); }
};

TEST_P(BowlStageSceneTest, TheColourPhaseBreaksEveryItemOfTheChosenFilling) {
    const BowlTrace& t = Trace();
    ASSERT_GT(t.coloursDone, t.picked);
    EXPECT_EQ(t.itemsListed, 3u);
    EXPECT_EQ(t.itemsWholeAtEnd, 0u);
}

TEST_P(BowlStageSceneTest, TheFillingStaysInTheBowlUntilMixed) {
    const BowlTrace& t = Trace();
    ASSERT_GT(t.mixed, t.picked);
    // Above the bowl's inside floor (2.2 cm) and within its inside rim (23.6 cm), from the
    // drop to the end of mixing.
    EXPECT_GT(t.lowestPiece, 0.022f);
    EXPECT_LT(t.farthestPiece, 0.236f);
    // And it stays in sight: no piece shrinks away with the water while the dough rises.
    EXPECT_GT(t.smallestPiece, 0.6f);
}

TEST_P(BowlStageSceneTest, TheBowlsContentsStayInTheBowl) {
    const BowlTrace& t = Trace();
    ASSERT_GT(t.mixed, t.picked);
    EXPECT_GT(t.lowestBody, 0.022f);
    EXPECT_LT(t.farthestBody, 0.236f);
}

TEST_P(BowlStageSceneTest, OnlyTheMixerDissolvesTheLumps) {
    const BowlTrace& t = Trace();
    EXPECT_GT(t.lumpsDissolved, 0);
    // The head's sphere (7.5 cm) and a lump's (1.75 cm), and a step of the mixer's motion.
    EXPECT_LT(t.lumpFarthestFromMixer, 0.12f);
}

TEST_P(BowlStageSceneTest, TheStirredWaterCopyCarriesTheLookOnly) {
    ASSERT_TRUE(Trace().cloneSeen);
    EXPECT_FALSE(Trace().cloneHasColliders);
}

TEST_P(BowlStageSceneTest, TheJugGoesHomeEmpty) {
    ASSERT_TRUE(Trace().jugRestedAfterPour);
    EXPECT_FALSE(Trace().jugWaterShownAtRest);
}

TEST_P(BowlStageSceneTest, TheStreamRunsWhileTheWaterIsPouredOnly) {
    // The water rises for 2 s of pouring; the stream runs through them (seen a frame at a time:
    // at 3 frames a second the first and last thirds of a second may fall outside).
    EXPECT_GE(Trace().streamSecondsWhilePouring, 1.5f);
    EXPECT_EQ(Trace().streamSecondsAfterPouring, 0.0f);
}

TEST_P(BowlStageSceneTest, TheCameraFollowsTheDoughOutOfTheBowl) {
    // The dough hops out half a second after mixing and lands on the board a second later; the
    // camera is on its way by then, not leaving the player before an empty bowl.
    ASSERT_GE(Trace().cameraLeavesAfterMixed, 0.0f);
    EXPECT_LE(Trace().cameraLeavesAfterMixed, 1.5f);
}

TEST_P(BowlStageSceneTest, EachStagesLoopingSoundPlaysWithItsStageOnly) {
    const BowlTrace& t = Trace();
    // Pouring flour takes 2.4 s and water 2 s of holding; the bot stirs for over a second.
    EXPECT_GE(t.flourLoop, 2.0f);
    EXPECT_GE(t.waterLoop, 1.5f);
    EXPECT_GE(t.mixerLoop, 1.0f);
    EXPECT_EQ(t.flourLoopAfter, 0.0f);
    // The pour's routine stops the sound at its next physics step (0.02 s), seen a frame late.
    EXPECT_LE(t.waterLoopAfter, 0.02f + 1.0f / static_cast<float>(GetParam()) + 1e-4f);
    EXPECT_EQ(t.mixerLoopAfter, 0.0f);
}

TEST_P(BowlStageSceneTest, TheFlourBoxPoursDownIntoTheBowl) {
    const BowlTrace& t = Trace();
    ASSERT_GT(t.pourSeconds, 1.0f);
    // Once the stream is half out the opening faces down (25 degrees or more), over the bowl,
    // and the stream ends inside the inside rim.
    EXPECT_LT(t.pourFacingUpAtMost, -0.42f);
    EXPECT_LT(t.pourOpeningFarthest, 0.2f);
    EXPECT_LT(t.pourStreamEndFarthest, 0.236f);
}

TEST_P(BowlStageSceneTest, TheUsedFlourBoxGoesHomeClosed) {
    EXPECT_FLOAT_EQ(Trace().usedBoxFlapsAtMost, 100.0f);
}

TEST_P(BowlStageSceneTest, TheJugAndTheMixerNeverMeet) {
    // Their flights in and back, the pour and the stirring: not even the boxes round them touch.
    EXPECT_EQ(Trace().jugMeetsMixer, 0);
}

TEST_P(BowlStageSceneTest, EachItemIsHeardSplashingOnceIntoTheWater) {
    EXPECT_EQ(Trace().fillingSplashSounds, 3);
}

TEST_P(BowlStageSceneTest, TheFillingStaysInTheKneadedDough) {
    const BowlTrace& t = Trace();
    ASSERT_GT(t.kneading, t.mixed);
    EXPECT_EQ(t.piecesShownWhileKneading, 9u);
    // On the dough: no farther from a bone than its reach (2 cm at the bone's size).
    EXPECT_LT(t.piecesFarthestFromDough, 0.05f);
}

TEST_P(BowlStageSceneTest, TheDoughNeverStopsBetweenHalfAndFourFifthsRisen) {
    // Half risen, the level shrinks the whole heap away within a second, and only touching the
    // heap raises more dough; at four fifths it raises the rest. So every bone either rises
    // alone, and those are fewer than half, or brings at least four fifths of the dough.
    const std::vector<size_t>& with = Trace().risingWith;
    ASSERT_EQ(with.size(), 50u);
    size_t alone = 0;
    for (size_t n : with) {
        if (n == 1) ++alone;
        else EXPECT_GE(n * 5, with.size() * 4) << n << " bones rise together";
    }
    EXPECT_LT(alone * 2, with.size());
}

TEST_P(BowlStageSceneTest, TheDoughRisesWithTheStirring) {
    const std::vector<float>& shares = Trace().riseShares;
    ASSERT_GE(shares.size(), 2u);
    EXPECT_FLOAT_EQ(shares.back(), 1.0f);
    // Stirring over the heap's front and middle raises the dough there a few bones at a time, a
    // good part of it, for a second or so before the far part brings the rest (at 3 frames a
    // second the mixer covers a third of a second's stirring between two looks).
    EXPECT_LE(shares.front(), 0.16f);
    const bool slow = GetParam() < 30;
    EXPECT_GE(Trace().secondsPartlyRisen, slow ? 1.0f / static_cast<float>(GetParam()) - 1e-4f : 0.6f);
    EXPECT_GE(shares[shares.size() - 2], slow ? 0.1f : 0.3f);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, BowlStageSceneTest, ::testing::Values(60, 3),
                         [](const ::testing::TestParamInfo<int>& i) { return std::to_string(i.param) + "fps"; });

}  // namespace
}  // namespace knead
