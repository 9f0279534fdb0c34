// The web front end, made by the web runner (engine/backends/web/WebRunner.cpp).
#include "engine/backends/web/WebFrontEnd.h"

#include <SDL2/SDL.h>
#include <dirent.h>
#include <emscripten.h>
#include <sys/stat.h>

#include <atomic>

#include "engine/app/AppInfo.h"
#include "engine/base/Log.h"

namespace knead {

namespace {

std::atomic<bool> g_pageHidden{false};

// Writes the data folder's in-memory copy to IndexedDB; a sync already running is followed by
// one more, so the last save always reaches the disk.
EM_JS(void, knead_web_sync_data, (), {
    if (typeof Module.kneadSyncData === 'function') Module.kneadSyncData();
});

// SDL reports the page's visibility as window shown and hidden events; the game pauses on the
// app's background events, which are queued from here.
int WatchVisibility(void*, SDL_Event* e) {
    if (e->type == SDL_WINDOWEVENT) {
        if (e->window.event == SDL_WINDOWEVENT_HIDDEN) g_pageHidden = true;
        if (e->window.event == SDL_WINDOWEVENT_SHOWN) g_pageHidden = false;
    }
    return 0;
}

}  // namespace

bool WebFrontEnd::Open(const Options& options, std::string& message) {
    if (!SdlFrontEnd::Open(options, message)) return false;
    // The browser's animation frames pace the loop; the desktop's sleeping pacer would only
    // block the page.
    SetFramePacing(false);
    SDL_AddEventWatch(WatchVisibility, nullptr);
    Log::Info("web front end: " + GlDescription());
    return true;
}

bool WebFrontEnd::PumpEvents(World& world) {
    bool hidden = g_pageHidden;
    if (hidden != reportedHidden_) {
        reportedHidden_ = hidden;
        SDL_Event e{};
        e.type = hidden ? SDL_APP_DIDENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
        SDL_PushEvent(&e);
    }
    return SdlFrontEnd::PumpEvents(world);
}

void WebFrontEnd::Present(World& world, int64_t frame) {
    SdlFrontEnd::Present(world, frame);
    // The page's tests and load-time figures wait for this line.
    if (frame == 1) Log::Info("web front end: first frame drawn");
    SyncDataIfChanged();
}

void WebFrontEnd::SyncDataIfChanged() {
    // The saves go through the atomic file writer into the in-memory copy of the data folder;
    // a change of any file's size or time there is a save to copy to IndexedDB.
    std::string signature;
    const std::string& dir = DataDir();
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* entry = readdir(d)) {
            struct stat st {};
            std::string path = dir + "/" + entry->d_name;
            if (entry->d_name[0] == '.' || stat(path.c_str(), &st) != 0) continue;
            signature += entry->d_name;
            signature += ':' + std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) + '.' +
                         std::to_string(st.st_mtim.tv_nsec) + ';';
        }
        closedir(d);
    }
    if (dataSeen_ && signature == dataSignature_) return;
    bool first = !dataSeen_;
    dataSeen_ = true;
    dataSignature_ = signature;
    if (!first) knead_web_sync_data();
}

}  // namespace knead
