// The browser side of the app: the SDL front end on Emscripten's canvas (WebGL 2 through the
// GLES 3.0 renderer), paused while the page is hidden,
// the canvas kept portrait and letterboxed, and the data folder synced to IndexedDB.
#pragma once

#include <cstdint>
#include <string>

#include "engine/backends/sdl/SdlFrontEnd.h"

namespace knead {

class WebFrontEnd : public SdlFrontEnd {
public:
    bool Open(const Options& options, std::string& message) override;
    bool PumpEvents(World& world) override;
    void Present(World& world, int64_t frame) override;
    // Whether the page is in the background (another tab, a locked phone).
    bool PageHidden() const { return reportedHidden_; }

private:
    void SyncDataIfChanged();

    std::string dataSignature_;
    bool dataSeen_ = false;
    bool reportedHidden_ = false;
};

}  // namespace knead
