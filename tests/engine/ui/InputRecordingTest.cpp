// Replay files: a recorded run replays into the same handler calls; bad files give one clear
// error naming the file and the line.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "UiTestScene.h"
#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputRecording.h"
#include "engine/input/InputReplayer.h"

using namespace knead;
using namespace knead::test;

namespace {

using Log = std::vector<std::string>;

// The prefix sets these files apart from others in the shared temporary directory. Tests that
// create a file remove it themselves.
std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "/knead_ui_" + name;
}

// Binary mode keeps line endings exactly as given. The stream closes when the function returns, so
// the text is on disk before a caller loads it.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// The same small screen in any world: a drag surface and a button above it.
void BuildScene(World& world, Log& log) {
    // The button is created after the surface, so it is the later sibling and wins the hit at the
    // centre, while points outside its 200 by 200 square reach the surface. The listener keeps
    // references to the log and the world, so the log must be declared before the world that uses
    // it.
    SceneObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* surface = world.CreateObject("surface", &canvas->GetTransform());
    auto* rt = surface->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    surface->AddComponent<Image>();
    surface->AddComponent<DragProbe>()->log = &log;
    SceneObject* buttonObject = world.CreateObject("button", &canvas->GetTransform());
    buttonObject->AddComponent<RectTransform>()->sizeDelta = {200, 200};
    buttonObject->AddComponent<Image>();
    buttonObject->AddComponent<Button>()->AddListener([&log, &world] {
        // The frame number in the entry makes the comparison of two runs cover timing as well as
        // order.
        log.push_back("button.click@frame" + std::to_string(world.Time().frameCount));
    });
}

// One pointer event, fed just before the given frame runs.
struct Step {
    int frame;
    PointerPhase phase;
    Vec2 position;
};

// Records a scripted run in one world, then replays the file in a second world built the same way,
// and expects identical logs.
TEST(InputRecording, RecordedRunReplaysIntoTheSameCalls) {
    Screen::Reset();
    const std::string path = TempPath("record.jsonl");
    // Two moves share frame 6 and stay under the drag threshold. The move in frame 7 is about 32
    // px from the press and starts the drag, but its delta is measured from the last position:
    // 130.5 - 108 = 22.5 and 310 - 300 = 10.
    const Step steps[] = {
        {2, PointerPhase::Down, {540, 960}}, {3, PointerPhase::Up, {540, 960}},       // a click
        {5, PointerPhase::Down, {100, 300}}, {6, PointerPhase::Move, {104, 300}},     // under 10 px
        {6, PointerPhase::Move, {108, 300}}, {7, PointerPhase::Move, {130.5f, 310}},  // a drag
        {9, PointerPhase::Move, {200, 400}}, {12, PointerPhase::Up, {210.25f, 400}},
    };
    Log recorded;
    {
        // The world lives in its own scope, so it is gone before the file is read back and the
        // second world starts again from its first frame.
        World world;
        BuildScene(world, recorded);
        auto recorder = std::make_shared<InputRecorder>();
        ASSERT_TRUE(recorder->Open(path));
        world.System<UiEventSystem>().SetRecorder(recorder);
        // The steps must be in rising frame order. The index moves on only when the frame matches
        // exactly, so a step out of order would hold back itself and all the steps after it.
        size_t next = 0;
        for (int frame = 1; frame <= 14; ++frame) {
            // The platform feeds between frames; the event is dispatched in frame `frame`.
            while (next < std::size(steps) && steps[next].frame == frame) {
                world.System<UiEventSystem>().Feed(0, steps[next].position, steps[next].phase);
                ++next;
            }
            world.RunFrame(1.0f / 60.0f);
        }
        // All 8 steps are recorded, including the small moves that caused no handler call and both
        // moves of frame 6.
        EXPECT_EQ(recorder->Events().size(), std::size(steps));
    }
    EXPECT_EQ(recorded,
              (Log{"button.click@frame3", "surface.down@(100,300)", "surface.begin@(130.5,310)",
                   "surface.drag@(130.5,310)d(22.5,10)", "surface.drag@(200,400)d(69.5,90)",
                   "surface.up@(210.25,400)", "surface.end@(210.25,400)"}));

    Log replayed;
    {
        World world;
        BuildScene(world, replayed);
        auto replayer = std::make_shared<InputReplayer>();
        ASSERT_TRUE(replayer->Load(path));
        EXPECT_EQ(replayer->LastFrame(), 12);
        world.System<UiEventSystem>().SetReplayer(replayer);
        // Nothing is fed here, so the replayer is the only source of input. The frame count and
        // time step match the recording, and the loop runs two frames past the last event.
        for (int frame = 1; frame <= 14; ++frame) world.RunFrame(1.0f / 60.0f);
        EXPECT_TRUE(replayer->Finished());
    }
    EXPECT_EQ(replayed, recorded);
    std::remove(path.c_str());
}

// Both texts describe the same two events. The line form also holds a blank line and a CRLF
// ending, which are tolerated, and the array form leaves out the first pointer id, which then
// reads as 0.
TEST(InputRecording, LinesAndArraysReadAlike) {
    const std::string lines =
        "{\"frame\":1,\"pointer\":0,\"phase\":\"down\",\"x\":10,\"y\":20}\n"
        "\n"
        "{\"frame\":1,\"pointer\":2,\"phase\":\"cancel\",\"x\":10.5,\"y\":20}\r\n";
    const std::string array =
        "[{\"frame\":1,\"phase\":\"down\",\"x\":10,\"y\":20},"
        " {\"frame\":1,\"pointer\":2,\"phase\":\"cancel\",\"x\":10.5,\"y\":20}]";
    for (const std::string& text : {lines, array}) {
        std::vector<RecordedPointerEvent> events;
        std::string error;
        ASSERT_TRUE(InputRecording::Parse(text, events, error)) << error;
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].event.pointerId, 0);
        EXPECT_EQ(events[0].event.phase, PointerPhase::Down);
        EXPECT_EQ(events[1].event.pointerId, 2);
        EXPECT_EQ(events[1].event.phase, PointerPhase::Cancel);
        EXPECT_FLOAT_EQ(events[1].event.position.x, 10.5f);
    }
    // The float 0.1f has to be written as 0.1, without the extra digits of its double value, and a
    // whole coordinate keeps its ".0".
    RecordedPointerEvent e{7, {1, {0.1f, 1919}, PointerPhase::Move}};
    EXPECT_EQ(InputRecording::FormatLine(e),
              R"({"frame":7,"pointer":1,"phase":"move","x":0.1,"y":1919.0})");
}

TEST(InputRecording, BadFilesGiveOneErrorNamingFileAndLine) {
    const std::string ok = "{\"frame\":3,\"pointer\":0,\"phase\":\"down\",\"x\":1,\"y\":2}\n";
    struct Case {
        std::string text;
        std::string expected;  // in the error
    };
    // Faults in the line form are reported by line. Inside an array the count goes by entry, so
    // the stray 5 is entry 2.
    const Case cases[] = {
        {ok + "{\"frame\":4,\"pointer\":0,\"phase\":\"press\",\"x\":1,\"y\":2}\n",
         "line 2: \"phase\" must be"},
        {ok + "{\"frame\":4,\"pointer\":0,\"phase\":\"up\",\"x\":1}\n",
         "line 2: \"x\" and \"y\" must be numbers"},
        {ok + "{\"frame\":2,\"pointer\":0,\"phase\":\"up\",\"x\":1,\"y\":2}\n",
         "line 2: frame 2 comes after frame 3"},
        {ok + "{\"frame\":1.5,\"phase\":\"up\",\"x\":1,\"y\":2}\n",
         "line 2: \"frame\" must be a whole number"},
        {ok + "{\"frame\":4,\"pointer\":-1,\"phase\":\"up\",\"x\":1,\"y\":2}\n",
         "line 2: \"pointer\""},
        {ok + "{\"frame\":4, oops\n", "line 2: not valid JSON"},
        {"[" + ok + ", 5]", "entry 2: not a JSON object"},
        {"[{\"frame\":1", "not valid JSON"},
    };
    const std::string path = TempPath("bad.jsonl");
    for (const Case& c : cases) {
        WriteText(path, c.text);
        // A new capture for each case keeps the error count from including earlier cases.
        LogCapture capture;
        InputReplayer replayer;
        EXPECT_FALSE(replayer.Load(path)) << c.text;
        // The valid first line is not kept either: a file that fails to load leaves no events
        // behind.
        EXPECT_TRUE(replayer.Events().empty());
        // This has to be an assert, since taking the front of an empty list on the next line would
        // be undefined.
        ASSERT_EQ(capture.Count(LogLevel::Error), 1) << c.text;
        std::string error = capture.Texts(LogLevel::Error).front();
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    std::remove(path.c_str());
    LogCapture capture;
    InputReplayer replayer;
    EXPECT_FALSE(replayer.Load(TempPath("missing.jsonl")));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "missing.jsonl"));
}

}  // namespace
