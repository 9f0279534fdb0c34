// Replaying recorded pointer events frame by frame.
#include "engine/input/InputReplayer.h"

#include "engine/ui/UiEventSystem.h"

namespace knead {

// Holds a recording and a cursor into it: loading swaps in new events and rewinds, and FeedDue
// moves the cursor forward.
bool InputReplayer::Load(const std::string& path) {
    std::vector<RecordedPointerEvent> events;
    if (!InputRecording::ReadFile(path, events)) return false;
    SetEvents(std::move(events));
    return true;
}

void InputReplayer::SetEvents(std::vector<RecordedPointerEvent> events) {
    events_ = std::move(events);
    next_ = 0;
}

void InputReplayer::FeedDue(int64_t frame, UiEventSystem& system) {
    // The scan stops at the first later frame: with frames 3, 9, 5, the 5 waits for 9.
    while (next_ < events_.size() && events_[next_].frame <= frame)
        system.Feed(events_[next_++].event);
}

}  // namespace knead
