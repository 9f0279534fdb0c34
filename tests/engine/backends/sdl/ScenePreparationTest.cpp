// The load from the loader to the gameplay scene through the front end, as the app runner's loop
// drives it: the scene's uploads and shader builds happen in loader frames while the world waits
// and nothing is drawn, so the scene's first frame makes nothing new and shows the whole kitchen.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/backends/gl/GlRenderer.h"
#include "engine/io/PrefStore.h"
#include "tests/engine/backends/sdl/FrontEndFixture.h"
#include "tests/support/TempDir.h"

namespace knead::platformtest {
namespace {

class ScenePreparationTest : public FrontEndTest {
protected:
    void TearDown() override {
        FrontEndTest::TearDown();
        Prefs::Close();
        unsetenv("KNEAD_SCENE_PREPARATION");
    }

    // Opens the front end again (after the environment changed) with a new world on the loader.
    void Restart() {
        world.reset();
        frontEnd->Close();
        frontEnd = std::make_unique<SdlFrontEnd>();
        std::string message;
        ASSERT_TRUE(frontEnd->Open(options, message)) << message;
        frontEnd->SetFramePacing(false);
        Prefs::Open(data_.File("prefs.json"));
        world = std::make_unique<World>();
        ASSERT_TRUE(world->LoadSceneNow("Loader"));
    }

    struct Load {
        int64_t loadFrame = 0;       // the world's frame that loaded MAIN
        int loaderFrames = 0;        // frames the loop gave to the preparation
        bool worldWaited = true;     // no frame of the world ran in them
        int undrawnWorldFrames = 0;  // frames of the world after the load that drew nothing
    };

    // The app runner's loop up to the frame that draws MAIN first, which is left to the caller
    // (the world's frame has run, nothing drawn yet). `loopAsks`: the loop asks the front end for
    // loader frames (the desktop's does; one that never asks draws the scene in its load frame).
    Load RunToMainsFirstFrame(bool loopAsks) {
        Load load;
        int64_t frame = 0;
        for (int i = 0; i < 2000; ++i) {
            frontEnd->PumpEvents(*world);
            if (loopAsks) {
                const int64_t worldFrames = world->Time().frameCount;
                if (frontEnd->PrepareFrame(*world)) {
                    ++load.loaderFrames;
                    load.worldWaited = load.worldWaited && world->Time().frameCount == worldFrames;
                    continue;
                }
            }
            const uint64_t loads = world->SceneLoads();
            world->RunFrame(1.0f / 60.0f);
            ++frame;
            const bool mainLoadedBefore = load.loadFrame > 0;
            if (world->ActiveSceneName() == "MAIN" && world->SceneLoads() != loads) load.loadFrame = frame;
            // MAIN's first frame drawn: the caller draws it.
            if (mainLoadedBefore && !frontEnd->Preparing() && world->SceneLoads() == loads) return load;
            frontEnd->Present(*world, frame);
            if (load.loadFrame > 0 && frontEnd->Preparing()) ++load.undrawnWorldFrames;
            // Without loader frames the load frame draws MAIN itself.
            if (load.loadFrame == frame && !frontEnd->Preparing()) return load;
        }
        ADD_FAILURE() << "MAIN was never drawn";
        return load;
    }

    test::TempDir data_{"knead-scene-preparation"};
};

TEST_F(ScenePreparationTest, TheLoadersFramesPrepareMainSoItsFirstFrameMakesNothingNew) {
    const struct Case {
        const char* name;
        bool loopAsks;
        bool switchedOff;  // KNEAD_SCENE_PREPARATION=off
        bool prepared;
    } cases[] = {
        {"the desktop loop", true, false, true},
        {"a loop that never asks (the browser's)", false, false, false},
        {"switched off", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.switchedOff) setenv("KNEAD_SCENE_PREPARATION", "off", 1);
        else unsetenv("KNEAD_SCENE_PREPARATION");
        Restart();
        const Load load = RunToMainsFirstFrame(c.loopAsks);
        ASSERT_GT(load.loadFrame, 0);
        const GlFrameCounters* first = &frontEnd->Renderer().LastFrame();
        if (c.prepared) {
            // Spread over frames while the world waited, the load frame and the scene's first
            // frame of the world not drawn; then the first frame drawn makes nothing.
            EXPECT_GT(load.loaderFrames, 1);
            EXPECT_TRUE(load.worldWaited);
            EXPECT_EQ(load.undrawnWorldFrames, 2);
            frontEnd->Draw(*world);
        } else {
            // The load frame drew MAIN, uploads and builds and all (what the counters catch).
            EXPECT_EQ(load.undrawnWorldFrames, 0);
        }
        EXPECT_EQ(first->programsBuilt == 0, c.prepared) << first->programsBuilt << " programs built";
        EXPECT_EQ(first->newTextureBytes == 0, c.prepared) << first->newTextureBytes << " bytes of new textures";
        EXPECT_EQ(first->newBufferBytes == 0, c.prepared) << first->newBufferBytes << " bytes of new buffers";
        EXPECT_GT(first->drawCalls, 20) << "the kitchen was drawn";
        Capture();
    }
}

// Nothing prepared ahead may leave the first frame short or stale: it is the picture a renderer
// that never saw the scene draws of the same world.
TEST_F(ScenePreparationTest, MainsFirstFrameAfterThePreparationIsTheWholeKitchen) {
    Restart();
    const Load load = RunToMainsFirstFrame(true);
    ASSERT_GT(load.loaderFrames, 1);
    frontEnd->Draw(*world);
    Frame prepared;
    prepared.width = frontEnd->Width();
    prepared.height = frontEnd->Height();
    ASSERT_TRUE(frontEnd->ReadPixels(prepared.rgba));

    GlRenderer fresh;
    std::string error;
    ASSERT_TRUE(fresh.Init(error)) << error;
    fresh.SetQuality(frontEnd->Renderer().Quality());
    fresh.Render(*world, frontEnd->Width(), frontEnd->Height());
    EXPECT_GT(fresh.LastFrame().programsBuilt, 0) << "the fresh renderer built its programs in this frame";
    Frame reference;
    reference.width = frontEnd->Width();
    reference.height = frontEnd->Height();
    ASSERT_TRUE(frontEnd->ReadPixels(reference.rgba));

    ASSERT_EQ(prepared.rgba.size(), reference.rgba.size());
    int differing = 0;
    for (int y = 0; y < prepared.height; ++y)
        for (int x = 0; x < prepared.width; ++x)
            if (!Near(prepared.At(x, y), reference.At(x, y), 3)) ++differing;
    EXPECT_EQ(differing, 0) << "pixels of MAIN's first frame unlike a fresh renderer's picture of it";
}

}  // namespace
}  // namespace knead::platformtest
