// The windowed side of the app on SDL2: the window and GL context, the GL renderer, OpenAL
// sound, mouse and touch as the pointer, app pause on focus loss, screenshots and the pointer
// recording and replay of a run.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/app/AppRunner.h"
#include "engine/app/CommandLine.h"
#include "engine/backends/openal/OpenAlOutput.h"
#include "engine/backends/sdl/FramePacer.h"
#include "engine/render/AdaptiveQuality.h"
#include "engine/backends/sdl/FrameStats.h"

namespace knead {

class GlRenderer;
class World;
struct PointerEvent;

class SdlFrontEnd : public FrontEnd {
public:
    SdlFrontEnd();
    ~SdlFrontEnd() override;

    bool Open(const Options& options, std::string& message) override;
    bool PumpEvents(World& world) override;
    void Present(World& world, int64_t frame) override;
    // The loader frames after a scene load (see Present): a slice of the scene's preparation
    // each, up to a frame's period, with the last picture left on the screen.
    bool PrepareFrame(World& world) override;
    // A scene loaded is being prepared (or its first frame of the world, which the preparation
    // waits for, comes next): nothing is drawn, and the screen keeps the picture before the load.
    bool Preparing() const { return preparing_ || waitingFirstFrame_; }
    float FrameTime() override;
    void Close() override;
    std::string ScreenshotProblem() const override { return screenshotProblem_; }

    // The parts of Present, for tests and the benchmark: draw (render submission), wait for
    // the GPU, read the frame back (top row first, RGBA), show it.
    void Draw(const World& world);
    void FinishGpu();
    bool ReadPixels(std::vector<uint8_t>& rgbaTopDown);
    void Swap();

    // Drawable size in pixels (differs from the window size on high-DPI screens).
    int Width() const { return drawWidth_; }
    int Height() const { return drawHeight_; }
    bool IsGles() const;
    // "OpenGL ES 3.2 Mesa … on llvmpipe …" and the like.
    std::string GlDescription() const;
    GlRenderer& Renderer() { return *renderer_; }
    OpenAlOutput& Audio() { return audio_; }
    // Sleeping to the target frame rate after each Present; on by default, off for tools
    // that want frames as fast as they come.
    void SetFramePacing(bool on) { pacing_ = on; }

    // Put events in SDL's queue as a device would, for tests and tools; the next PumpEvents
    // handles them like real ones. Positions are window coordinates (origin top left); a
    // finger's are 0..1 of the window. `fromTouch` marks the mouse events SDL synthesises
    // from touches.
    static void PushMouseButton(int x, int y, bool down, bool fromTouch = false);
    static void PushMouseMotion(int x, int y, bool fromTouch = false);
    static void PushFinger(int64_t finger, float x, float y, int phase);  // phase: 0 down, 1 move, 2 up
    static void PushFocus(bool gained);
    static void PushWindowClose();

private:
    bool CreateWindowAndContext(bool gles, int samples, std::string& error);
    void UpdateDrawableSize();
    void InstallRecordReplay(World& world);
    void Feed(World& world, const PointerEvent& e);
    void UpdatePause(World& world);
    int PointerIdForFinger(int64_t finger, bool create);
    void WaitForFrameBudget();
    void RecordRender(World& world, int64_t frame, double ms);
    bool DeferForPreparation(World& world, int64_t frame);
    void EndLoaderFrame();
    bool ScreenshotDue(int64_t frame) const;

    Options options_;
    void* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<GlRenderer> renderer_;
    OpenAlOutput audio_;
    int windowWidth_ = 0, windowHeight_ = 0;
    int drawWidth_ = 0, drawHeight_ = 0;
    bool sdlStarted_ = false;

    // Input state.
    bool mouseDown_ = false;
    std::unordered_map<int64_t, int> fingers_;  // SDL finger id -> pointer id
    int nextPointerId_ = 1;
    bool focused_ = true, minimized_ = false, background_ = false;
    bool recordReplayInstalled_ = false;

    // Frame timing.
    uint64_t lastCounter_ = 0;
    // The scene load last drawn; a frame that drew a new one is not timed as play (below).
    uint64_t presentedLoads_ = 0;
    bool loadFrameDrawn_ = false;
    FramePacer pacer_;
    bool fixedStep_ = false;
    bool pacing_ = true;
    // --frame-stats: each frame's work (events to swap), reported at Close.
    std::chrono::steady_clock::time_point frameStart_{};
    FrameStats frameStats_;
    std::unique_ptr<AdaptiveQuality> adaptive_;  // null: the quality stays where it started
    std::string lastMoment_;
    bool frameStatsPrinted_ = false;
    // The launch figures: the parts of the current scene's first frame, until a frame is
    // interactive.
    FrameStats::Launch launch_;
    bool launchReported_ = false;
    // The scene's preparation: the loop asks for it (PrepareFrame), the front end has shown a
    // picture to keep meanwhile, one is running, and what the loader frames took so far.
    bool loopPrepares_ = false;
    bool preparationOn_ = true;
    int64_t framesShown_ = 0;
    uint64_t preparedLoads_ = 0;  // World::SceneLoads() of the last load prepared
    bool waitingFirstFrame_ = false;  // the load frame was not drawn; the scene's first frame of the world comes next
    bool preparing_ = false;
    bool sceneReady_ = false;  // the preparation is done; the scene's first frame is drawn next
    int preparingFrames_ = 0;
    double preparingMs_ = 0;

    // Screenshot of the last frame when no frame number or count fixes it in advance.
    bool keepLastFrame_ = false;
    bool screenshotDone_ = false;
    std::string screenshotProblem_;  // why the asked-for screenshot was not written
    std::vector<uint8_t> lastFrame_;
    int lastFrameWidth_ = 0, lastFrameHeight_ = 0;
};

}  // namespace knead
