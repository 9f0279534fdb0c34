// Records the pointer events a run dispatches, with their frame numbers, for a later replay.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/input/InputRecording.h"
#include "engine/ui/PointerTaps.h"

namespace knead {

// With a file open, each event is written as one line and flushed at once, so a run that
// crashes still leaves every event it saw.
class InputRecorder : public PointerEventSink {
  public:
    InputRecorder() = default;
    ~InputRecorder() override;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Starts (truncates) a file; false with one logged error naming it.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return file_.is_open(); }
    const std::string& Path() const { return path_; }

    void Record(int64_t frame, const PointerEvent& event) override;
    // Everything recorded so far, file or not.
    const std::vector<RecordedPointerEvent>& Events() const { return events_; }

  private:
    std::vector<RecordedPointerEvent> events_;
    std::ofstream file_;
    std::string path_;
    bool writeErrorReported_ = false;
};

}  // namespace knead
