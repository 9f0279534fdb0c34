// The web run: start-up as on the desktop, frames from emscripten's main loop, and the quit
// path (save, close, analytics flushed) when the game asks to quit.
#include "engine/backends/web/WebRunner.h"

#include <emscripten.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/AppInfo.h"
#include "engine/app/Signals.h"
#include "engine/assets/Asset.h"
#include "engine/backends/web/WebFrontEnd.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/RecordReplay.h"
#include "engine/io/PrefStore.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/services/UrlOpener.h"
#include "engine/services/analytics/AnalyticsSinks.h"
#include "engine/ui/UiEventSystem.h"

namespace knead {

namespace {

struct WebRun {
    Options options;
    FrameObserver observer;
    WebRunEnd onEnd;
    std::unique_ptr<WebFrontEnd> frontEnd;
    std::unique_ptr<World> world;
    int64_t frame = 0;
    bool hiddenTiming = false;
    std::string scene;  // the active scene at the last frame
};

WebRun* g_run = nullptr;

// The pages shipped with the game are served beside its page: a new tab opens them there,
// without a handle back to the game's tab. False when the browser blocked the tab.
EM_JS(int, knead_open_page_tab, (const char* rel), {
    var tab = window.open(new URL(UTF8ToString(rel), window.location.href).href, '_blank');
    if (!tab) return 0;
    tab.opener = null;
    return 1;
});

bool OpenPageTab(const std::string& rel, std::string& problem) {
    if (knead_open_page_tab(rel.c_str())) return true;
    problem = "the browser did not open a new tab (pop-ups blocked?)";
    return false;
}

// `save` is false when the content failed: a game without part of itself saves nothing more.
void EndRun(bool save = true) {
    WebRun& run = *g_run;
    emscripten_cancel_main_loop();
    if (save) {
        run.world->Quit();
        Prefs::Save();
    }
    RunSummary summary;
    summary.frames = run.frame;
    summary.gameSeconds = Time::TimeSinceStart();
    summary.scene = run.world->ActiveSceneName();
    summary.windowed = true;
    run.world.reset();
    run.frontEnd->Close();
    ShutdownAnalytics(std::chrono::milliseconds(1500));
    ClearQuitRequest();
    if (run.onEnd) run.onEnd(summary);
    std::printf("knead: the run ended after %lld frames in scene %s\n", static_cast<long long>(summary.frames),
                summary.scene.c_str());
}

void Frame(void*) {
    WebRun& run = *g_run;
    const Options& o = run.options;
    if (QuitRequested() || (o.frames > 0 && run.frame >= o.frames) ||
        (o.seconds > 0 && Time::TimeSinceStart() + 1e-9 >= o.seconds)) {
        EndRun();
        return;
    }
    if (!run.frontEnd->PumpEvents(*run.world)) {
        EndRun();
        return;
    }
    // The loader frames after a scene load: the world waits while the scene's uploads are made.
    if (run.frontEnd->PrepareFrame(*run.world)) return;
    float dt = run.frontEnd->FrameTime();
    run.world->RunFrame(dt);
    // A content file that cannot be read ends the run, as on the desktop.
    if (ReportContentFailure()) {
        EndRun(false);
        return;
    }
    // The page has no threads: the analytics sinks write and send from here, never waiting.
    PumpAnalytics();
    ++run.frame;
    run.frontEnd->Present(*run.world, run.frame);
    // Each scene's first frame, in the console (the page's tests time the start window by it).
    if (run.world->ActiveSceneName() != run.scene) {
        run.scene = run.world->ActiveSceneName();
        std::printf("frame %lld: scene %s\n", static_cast<long long>(run.frame), run.scene.c_str());
    }
    if (run.observer) run.observer(*run.world, run.frame);
    // A hidden page gets no animation frames: a slow timer keeps the pause seen and the saves
    // going until the page shows again.
    bool hidden = run.frontEnd->PageHidden();
    if (hidden != run.hiddenTiming) {
        run.hiddenTiming = hidden;
        if (hidden) emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, 250);
        else emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    }
}

}  // namespace

bool StartWebApp(const Options& options, FrameObserver observer, WebRunEnd onEnd) {
    if (g_run) return false;
    if (!options.dataDir.empty()) SetDataDir(options.dataDir);
    std::string contentDir = options.contentDir.empty() ? std::string("/content") : options.contentDir;
    if (!std::filesystem::is_directory(contentDir)) {
        std::fprintf(stderr, "knead: content folder not found: %s\n", contentDir.c_str());
        return false;
    }
    AssetStore::SetContentRoot(contentDir);
    SetAnalyticsOnMainLoop(true);
    Random::Seed(options.seed ? *options.seed : 1);
    Prefs::Open(DataDir() + "/prefs.json");

    auto run = std::make_unique<WebRun>();
    run->options = options;
    run->observer = std::move(observer);
    run->onEnd = std::move(onEnd);
    run->frontEnd = std::make_unique<WebFrontEnd>();
    std::string message;
    if (!run->frontEnd->Open(options, message)) {
        std::fprintf(stderr, "knead: %s\n", message.c_str());
        return false;
    }
    SetUrlOpenerLogOnly(false);
    SetPlatformPageOpener(OpenPageTab);
    run->world = std::make_unique<World>();
    std::string start = options.scene.empty() ? kStartScene : options.scene;
    if (!run->world->LoadSceneNow(start)) {
        std::fprintf(stderr, "knead: cannot load the scene \"%s\"\n", start.c_str());
        return false;
    }
    UiEventSystem& ui = run->world->System<UiEventSystem>();
    if (!InstallRecordReplay(ui, options.replayFile, options.recordFile)) return false;
    std::printf("knead %s in the browser: seed %llu, data %s, scene %s\n", AppVersion().c_str(),
                static_cast<unsigned long long>(options.seed ? *options.seed : 1), DataDir().c_str(), start.c_str());
    g_run = run.release();
    // One frame per animation frame; main returns and the browser keeps the page running.
    emscripten_set_main_loop_arg(Frame, nullptr, 0, false);
    return true;
}

}  // namespace knead
