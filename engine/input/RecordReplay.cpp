// Record and replay set-up shared by the app runner and the front ends.
#include "engine/input/RecordReplay.h"

#include <memory>

#include "engine/input/InputRecorder.h"
#include "engine/input/InputReplayer.h"
#include "engine/ui/UiEventSystem.h"

namespace knead {

bool InstallRecordReplay(UiEventSystem& ui, const std::string& replayFile,
                         const std::string& recordFile) {
    if (!replayFile.empty() && !ui.Replayer()) {
        auto replayer = std::make_shared<InputReplayer>();
        if (!replayer->Load(replayFile)) return false;  // it logged why
        ui.SetReplayer(replayer);
    }
    if (!recordFile.empty() && !ui.Recorder()) {
        auto recorder = std::make_shared<InputRecorder>();
        if (!recorder->Open(recordFile)) return false;
        ui.SetRecorder(recorder);
    }
    return true;
}

}  // namespace knead
