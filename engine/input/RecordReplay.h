// Attaches a replay file and a recording file to a world's event system: the one place where
// both are set up, for headless and windowed runs alike.
#pragma once

#include <string>

namespace knead {

class UiEventSystem;

// Loads `replayFile` (when given and nothing replays yet) and opens `recordFile` (when given and
// nothing records yet). False when either cannot be used; the reason is logged, naming the file,
// and the run must not go on: a replay without its events or a recording that cannot be kept
// would mean nothing.
bool InstallRecordReplay(UiEventSystem& ui, const std::string& replayFile,
                         const std::string& recordFile);

}  // namespace knead
