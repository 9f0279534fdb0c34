// Pointer input of windowed runs: mouse and touch reach the UI once each, replayed and recorded
// clicks reach the button (headless replays too), focus loss pauses, closing quits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/ui/Button.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputRecording.h"
#include "engine/input/InputReplayer.h"
#include "engine/ui/UiEventSystem.h"
#include "tests/engine/backends/sdl/FrontEndFixture.h"

namespace knead::platformtest {
namespace {

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("knead-input-" + std::to_string(::getpid()) + "-" + name)).string();
}

// A button in the middle of the screen that counts its clicks.
class ButtonScene : public FrontEndTest {
protected:
    void Build(World& w) {
        SceneObject* canvas = w.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        SceneObject* o = w.CreateObject("Play", &canvas->GetTransform());
        auto* rt = o->AddComponent<RectTransform>();
        rt->sizeDelta = {400, 200};
        Image* image = o->AddComponent<Image>();
        image->color = Color::Hex(0x5CC15C);
        Button* b = o->AddComponent<Button>();
        b->AddListener([this] { ++clicks; });
        button = b;
        buttonImage = image;
    }

    Vec2 ButtonCentre() const { return buttonImage->ScreenRect().Center(); }
    // Window coordinates (origin top left) of the button's centre; the offscreen window has as
    // many pixels as window units.
    int WindowX() const { return static_cast<int>(ButtonCentre().x); }
    int WindowY() const { return frontEnd->Height() - 1 - static_cast<int>(ButtonCentre().y); }

    int clicks = 0;
    Button* button = nullptr;
    Image* buttonImage = nullptr;
};

class PointerInputTest : public ButtonScene {};

TEST_F(PointerInputTest, EachDeviceClicksOnceAndSyntheticMouseCopiesAreDropped) {
    Build(*world);
    Step();
    struct Case {
        const char* name;
        bool mouse, finger, syntheticMouse;
        int expectedClicks;
    };
    const Case cases[] = {
        {"mouse click", true, false, false, 1},
        {"touch tap", false, true, false, 1},
        {"touch tap with SDL's mouse copy", false, true, true, 1},
        {"only a mouse copy", false, false, true, 0},
    };
    float fx = (WindowX() + 0.5f) / frontEnd->Width(), fy = (WindowY() + 0.5f) / frontEnd->Height();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        if (c.finger) SdlFrontEnd::PushFinger(7, fx, fy, 0);
        if (c.syntheticMouse) SdlFrontEnd::PushMouseButton(WindowX(), WindowY(), true, true);
        if (c.mouse) SdlFrontEnd::PushMouseButton(WindowX(), WindowY(), true);
        Step();
        if (c.finger) SdlFrontEnd::PushFinger(7, fx, fy, 2);
        if (c.syntheticMouse) SdlFrontEnd::PushMouseButton(WindowX(), WindowY(), false, true);
        if (c.mouse) SdlFrontEnd::PushMouseButton(WindowX(), WindowY(), false);
        Step();
        Step();
        EXPECT_EQ(clicks, c.expectedClicks);
    }
}

TEST_F(PointerInputTest, ClickLandsWhereTheButtonIsDrawn) {
    Build(*world);
    Step();
    Frame f = Capture();
    EXPECT_TRUE(IsNear(f.AtScreen(ButtonCentre()), {92, 193, 92}, 1));
    // Just outside the button: no click.
    SdlFrontEnd::PushMouseButton(WindowX() + 210, WindowY(), true);
    Step();
    SdlFrontEnd::PushMouseButton(WindowX() + 210, WindowY(), false);
    Step();
    Step();
    EXPECT_EQ(clicks, 0);
}

TEST_F(PointerInputTest, FocusLossPausesAndClosingTheWindowQuits) {
    Build(*world);
    EXPECT_TRUE(Step());
    EXPECT_FALSE(world->AppPaused());
    SdlFrontEnd::PushFocus(false);
    EXPECT_TRUE(Step());
    EXPECT_TRUE(world->AppPaused());
    SdlFrontEnd::PushFocus(true);
    Step();
    EXPECT_FALSE(world->AppPaused());
    SdlFrontEnd::PushWindowClose();
    EXPECT_FALSE(Step()) << "closing the window ends the loop";
}

// --replay in a windowed run: the file's click reaches the button, the player's own pointer
// does not interfere while it plays.
class ReplayTest : public ButtonScene {
protected:
    void Configure(Options& o) override {
        replayPath = TempPath("replay.jsonl");
        std::filesystem::remove(replayPath);
        o.replayFile = replayPath;
    }
    void TearDown() override {
        ButtonScene::TearDown();
        std::filesystem::remove(replayPath);
    }
    std::string replayPath;
};

TEST_F(ReplayTest, ReplayedClickReachesTheButton) {
    Build(*world);
    Vec2 c = ButtonCentre();
    ASSERT_TRUE(InputRecording::WriteFile(replayPath, {{3, {0, c, PointerPhase::Down}}, {5, {0, c, PointerPhase::Up}}}));
    // A live press far from the button, during the replay, is ignored.
    SdlFrontEnd::PushMouseButton(2, 2, true);
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(clicks, 1);
    ASSERT_NE(world->System<UiEventSystem>().Replayer(), nullptr);
    EXPECT_TRUE(world->System<UiEventSystem>().Replayer()->Finished());
}

// --record in a windowed run, then the file replayed in a headless world: the same click, in
// the same frame.
class RecordTest : public ButtonScene {
protected:
    void Configure(Options& o) override {
        recordPath = TempPath("record.jsonl");
        std::filesystem::remove(recordPath);
        o.recordFile = recordPath;
    }
    void TearDown() override {
        ButtonScene::TearDown();
        std::filesystem::remove(recordPath);
    }
    std::string recordPath;
};

TEST_F(RecordTest, RecordedSessionReplaysHeadless) {
    Build(*world);
    Step();
    int64_t clickFrame = -1;
    button->AddListener([&] { clickFrame = world->Time().frameCount; });
    SdlFrontEnd::PushMouseButton(WindowX(), WindowY(), true);
    Step();
    SdlFrontEnd::PushMouseMotion(WindowX() + 3, WindowY());
    Step();
    SdlFrontEnd::PushMouseButton(WindowX() + 3, WindowY(), false);
    Step();
    Step();
    ASSERT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(frontEnd->FrameTime(), 1.0f / 60.0f) << "recorded runs step time like headless ones";
    frontEnd->Close();

    std::vector<RecordedPointerEvent> recorded;
    ASSERT_TRUE(InputRecording::ReadFile(recordPath, recorded));
    ASSERT_GE(recorded.size(), 2u);

    // A fresh headless world: no front end, the replayer feeds the event system directly.
    world.reset();
    World headless;
    Build(headless);
    clicks = 0;
    int64_t replayClickFrame = -1;
    button->AddListener([&] { replayClickFrame = headless.Time().frameCount; });
    auto replayer = std::make_shared<InputReplayer>();
    ASSERT_TRUE(replayer->Load(recordPath));
    headless.System<UiEventSystem>().SetReplayer(replayer);
    for (int i = 0; i < 8; ++i) headless.RunFrame(1.0f / 60.0f);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(replayClickFrame, clickFrame);
}

}  // namespace
}  // namespace knead::platformtest
