// Feeds recorded pointer events back to the event system at the frames they were recorded in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/InputRecording.h"
#include "engine/ui/PointerTaps.h"

namespace knead {

class InputReplayer : public PointerEventSource {
  public:
    // Reads a replay file; false with one logged error naming the file (nothing is loaded).
    bool Load(const std::string& path);
    void SetEvents(std::vector<RecordedPointerEvent> events);

    // Feeds every event not yet fed whose frame number is at most `frame`, in file order.
    void FeedDue(int64_t frame, UiEventSystem& system) override;

    bool Finished() const override { return next_ >= events_.size(); }
    // Frame of the last event (0 for an empty recording): a replay run can stop after it.
    int64_t LastFrame() const { return events_.empty() ? 0 : events_.back().frame; }
    const std::vector<RecordedPointerEvent>& Events() const { return events_; }

  private:
    std::vector<RecordedPointerEvent> events_;
    size_t next_ = 0;
};

}  // namespace knead
