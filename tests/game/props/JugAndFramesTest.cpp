// The jug's pour clip held at both ends, and the water's normal-map flip-book.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Texture.h"
#include "engine/render/MeshRenderer.h"
#include "game/dough/BodyFixture.h"
#include "game/props/DynamicJugController.h"
#include "game/props/MaterialAnimator.h"

namespace knead::test {
namespace {

// Plays the jug's real clip events and steps the flip-book frame by frame. The jug fixture writes
// a clip and a controller into a temporary content root, loads them through AssetStore and drives
// the pour by setting SpeedMultiplier; the clip's events then call the jug's handlers, which set
// the speed to 0 at the end being reached. The content root is shared state, so TearDown puts the
// earlier one back. The flip-book tests choose the length of each frame themselves to land just
// before or after a texture change.
class JugTest : public BodyFixture {
protected:
    void SetUp() override {
        BodyFixture::SetUp();
        previousRoot_ = AssetStore::ContentRoot();
        std::string pattern = (std::filesystem::temp_directory_path() / "knead-jug-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer ending in a
        // zero byte.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        dir_ = buffer.data();
        AssetStore::SetContentRoot(dir_);
        // Cleared after the root changes, so an asset loaded earlier under the same relative path
        // cannot be returned in place of the files written below.
        AssetStore::Clear();
        // A 0.4 s pour tipping the jug by 60 degrees, events at both ends, as the scene has it.
        Write("anim/pour.clip.json", R"({"name": "pour", "length": 0.4,
            "curves": [{"property": "localRotation",
                        "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 0.4, "v": [0, 0, 60]}]}],
            "events": [{"time": 0, "handler": "ForcePauseAnimation_Begin"},
                       {"time": 0.4, "handler": "ForcePauseAnimation_End"}]})");
        // With a default speed of 0 the pour stands still until a test sets SpeedMultiplier.
        Write("anim/jug.controller.json", R"({"name": "jug",
            "parameters": [{"name": "SpeedMultiplier", "type": "float", "default": 0}],
            "states": [{"name": "Pour", "clip": "anim/pour.clip.json",
                        "speedParameter": "SpeedMultiplier"}]})");
        level = Level();
        jugObject = world.CreateObject("Jug");
        // The object stays inactive while it is put together, so its components first run with the
        // controller and the water object already in place.
        jugObject->SetActive(false);
        animator = jugObject->AddComponent<Animator>();
        animator->controller = AssetStore::Load<AnimatorController>("anim/jug.controller.json");
        ASSERT_NE(animator->controller, nullptr);
        jug = jugObject->AddComponent<DynamicJugController>();
        water = world.CreateObject("JugWater", &jugObject->GetTransform());
        jug->waterModelGO = water;
        jugObject->SetActive(true);
        Steps(2);
    }
    void TearDown() override {
        AssetStore::Clear();
        AssetStore::SetContentRoot(previousRoot_);
        // The overload with an error code reports a failed removal there instead of throwing out
        // of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::path p = std::filesystem::path(dir_) / rel;
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded.
        std::ofstream(p) << text;
    }
    float Speed() const { return animator->GetFloat("SpeedMultiplier"); }
    float Tilt() const { return jugObject->GetTransform().LocalEulerAngles().z; }

    LevelManager* level = nullptr;
    SceneObject* jugObject = nullptr;
    SceneObject* water = nullptr;
    Animator* animator = nullptr;
    DynamicJugController* jug = nullptr;

private:
    std::string dir_, previousRoot_;
};

TEST_F(JugTest, TakesItsOwnAnimatorWhenNoneIsSet) {
    EXPECT_EQ(jug->animator.Get(), animator);
}

TEST_F(JugTest, EachEndHoldsOnlyThePlayThatArrivesThere) {
    struct Case {
        bool begin;
        float speed;
        float after;
    };
    // An event sits at each end, so it can also fire when a play leaves that end. At the beginning
    // a speed of 1 is leaving and stays 1, while -1 is arriving and becomes 0; at the end the
    // signs are reversed.
    const Case cases[] = {{true, 1, 1}, {true, 0, 0}, {true, -1, 0},
                          {false, -1, -1}, {false, 0, 0}, {false, 1, 0}};
    for (const Case& c : cases) {
        animator->SetFloat("SpeedMultiplier", c.speed);
        if (c.begin) jug->ForcePauseAnimation_Begin();
        else jug->ForcePauseAnimation_End();
        EXPECT_EQ(Speed(), c.after) << c.begin << " " << c.speed;
        EXPECT_TRUE(water->ActiveSelf());  // the bowl's water is not done yet
    }
}

TEST_F(JugTest, ThePourStopsAtBothEndsOfItsClip) {
    animator->SetFloat("SpeedMultiplier", 1);
    Steps(30);  // 0.6 s: past the end
    EXPECT_EQ(Speed(), 0.0f);
    EXPECT_NEAR(Tilt(), 60.0f, 0.01f);
    // The jug is held at the end of the clip; if the end event also stopped backward play, it
    // could not leave there.
    animator->SetFloat("SpeedMultiplier", -1);
    Steps(30);
    EXPECT_EQ(Speed(), 0.0f);
    EXPECT_NEAR(Tilt(), 0.0f, 0.01f);
    EXPECT_TRUE(water->ActiveSelf());
}

TEST_F(JugTest, TheFirstReturnAfterTheWaterIsDoneHidesTheJugsWater) {
    animator->SetFloat("SpeedMultiplier", 1);
    Steps(30);
    // Set while the jug is tipped, so the water goes when the backward play reaches the beginning.
    // With the flag unset, the same return leaves it visible.
    level->isRiseWaterReady = true;
    animator->SetFloat("SpeedMultiplier", -1);
    Steps(30);
    EXPECT_FALSE(water->ActiveSelf());
}

class FramesTest : public BodyFixture {
protected:
    MaterialAnimator* Animated(std::vector<std::shared_ptr<Texture>> frames) {
        SceneObject* o = world.CreateObject("JugWater");
        auto* renderer = o->AddComponent<MeshRenderer>();
        renderer->sharedMaterials = {NamedMaterial("JugWater")};
        auto* flipbook = o->AddComponent<MaterialAnimator>();
        flipbook->skinnedMeshRenderer = renderer;
        flipbook->frames = std::move(frames);
        // The checks read the material that the renderer hands out, not the one put into its list.
        material = renderer->GetMaterial();
        // A known starting texture lets the tests tell an untouched normal map from a frame of the
        // flip-book.
        material->SetTexture("_BumpMap", original);
        return flipbook;
    }
    void Frame(float dt) { world.RunFrame(dt); }

    std::shared_ptr<Texture> original = std::make_shared<Texture>(1, 1);
    std::shared_ptr<Material> material;
};

TEST_F(FramesTest, FramesCycleEveryThreeHundredthsOfASecond) {
    auto a = std::make_shared<Texture>(1, 1), b = std::make_shared<Texture>(1, 1);
    Animated({a, b});
    Frame(0.01f);  // first frame: the routine starts
    EXPECT_TRUE(material->IsKeywordEnabled("_NORMALMAP"));
    EXPECT_EQ(material->GetTexture("_BumpMap"), original);
    // Only 0.01 s has passed since the routine started, short of the 0.03 s wait.
    Frame(0.01f);
    EXPECT_EQ(material->GetTexture("_BumpMap"), original);
    // The wait is now over: 0.01 + 0.021 = 0.031 s. The frames of 0.031 s that follow cover one
    // wait each.
    Frame(0.021f);
    EXPECT_EQ(material->GetTexture("_BumpMap"), a);
    Frame(0.031f);
    EXPECT_EQ(material->GetTexture("_BumpMap"), b);
    Frame(0.031f);
    EXPECT_EQ(material->GetTexture("_BumpMap"), a);
}

TEST_F(FramesTest, AnEmptyListKeepsTheFramesGoingAndPicksUpFramesAddedLater) {
    MaterialAnimator* flipbook = Animated({});
    // With nothing to show, the routine must still give control back, or the frame would not
    // finish; the frame count shows that all ten did.
    for (int i = 0; i < 10; ++i) Frame(0.02f);
    EXPECT_EQ(world.Time().frameCount, 10);
    EXPECT_EQ(material->GetTexture("_BumpMap"), original);
    auto a = std::make_shared<Texture>(1, 1);
    flipbook->frames.push_back(a);
    // A wait of 0.03 s takes two frames of 0.02 s, so four frames include a change wherever the
    // routine stood when the texture was added.
    for (int i = 0; i < 4; ++i) Frame(0.02f);
    EXPECT_EQ(material->GetTexture("_BumpMap"), a);
}

}  // namespace
}  // namespace knead::test
