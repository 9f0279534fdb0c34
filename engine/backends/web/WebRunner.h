// The browser's run of the app: the same start-up as RunApp, then one frame per animation
// frame of the page (the browser owns the loop; a blocking loop would freeze the tab).
#pragma once

#include <functional>

#include "engine/app/AppRunner.h"
#include "engine/app/CommandLine.h"

namespace knead {

// Called once the run ends (a quit, --frames or --seconds), with what RunApp would report.
using WebRunEnd = std::function<void(const RunSummary&)>;

// Starts the run and returns at once; false (after printing why) when it cannot start.
bool StartWebApp(const Options& options, FrameObserver observer = nullptr, WebRunEnd onEnd = nullptr);

}  // namespace knead
