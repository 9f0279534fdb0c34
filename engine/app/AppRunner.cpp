// Start-up and the frame loop. Headless runs use a fixed frame time of 1/60 s, so a run is
// the same for the same seed on every machine.
#include "engine/app/AppRunner.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/io/DataFolderLock.h"
#include "engine/io/PrefStore.h"
#include "engine/app/AppInfo.h"
#include "engine/app/Signals.h"
#include "engine/input/RecordReplay.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiEventSystem.h"

namespace knead {

namespace {
FrontEndFactory g_frontEndFactory = nullptr;
// Filled by static initialisers of other libraries: function-local so they exist in time.
std::vector<AppStartHook>& StartHooks() {
    static std::vector<AppStartHook> hooks;
    return hooks;
}
std::vector<AppEndHook>& EndHooks() {
    static std::vector<AppEndHook> hooks;
    return hooks;
}

bool HasDisplay() {
    const char* drv = std::getenv("SDL_VIDEODRIVER");
    if (drv && *drv) return true;  // offscreen or an explicit driver
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

bool ReportContentFailure() {
    ContentFailure failure = AssetStore::FirstFailure();
    if (failure.path.empty()) return false;
    std::fprintf(stderr, "knead: the content file %s cannot be loaded: %s (the game's content is damaged; reinstall it)\n",
                 failure.path.c_str(), failure.reason.c_str());
    return true;
}

void SetFrontEndFactory(FrontEndFactory factory) { g_frontEndFactory = factory; }

std::chrono::steady_clock::time_point LaunchTime() {
    static const std::chrono::steady_clock::time_point launch = std::chrono::steady_clock::now();
    return launch;
}

namespace {
// Taken while the program starts up, before main.
[[maybe_unused]] const std::chrono::steady_clock::time_point g_launchTaken = LaunchTime();
}  // namespace

namespace {
MomentLabeller g_momentLabeller = nullptr;
}
void SetMomentLabeller(MomentLabeller labeller) { g_momentLabeller = labeller; }
MomentLabeller CurrentMomentLabeller() { return g_momentLabeller; }
void AddAppStartHook(AppStartHook hook) { StartHooks().push_back(hook); }
void AddAppEndHook(AppEndHook hook) { EndHooks().push_back(hook); }

std::string DefaultContentDir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::path dir = exe.parent_path() / "content";
        if (std::filesystem::is_directory(dir, ec)) return dir.string();
    }
    return "content";
}

int RunApp(const Options& options, RunSummary* summary, FrameObserver observer) {
    if (!options.dataDir.empty()) SetDataDir(options.dataDir);
    std::string contentDir = options.contentDir.empty() ? DefaultContentDir() : options.contentDir;
    if (!std::filesystem::is_directory(contentDir)) {
        std::fprintf(stderr, "knead: content folder not found: %s\n", contentDir.c_str());
        return 2;
    }
    AssetStore::SetContentRoot(contentDir);
    AssetStore::ClearFailure();
    uint64_t seed = options.seed ? *options.seed : 1;
    Random::Seed(seed);
    // Held until the run ends: a second game on the same folder would race this one's saves.
    DataFolderLock folderLock;
    std::string lockError;
    if (!folderLock.Acquire(DataDir(), lockError)) {
        std::fprintf(stderr, "knead: %s\n", lockError.c_str());
        return 2;
    }
    Prefs::Open(DataDir() + "/prefs.json");
    InstallQuitSignalHandlers();

    std::unique_ptr<FrontEnd> frontEnd;
    bool windowed = false;
    if (!options.headless) {
        std::string message;
        if (!g_frontEndFactory) {
            message = "this build has no window support";
        } else if (!HasDisplay()) {
            message = "no display found";
        } else {
            frontEnd = g_frontEndFactory();
            if (frontEnd && frontEnd->Open(options, message)) windowed = true;
            else frontEnd.reset();
        }
        if (!windowed) std::printf("knead: %s; running the headless demo instead\n", message.c_str());
        if (!windowed && !options.screenshotFile.empty()) {
            std::fprintf(stderr, "knead: no screenshot: %s, and a headless run draws nothing\n", message.c_str());
            return 1;
        }
    }
    // A window sets the screen to its drawable size; without one the run has the size it was
    // given, so a recording replays at the size it was made at and canvases lay out for it.
    if (!windowed) Screen::SetSize(options.screenWidth, options.screenHeight);
    // Without a window nobody would see a browser page: links are only logged.
    for (AppStartHook hook : StartHooks()) hook(windowed);

    int exitCode = 0;
    {
        World world;
        std::string start = options.scene.empty() ? kStartScene : options.scene;
        if (!world.LoadSceneNow(start)) {
            if (!ReportContentFailure())
                std::fprintf(stderr, "knead: cannot load the scene \"%s\"\n", start.c_str());
            return 2;
        }
        // Recorded input, for headless and windowed runs alike (the front end keeps these).
        UiEventSystem& ui = world.System<UiEventSystem>();
        if (!InstallRecordReplay(ui, options.replayFile, options.recordFile)) return 2;  // logged
        if (!windowed)
            std::printf("knead %s headless: seed %llu, screen %dx%d, data %s, scene %s\n", AppVersion().c_str(),
                        static_cast<unsigned long long>(seed), Screen::Width(), Screen::Height(), DataDir().c_str(),
                        start.c_str());
        // Headless demo without limits: ten seconds of game time.
        int64_t frameLimit = options.frames;
        if (!windowed && frameLimit == 0 && options.seconds <= 0) frameLimit = 600;
        bool contentFailed = false;
        std::string lastScene = world.ActiveSceneName();
        int64_t frame = 0;
        while (!QuitRequested()) {
            if (frameLimit > 0 && frame >= frameLimit) break;
            if (options.seconds > 0 && Time::TimeSinceStart() + 1e-9 >= options.seconds) break;
            float dt = 1.0f / 60.0f;
            if (windowed) {
                if (!frontEnd->PumpEvents(world)) break;
                // The loader frames after a scene load: the world waits for the scene's uploads.
                if (frontEnd->PrepareFrame(world)) continue;
                dt = frontEnd->FrameTime();
            }
            world.RunFrame(dt);
            ++frame;
            // A content file that cannot be read leaves the game without part of itself (a
            // scene, a controller): the run ends here rather than wait on a stage that cannot
            // come, and saves nothing more.
            if (ReportContentFailure()) {
                contentFailed = true;
                exitCode = 2;
                break;
            }
            if (world.ActiveSceneName() != lastScene) {
                lastScene = world.ActiveSceneName();
                if (!windowed) {
                    std::printf("frame %lld: scene %s\n", static_cast<long long>(frame), lastScene.c_str());
                    std::fflush(stdout);  // seen at once by whoever watches a long run's output
                }
            }
            if (windowed) frontEnd->Present(world, frame);
            if (observer) observer(world, frame);
        }
        if (!contentFailed) {
            world.Quit();
            Prefs::Save();
        }
        if (summary) {
            summary->frames = frame;
            summary->gameSeconds = Time::TimeSinceStart();
            summary->scene = world.ActiveSceneName();
            summary->windowed = windowed;
        }
        if (!windowed)
            std::printf("ran %lld frames (%.2f s of game time), ending in scene %s\n", static_cast<long long>(frame),
                        Time::TimeSinceStart(), world.ActiveSceneName().c_str());
    }
    if (frontEnd) {
        frontEnd->Close();
        if (std::string problem = frontEnd->ScreenshotProblem(); !problem.empty()) {
            std::fprintf(stderr, "knead: no screenshot: %s\n", problem.c_str());
            if (exitCode == 0) exitCode = 1;
        }
    }
    for (AppEndHook hook : EndHooks()) hook();
    ClearQuitRequest();
    return exitCode;
}

}  // namespace knead
