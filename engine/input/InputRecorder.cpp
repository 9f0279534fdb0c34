// Recording dispatched pointer events to memory and to a replay file.
#include "engine/input/InputRecorder.h"

#include "engine/base/Log.h"

namespace knead {

// Keeps each event in memory and, between Open and Close, also appends it to a file, so losing the
// file never loses the in-memory list.
InputRecorder::~InputRecorder() {
    Close();
}

bool InputRecorder::Open(const std::string& path) {
    Close();
    file_.open(path, std::ios::binary | std::ios::trunc);
    if (!file_) {
        Log::Error("Cannot write replay file " + path);
        // A fresh stream drops the failed state.
        file_ = std::ofstream();
        return false;
    }
    path_ = path;
    writeErrorReported_ = false;
    return true;
}

void InputRecorder::Close() {
    if (file_.is_open()) file_.close();
}

void InputRecorder::Record(int64_t frame, const PointerEvent& event) {
    RecordedPointerEvent e{frame, event};
    events_.push_back(e);
    if (!file_.is_open()) return;
    file_ << InputRecording::FormatLine(e) << '\n';
    file_.flush();
    // Disk errors are logged once per opened file, because a failed stream would otherwise report
    // again on every event.
    if (!file_ && !writeErrorReported_) {
        writeErrorReported_ = true;
        Log::Error("Cannot write replay file " + path_ + ": events from frame " +
                   std::to_string(frame) + " on are missing from it");
    }
}

}  // namespace knead
