// Taps on the event system's pointer stream: a sink sees every event it dispatches, a source
// feeds events in at their frames. The input layer's recorder and replayer implement them.
#pragma once

#include <cstdint>

#include "engine/ui/PointerEvent.h"

namespace knead {

class UiEventSystem;

class PointerEventSink {
  public:
    virtual ~PointerEventSink() = default;
    virtual void Record(int64_t frame, const PointerEvent& event) = 0;
};

class PointerEventSource {
  public:
    virtual ~PointerEventSource() = default;
    // Feeds every event due at or before `frame`.
    virtual void FeedDue(int64_t frame, UiEventSystem& system) = 0;
    virtual bool Finished() const = 0;
};

}  // namespace knead
