// The SDL2 front end. It registers itself with the app runner from a static initialiser, so
// linking engine/platform is what makes `knead` windowed.
#include "engine/backends/sdl/SdlFrontEnd.h"

#include <SDL2/SDL.h>
#include <sys/resource.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/base/Log.h"
#include "engine/scene/World.h"
#include "engine/app/AppInfo.h"
#include "engine/app/Quality.h"
#include "engine/backends/gl/Screenshot.h"
#include "engine/app/Signals.h"
#include "engine/backends/gl/GlRenderer.h"
#include "engine/input/RecordReplay.h"
#include "engine/services/UrlOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiEventSystem.h"

namespace knead {

namespace {

SDL_Window* Win(void* p) { return static_cast<SDL_Window*>(p); }

// Recorded and replayed runs step time exactly as headless runs do, so a replay of a windowed
// session in a headless run sees the same frames.
constexpr float kFixedFrameTime = 1.0f / 60.0f;

bool WantGles() {
#if defined(__ANDROID__) || defined(__EMSCRIPTEN__)
    return true;
#else
    const char* v = std::getenv("KNEAD_GL");
    return v && (std::strcmp(v, "es") == 0 || std::strcmp(v, "gles") == 0);
#endif
}

// KNEAD_MSAA=N overrides the quality level's multisampling (0 for slow software drivers and
// comparisons); -1 when unset.
int SamplesOverride() {
    const char* v = std::getenv("KNEAD_MSAA");
    if (!v || !*v) return -1;
    int n = std::atoi(v);
    return n < 0 ? 0 : (n > 16 ? 16 : n);
}

struct Registrar {
    Registrar() {
        SetFrontEndFactory([]() -> std::unique_ptr<FrontEnd> { return std::make_unique<SdlFrontEnd>(); });
#if defined(__ANDROID__)
        SetPlatformDataDirProvider([]() -> std::string {
            const char* internal = SDL_AndroidGetInternalStoragePath();
            return internal && *internal ? std::string(internal) : std::string();
        });
#endif
#if defined(__EMSCRIPTEN__) || defined(__ANDROID__)
        // SDL hands the address to the browser (web) or an intent (Android) as data, not code.
        SetPlatformUrlOpener([](const std::string& url, std::string& problem) {
#if SDL_VERSION_ATLEAST(2, 0, 14)
            if (SDL_OpenURL(url.c_str()) == 0) return true;
            problem = SDL_GetError();
#else
            (void)url;
            problem = "this SDL cannot open addresses";
#endif
            return false;
        });
#endif
    }
};
Registrar g_registrar;

}  // namespace

namespace {
// A touch could press something: a button that is shown, enabled and interactable.
bool PlayerCanPress(const World& world) {
    for (const Button* b : world.FindComponents<Button>())
        if (b->interactable && b->IsActiveAndEnabled()) return true;
    return false;
}
}  // namespace

SdlFrontEnd::SdlFrontEnd() = default;

SdlFrontEnd::~SdlFrontEnd() { Close(); }

bool SdlFrontEnd::IsGles() const { return renderer_ && renderer_->IsGles(); }

std::string SdlFrontEnd::GlDescription() const { return renderer_ ? renderer_->Description() : std::string(); }

bool SdlFrontEnd::CreateWindowAndContext(bool gles, int samples, std::string& error) {
    SDL_GL_ResetAttributes();
    if (gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);

    int w = options_.screenWidth, h = options_.screenHeight;
    const char* driver = SDL_GetCurrentVideoDriver();
    bool offscreen = driver && std::strcmp(driver, "offscreen") == 0;
    SDL_Rect usable;
    if (!offscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
        (w > usable.w || h > usable.h)) {
        // A phone-sized window on a smaller desktop: shrink it, keeping the portrait shape.
        float k = std::min(static_cast<float>(usable.w) / w, static_cast<float>(usable.h) / h) * 0.95f;
        w = std::max(1, static_cast<int>(w * k));
        h = std::max(1, static_cast<int>(h * k));
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
    SDL_Window* window = SDL_CreateWindow("Knead", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window) {
        error = SDL_GetError();
        return false;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = SDL_GetError();
        SDL_DestroyWindow(window);
        return false;
    }
    window_ = window;
    context_ = context;
    return true;
}

bool SdlFrontEnd::Open(const Options& options, std::string& message) {
    options_ = options;
    // SDL would install its own SIGINT/SIGTERM handlers; the app's quit path keeps them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Touches arrive as touches; SDL's mouse copies of them are dropped in PumpEvents, and
    // mouse clicks are not copied into touches.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        message = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    sdlStarted_ = true;

    // Desktop GL 3.3 core first, GLES 3.0 where that is what the platform has. The window
    // itself is never multisampled: the renderer multisamples its own scene target when the
    // quality level asks, so the UI and a scaled scene do not pay for it.
    std::string error;
    bool made = false;
    bool esOnly = WantGles();
    for (int attempt = 0; attempt < 2 && !made; ++attempt) {
        bool gles = esOnly || attempt >= 1;
        if (esOnly && attempt >= 1) break;
        made = CreateWindowAndContext(gles, 0, error);
    }
    if (!made) {
        message = "cannot make an OpenGL 3.3 or OpenGL ES 3.0 context: " + error;
        Close();
        return false;
    }
    // Vsync where the display gives it (adaptive first, so a late frame shows at once instead
    // of waiting for the next refresh); the sleeping pacer below keeps the rate where it does
    // not, and only waits when a frame is early.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);

    renderer_ = std::make_unique<GlRenderer>();
    if (!renderer_->Init(error)) {
        message = "the GL renderer cannot start: " + error;
        Close();
        return false;
    }
    QualityLevel level = ChosenQuality(options_);
    QualitySettings quality = QualityFor(level);
    if (int samples = SamplesOverride(); samples >= 0) quality.msaaSamples = samples;
    // KNEAD_SHADOWS=0 leaves the shadow pass out (slow software drivers).
    if (const char* shadows = std::getenv("KNEAD_SHADOWS"); shadows && std::strcmp(shadows, "0") == 0)
        quality.shadows = false;
    renderer_->SetQuality(quality);
    // KNEAD_SCENE_PREPARATION=off draws a scene just loaded at once, uploads and all (the way to
    // compare the two).
    if (const char* prep = std::getenv("KNEAD_SCENE_PREPARATION"); prep && std::strcmp(prep, "off") == 0)
        preparationOn_ = false;
    adaptive_.reset();
    if (AdaptiveQualityOn(options_)) adaptive_ = std::make_unique<AdaptiveQuality>(renderer_->Quality());
    UpdateDrawableSize();
    Log::Info("window " + std::to_string(drawWidth_) + "x" + std::to_string(drawHeight_) + ", " +
              renderer_->Description() + ", quality " + QualityName(level));

    audio_.Open();

    fixedStep_ = !options_.recordFile.empty() || !options_.replayFile.empty();
    // Recorded positions are drawable pixels: a window shrunk to fit the desktop records at
    // its own size, and only a replay at that size presses the same places.
    if (!options_.recordFile.empty() && (drawWidth_ != options_.screenWidth || drawHeight_ != options_.screenHeight))
        Log::Warning("recording at the window's size " + std::to_string(drawWidth_) + "x" + std::to_string(drawHeight_) +
                     ", not --screen " + std::to_string(options_.screenWidth) + "x" +
                     std::to_string(options_.screenHeight) + ": replay it with --screen " +
                     std::to_string(drawWidth_) + "x" + std::to_string(drawHeight_));
    if (!options_.screenshotFile.empty() && options_.screenshotFrame <= 0 && options_.frames <= 0) keepLastFrame_ = true;
    lastCounter_ = 0;
    pacer_.Reset();
    return true;
}

void SdlFrontEnd::UpdateDrawableSize() {
    if (!window_) return;
    SDL_GetWindowSize(Win(window_), &windowWidth_, &windowHeight_);
    SDL_GL_GetDrawableSize(Win(window_), &drawWidth_, &drawHeight_);
    if (drawWidth_ <= 0 || drawHeight_ <= 0) {
        drawWidth_ = windowWidth_;
        drawHeight_ = windowHeight_;
    }
    Screen::SetSize(drawWidth_, drawHeight_);
}

void SdlFrontEnd::InstallRecordReplay(World& world) {
    recordReplayInstalled_ = true;
    UiEventSystem& ui = world.System<UiEventSystem>();
    // The app runner may have set these up already (it does so for headless runs too); a file
    // that cannot be used ends the run, as it does there.
    if (!knead::InstallRecordReplay(ui, options_.replayFile, options_.recordFile)) RequestQuit();
}

void SdlFrontEnd::Feed(World& world, const PointerEvent& e) {
    UiEventSystem& ui = world.System<UiEventSystem>();
    // During a replay the player's own pointer would change what the recording meant.
    if (const PointerEventSource* r = ui.Replayer(); r && !r->Finished()) return;
    // A touch on the picture kept while a scene is prepared is not one on the scene.
    if (preparing_ || waitingFirstFrame_) return;
    ui.Feed(e);
}

void SdlFrontEnd::UpdatePause(World& world) {
    bool paused = !focused_ || minimized_ || background_;
    if (paused != world.AppPaused()) world.SetAppPaused(paused);
}

int SdlFrontEnd::PointerIdForFinger(int64_t finger, bool create) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    int id = nextPointerId_++;
    fingers_[finger] = id;
    return id;
}

bool SdlFrontEnd::PumpEvents(World& world) {
    if (!window_) return false;
    frameStart_ = std::chrono::steady_clock::now();  // a frame's work runs from here to its swap
    if (!recordReplayInstalled_) InstallRecordReplay(world);
    bool keepRunning = true;
    // Mouse coordinates are window units; the pointer works in drawable pixels, y up.
    auto mousePixels = [&](int x, int y) {
        float sx = windowWidth_ > 0 ? static_cast<float>(drawWidth_) / windowWidth_ : 1.0f;
        float sy = windowHeight_ > 0 ? static_cast<float>(drawHeight_) / windowHeight_ : 1.0f;
        return Vec2{(static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(windowHeight_ - y) - 0.5f) * sy};
    };
    auto fingerPixels = [&](float x, float y) {
        return Vec2{x * static_cast<float>(drawWidth_), (1.0f - y) * static_cast<float>(drawHeight_)};
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            keepRunning = false;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            background_ = true;
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            background_ = false;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE: keepRunning = false; break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED: UpdateDrawableSize(); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
            case SDL_WINDOWEVENT_MINIMIZED: minimized_ = true; break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED: minimized_ = false; break;
            default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL repeats every touch as a mouse event; the touch itself is handled below.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                if (mouseDown_) break;
                mouseDown_ = true;
                Feed(world, PointerEvent{0, mousePixels(e.button.x, e.button.y), PointerPhase::Down});
            } else {
                if (!mouseDown_) break;
                mouseDown_ = false;
                Feed(world, PointerEvent{0, mousePixels(e.button.x, e.button.y), PointerPhase::Up});
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            Feed(world, PointerEvent{0, mousePixels(e.motion.x, e.motion.y), PointerPhase::Move});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            Vec2 p = fingerPixels(e.tfinger.x, e.tfinger.y);
            if (e.type == SDL_FINGERDOWN) {
                Feed(world, PointerEvent{PointerIdForFinger(e.tfinger.fingerId, true), p, PointerPhase::Down});
            } else {
                int id = PointerIdForFinger(e.tfinger.fingerId, false);
                if (id < 0) break;
                if (e.type == SDL_FINGERUP) {
                    Feed(world, PointerEvent{id, p, PointerPhase::Up});
                    fingers_.erase(e.tfinger.fingerId);
                } else {
                    Feed(world, PointerEvent{id, p, PointerPhase::Move});
                }
            }
            break;
        }
        default: break;
        }
    }
    UpdatePause(world);
    return keepRunning;
}

void SdlFrontEnd::Draw(const World& world) {
    if (!renderer_) return;
    renderer_->Render(world, drawWidth_, drawHeight_);
}

void SdlFrontEnd::FinishGpu() {
    if (renderer_) glFinish();
}

bool SdlFrontEnd::ReadPixels(std::vector<uint8_t>& rgbaTopDown) {
    if (!renderer_) return false;
    return Screenshot::ReadFramebuffer(drawWidth_, drawHeight_, rgbaTopDown);
}

void SdlFrontEnd::Swap() {
    if (window_) SDL_GL_SwapWindow(Win(window_));
}

bool SdlFrontEnd::ScreenshotDue(int64_t frame) const {
    if (options_.screenshotFile.empty() || screenshotDone_) return false;
    const int64_t target = options_.screenshotFrame > 0 ? options_.screenshotFrame : options_.frames;
    return target > 0 && frame == target;
}

bool SdlFrontEnd::DeferForPreparation(World& world, int64_t frame) {
    const uint64_t loads = world.SceneLoads();
    if (loads == presentedLoads_ || preparing_) return false;
    // A frame a screenshot was asked of is drawn as it stands (and its scene's uploads with it).
    const auto drawNow = [&] {
        waitingFirstFrame_ = sceneReady_ = false;
        return false;
    };
    if (loads != preparedLoads_) {
        // The load frame. Only where the loop waits for a preparation, with a picture on the
        // screen to keep meanwhile.
        if (!loopPrepares_ || !preparationOn_ || framesShown_ == 0 || ScreenshotDue(frame)) return drawNow();
        preparedLoads_ = loads;
        waitingFirstFrame_ = true;
        sceneReady_ = false;
        preparingFrames_ = 0;
        preparingMs_ = 0;
    } else if (waitingFirstFrame_) {
        // The scene's first frame of the world has run (its first-frame calls set up what it
        // shows): prepare that.
        waitingFirstFrame_ = false;
        if (ScreenshotDue(frame) || renderer_->BeginPreparation(world, drawWidth_, drawHeight_) == 0) return drawNow();
        preparing_ = true;
    } else {
        return false;  // prepared: drawn now
    }
    EndLoaderFrame();
    return true;
}

void SdlFrontEnd::EndLoaderFrame() {
    const auto now = std::chrono::steady_clock::now();
    ++preparingFrames_;
    preparingMs_ += std::chrono::duration<double, std::milli>(now - frameStart_).count();
    // Neither a loader frame's length (the load, the uploads) nor the next one's is a step of
    // play, nor what the quality costs. The picture on the screen is still: no sleep, the time
    // goes to the load.
    loadFrameDrawn_ = true;
    if (adaptive_) adaptive_->Restart(std::chrono::duration<double>(now.time_since_epoch()).count());
    pacer_.Reset();
}

bool SdlFrontEnd::PrepareFrame(World& /*world*/) {
    loopPrepares_ = true;
    if (!preparing_ || !renderer_) return false;
    // A frame's period of steps (one at least), then the frame is over.
    const int fps = TargetFrameRate() > 0 ? TargetFrameRate() : 60;
    const auto deadline = frameStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                            std::chrono::duration<double>(1.0 / fps));
    if (renderer_->ContinuePreparation(deadline)) {
        preparing_ = false;
        sceneReady_ = true;
    }
    EndLoaderFrame();
    return true;
}

void SdlFrontEnd::Present(World& world, int64_t frame) {
    if (!renderer_) return;
    bool drawsNewScene = false;
    // A scene just loaded is prepared in the loader frames that follow its first frame of the
    // world (PrepareFrame) rather than in one long first frame drawn: until then nothing is
    // drawn or swapped, so the picture before the load stays on the screen, and no sound
    // starts before the scene shows.
    if (DeferForPreparation(world, frame)) return;
    if (world.SceneLoads() != presentedLoads_) {
        presentedLoads_ = world.SceneLoads();
        loadFrameDrawn_ = true;
        drawsNewScene = true;
    }
    const auto drawStart = std::chrono::steady_clock::now();
    Draw(world);
    const auto drawEnd = std::chrono::steady_clock::now();
    // A new scene's first frame drawn without a preparation is loading (uploads, shader builds,
    // the driver's first draws of everything): it is finished here, so its rasterising, which a
    // driver may still be doing after the swap, does not fall into the first frame of play (70 ms
    // at 1080 x 1920 on llvmpipe's four threads). It is the same work, done once per scene, in
    // the frame that already shows the load. A prepared scene's first frame is an ordinary one.
    if (drawsNewScene && !sceneReady_) FinishGpu();
    if (drawsNewScene) sceneReady_ = false;
    const auto finishEnd = std::chrono::steady_clock::now();
    if (!options_.screenshotFile.empty() && !screenshotDone_) {
        if (ScreenshotDue(frame)) {
            std::string error;
            if (Screenshot::Capture(options_.screenshotFile, drawWidth_, drawHeight_, error))
                Log::Info("screenshot of frame " + std::to_string(frame) + " written to " + options_.screenshotFile);
            else
                screenshotProblem_ = error;
            screenshotDone_ = true;
        } else if (keepLastFrame_) {
            // The run's length is not known in advance: keep every frame until the last.
            if (ReadPixels(lastFrame_)) {
                lastFrameWidth_ = drawWidth_;
                lastFrameHeight_ = drawHeight_;
            }
        }
    }
    audio_.Update(world);
    Swap();
    ++framesShown_;
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - frameStart_).count();
    if (options_.frameStats) {
        frameStats_.Add(frame, ms, world.ActiveSceneName(), drawsNewScene);
        if (!drawsNewScene) RecordRender(world, frame, ms);
        auto between = [](auto from, auto to) { return std::chrono::duration<double, std::milli>(to - from).count(); };
        if (drawsNewScene || world.ActiveSceneName() != launch_.scene) {
            launch_.scene = world.ActiveSceneName();
            launch_.firstFrameMs = ms;
            launch_.worldMs = between(frameStart_, drawStart);
            launch_.drawMs = between(drawStart, drawEnd);
            launch_.finishMs = between(drawEnd, finishEnd);
            launch_.preparingFrames = drawsNewScene ? preparingFrames_ : 0;
            launch_.preparingMs = drawsNewScene ? preparingMs_ : 0;
            const GlFrameCounters& made = renderer_->LastFrame();
            launch_.programsBuilt = made.programsBuilt;
            launch_.newTextureBytes = made.newTextureBytes;
            launch_.newBufferBytes = made.newBufferBytes;
        }
        if (!launchReported_ && PlayerCanPress(world)) {
            launchReported_ = true;
            launch_.frame = frame;
            launch_.interactiveMs = between(LaunchTime(), now);
            frameStats_.SetLaunch(launch_);
        }
    }
    if (drawsNewScene) {
        preparingFrames_ = 0;
        preparingMs_ = 0;
    }
    // A load frame's time is loading, not what the quality costs, nor are the frames of a loading
    // screen (the moment of play the game names none).
    const double seconds = std::chrono::duration<double>(now.time_since_epoch()).count();
    MomentLabeller labeller = CurrentMomentLabeller();
    if (adaptive_ && (drawsNewScene || (labeller && !labeller(world)))) {
        adaptive_->Restart(seconds);
    } else if (adaptive_ && adaptive_->AddFrame(ms, seconds)) {
        renderer_->SetQuality(adaptive_->Current());
        const QualitySettings& q = adaptive_->Current();
        Log::Info("frame " + std::to_string(frame) + ", " + std::to_string(SDL_GetTicks() / 100 / 10.0).substr(0, 5) +
                  " s: quality step " + std::to_string(adaptive_->Step()) + " of " + std::to_string(adaptive_->StepCount() - 1) +
                  ": scale " + std::to_string(q.renderScale).substr(0, 5) + ", MSAA " + std::to_string(q.msaaSamples) +
                  ", shadows " + (q.shadows ? std::to_string(q.shadowMapSize) : std::string("off")));
    }
    WaitForFrameBudget();
}

// The frame's render counters under its moment of play; with --overdraw, every 30th frame and
// the first of each moment drawn once more to count its fragments (after the frame's time was
// taken, so the count's render is not in it).
void SdlFrontEnd::RecordRender(World& world, int64_t frame, double ms) {
    MomentLabeller labeller = CurrentMomentLabeller();
    const char* label = labeller ? labeller(world) : nullptr;
    const std::string moment = label && *label ? std::string(label) : world.ActiveSceneName();
    OverdrawFigure overdraw;
    const bool newMoment = moment != lastMoment_;
    lastMoment_ = moment;
    const bool measured = options_.overdraw && (newMoment || frame % 30 == 0) &&
                          renderer_->MeasureOverdraw(world, drawWidth_, drawHeight_, overdraw);
    frameStats_.AddRender(moment, ms, renderer_->LastFrame(), measured ? &overdraw : nullptr);
}

void SdlFrontEnd::WaitForFrameBudget() {
    int fps = TargetFrameRate();
    if (!pacing_ || fps <= 0) {
        pacer_.Reset();
        return;
    }
    double now = static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
    double wait = pacer_.WaitAfterFrame(now, 1.0 / fps);
    // A sleep, never a spin: the thread gives the CPU back (battery and heat); waking up a
    // fraction of a millisecond late only shortens the next frame's wait.
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

float SdlFrontEnd::FrameTime() {
    uint64_t now = SDL_GetPerformanceCounter();
    uint64_t last = lastCounter_;
    lastCounter_ = now;
    if (fixedStep_ || last == 0) return kFixedFrameTime;
    if (loadFrameDrawn_) {
        // The last frame loaded a scene and uploaded what it shows: its length is loading, not
        // play. Simulating it would start the scene with a quarter second of physics steps in
        // one frame (a stall of its own) and a visible jump.
        loadFrameDrawn_ = false;
        return kFixedFrameTime;
    }
    double dt = static_cast<double>(now - last) / static_cast<double>(SDL_GetPerformanceFrequency());
    // A stall (a dragged window, a debugger) must not turn into one giant step.
    if (dt > 0.25) dt = 0.25;
    if (dt < 1e-4) dt = 1e-4;
    return static_cast<float>(dt);
}

void SdlFrontEnd::Close() {
    if (options_.frameStats && !frameStatsPrinted_) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::fputs(frameStats_.Report(static_cast<double>(usage.ru_maxrss) / 1024.0).c_str(), stdout);
        std::fflush(stdout);
        frameStatsPrinted_ = true;
    }
    if (keepLastFrame_ && !screenshotDone_ && !lastFrame_.empty()) {
        std::string error;
        if (Screenshot::WritePng(options_.screenshotFile, lastFrameWidth_, lastFrameHeight_, lastFrame_, error))
            Log::Info("screenshot of the last frame written to " + options_.screenshotFile);
        else
            screenshotProblem_ = error;
        screenshotDone_ = true;
    }
    if (!options_.screenshotFile.empty() && !screenshotDone_ && renderer_) {
        screenshotProblem_ = "the run ended before frame " +
                             std::to_string(options_.screenshotFrame > 0 ? options_.screenshotFrame : options_.frames);
        screenshotDone_ = true;
    }
    audio_.Close();
    preparing_ = waitingFirstFrame_ = false;
    if (renderer_ && context_) SDL_GL_MakeCurrent(Win(window_), static_cast<SDL_GLContext>(context_));
    renderer_.reset();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(Win(window_));
    context_ = nullptr;
    window_ = nullptr;
    if (sdlStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_Quit();
        sdlStarted_ = false;
    }
}

void SdlFrontEnd::PushMouseButton(int x, int y, bool down, bool fromTouch) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = fromTouch ? SDL_TOUCH_MOUSEID : 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void SdlFrontEnd::PushMouseMotion(int x, int y, bool fromTouch) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = fromTouch ? SDL_TOUCH_MOUSEID : 0;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

void SdlFrontEnd::PushFinger(int64_t finger, float x, float y, int phase) {
    SDL_Event e{};
    e.type = phase == 0 ? SDL_FINGERDOWN : phase == 1 ? SDL_FINGERMOTION : SDL_FINGERUP;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = 1;
    SDL_PushEvent(&e);
}

void SdlFrontEnd::PushFocus(bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
}

void SdlFrontEnd::PushWindowClose() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
}

}  // namespace knead
