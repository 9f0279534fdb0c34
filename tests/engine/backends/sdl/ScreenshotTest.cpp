// Screenshots: the frame read back matches what was drawn and the PNG holds it; `knead
// --screenshot FILE@FRAME` writes one from a windowed run on the offscreen driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/Asset.h"
#include "engine/app/AppRunner.h"
#include "engine/backends/gl/Screenshot.h"
#include "engine/assets/Texture.h"
#include "tests/engine/backends/sdl/FrontEndFixture.h"

namespace knead::platformtest {
namespace {

// Checks PNG screenshots by two routes. One test draws a half-screen panel, steps the fixture once
// and calls Screenshot::Capture itself; the other gives RunApp a small scene and the screenshot
// options and lets the app write the file. Both decode the PNG through ReadPng and compare its
// size and chosen pixels with known colours. Scratch folders are named from the process id and a
// label, so asking for the same label again gives the same folder, which is how teardown finds it.
std::filesystem::path TempDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("knead-shot-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::create_directories(dir);
    return dir;
}

// A file that is absent or empty yields no bytes and so a null texture, which lets the callers'
// ASSERT_TRUE report a missing screenshot.
std::shared_ptr<Texture> ReadPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.empty() ? nullptr : DecodePng(bytes.data(), bytes.size(), path);
}

class ScreenshotTest : public FrontEndTest {
protected:
    void TearDown() override {
        FrontEndTest::TearDown();
        // TempDir creates the folder if it is not there, so this works even when the test stopped
        // before making it.
        std::filesystem::remove_all(TempDir("frame"));
    }
};

TEST_F(ScreenshotTest, PngHoldsTheFrameTopRowFirst) {
    // Green over the bottom half of the screen, the wall colour above.
    SceneObject* canvas = AddCanvas();
    SceneObject* o = world->CreateObject("Bottom", &canvas->GetTransform());
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 0.5f};
    rt->sizeDelta = {0, 0};
    o->AddComponent<Image>()->color = Color::Hex(0x5CC15C);
    Step();
    std::string path = (TempDir("frame") / "shot.png").string();
    std::string error;
    ASSERT_TRUE(Screenshot::Capture(path, frontEnd->Width(), frontEnd->Height(), error)) << error;
    auto png = ReadPng(path);
    ASSERT_TRUE(png);
    ASSERT_EQ(png->Width(), frontEnd->Width());
    ASSERT_EQ(png->Height(), frontEnd->Height());
    // Texture pixels count from the bottom row.
    EXPECT_EQ(png->GetPixel32(10, 10), Color32(92, 193, 92, 255));
    // Ten rows below the top edge. Together with the check at row 10 this tells an upright picture
    // from a flipped one.
    EXPECT_EQ(png->GetPixel32(10, png->Height() - 10), Color32(0xF6, 0xE7, 0xD8, 255));
}

// The whole app: a scene file in a content folder of its own, run windowed on the offscreen
// driver with --screenshot.
class AppScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        content = TempDir("content");
        std::filesystem::create_directories(content / "scenes");
        std::ofstream(content / "scenes" / "shot.scene.json") << R"({"name": "shot", "objects": [
            {"id": 1, "name": "Main Camera", "parent": 0, "position": [0, 1, -5],
             "components": [{"type": "Camera", "id": 2, "fields": {"backgroundColor": "#5CC15C"}}]}]})";
        options.contentDir = content.string();
        options.dataDir = (content / "data").string();
        options.scene = "shot";
        options.screenWidth = 270;
        options.screenHeight = 480;
    }
    void TearDown() override {
        // The content root is set by a static call, so it outlives this test and must stop
        // pointing at the folder removed next.
        AssetStore::SetContentRoot(KNEAD_TEST_CONTENT_DIR);
        std::filesystem::remove_all(content);
    }

    std::filesystem::path content;
    Options options;
};

TEST_F(AppScreenshotTest, WritesTheAskedFrameOrTheLast) {
    struct Case {
        const char* name;
        int64_t frames;
        double seconds;
        int64_t shotFrame;
    };
    // The first case ends by frame count; the second has no count, ends after 0.1 seconds, and
    // asks for the last frame with shot frame 0.
    const Case cases[] = {{"frame 3 of 5", 5, 0, 3}, {"last frame of a timed run", 0, 0.1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string shot = (content / (std::string("shot-") + std::to_string(c.shotFrame) + ".png")).string();
        // A file left at this path would let the case pass without a new one being written.
        std::filesystem::remove(shot);
        Options o = options;
        o.frames = c.frames;
        o.seconds = c.seconds;
        o.screenshotFile = shot;
        o.screenshotFrame = c.shotFrame;
        RunSummary summary;
        ASSERT_EQ(RunApp(o, &summary), 0);
        if (!summary.windowed) GTEST_SKIP() << "the app could not open a window on the offscreen driver";
        auto png = ReadPng(shot);
        ASSERT_TRUE(png) << "no screenshot at " << shot;
        EXPECT_EQ(png->Width(), 270);
        EXPECT_EQ(png->Height(), 480);
        // The centre of 270 x 480. The scene holds just a camera, so its background #5CC15C, which
        // is 92, 193, 92, shows here.
        EXPECT_EQ(png->GetPixel32(135, 240), Color32(92, 193, 92, 255));
    }
}

// A screenshot that is asked for and not written fails the run (exit status 1), whether the
// file cannot be written or the run ends before the frame.
TEST_F(AppScreenshotTest, AScreenshotNotWrittenFailsTheRun) {
    struct Case {
        const char* name;
        std::string file;
        int64_t shotFrame;
        double seconds;
    };
    const Case cases[] = {
        {"a folder that does not exist", (content / "no-such-folder" / "x.png").string(), 2, 0.1},
        {"a frame the run does not reach", (content / "late.png").string(), 100, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o = options;
        o.seconds = c.seconds;
        o.screenshotFile = c.file;
        o.screenshotFrame = c.shotFrame;
        RunSummary summary;
        int code = RunApp(o, &summary);
        if (!summary.windowed) GTEST_SKIP() << "the app could not open a window on the offscreen driver";
        EXPECT_EQ(code, 1);
        EXPECT_FALSE(std::filesystem::exists(c.file));
    }
}

}  // namespace
}  // namespace knead::platformtest
