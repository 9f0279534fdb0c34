// Runs the game: start-up, the frame loop (windowed or headless) and the quit path.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/app/CommandLine.h"

namespace knead {

class World;

// The windowed side of a run: window, renderer, sound and input. Made by the SDL front end
// when it is linked in; absent means every run is headless.
class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // Opens the window and devices; false (with a message) when there is no display.
    virtual bool Open(const Options& options, std::string& message) = 0;
    // Turns platform events into pointer events and app pause/resume; false once the player
    // closed the window.
    virtual bool PumpEvents(World& world) = 0;
    // Draws the frame (and takes a screenshot when asked) and waits for the frame budget.
    virtual void Present(World& world, int64_t frame) = 0;
    // Asked before each frame of the world, after PumpEvents: true when the front end took this
    // frame to prepare the scene just loaded (uploads and shader builds a few at a time, while
    // the screen keeps showing the picture before the load); the world then runs no frame, so
    // the scene's first frame finds all of that done. A loop that never asks
    // gets the scene drawn, and its preparation done, in the first frame after the load.
    virtual bool PrepareFrame(World& world) {
        (void)world;
        return false;
    }
    // Seconds since the previous frame.
    virtual float FrameTime() = 0;
    virtual void Close() = 0;
    // After Close(): why a screenshot the run asked for was not written (empty: written, or
    // none asked for). The run then fails with this as its last line.
    virtual std::string ScreenshotProblem() const { return {}; }
};

using FrontEndFactory = std::unique_ptr<FrontEnd> (*)();
void SetFrontEndFactory(FrontEndFactory factory);

// What the player is doing in a frame ("mixing", "shops"), for reports that break a run down by
// moment of play (the frame statistics' render table): the game installs it, the front end asks
// it once a frame. It only reads the world. Without one, or when it gives null, the moment is
// the scene's name.
using MomentLabeller = const char* (*)(World& world);
void SetMomentLabeller(MomentLabeller labeller);
MomentLabeller CurrentMomentLabeller();

// Services above the app take part in a run through hooks installed at start-up: start hooks
// run once the run knows whether it is windowed, end hooks once the front end has closed,
// before RunApp returns (analytics gets its workers' deadline there).
using AppStartHook = void (*)(bool windowed);
using AppEndHook = void (*)();
void AddAppStartHook(AppStartHook hook);
void AddAppEndHook(AppEndHook hook);

// What a headless run reports when it ends.
struct RunSummary {
    int64_t frames = 0;
    double gameSeconds = 0;
    std::string scene;
    bool windowed = false;
};

// Called after each frame of a headless run (tests and tools observe the world here).
using FrameObserver = std::function<void(World&, int64_t frame)>;

// Runs the app with these options. Returns the process exit code.
int RunApp(const Options& options, RunSummary* summary = nullptr, FrameObserver observer = nullptr);

// Prints the run's first content failure, if there is one, as the run's last word; true when
// there was one. Both frame loops (this one and the browser's) end the run on it.
bool ReportContentFailure();

// The scene the app starts with.
constexpr const char* kStartScene = "Loader";

// When the process started: the first call of this, which a static initialiser of the app
// runner makes while the program starts up (what the dynamic loader did before is not in it).
// The launch figures of --frame-stats count from here.
std::chrono::steady_clock::time_point LaunchTime();

// The content folder next to the executable.
std::string DefaultContentDir();

}  // namespace knead
