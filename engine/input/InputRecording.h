// The replay file format for timed pointer events (knead --record / --replay): JSON lines, or
// one JSON array, of {"frame", "pointer", "phase", "x", "y"}. See docs/input.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/PointerEvent.h"

namespace knead {

struct RecordedPointerEvent {
    int64_t frame = 0;
    PointerEvent event;
};

class InputRecording {
  public:
    // One compact JSON object, keys in the order frame, pointer, phase, x, y; no newline.
    static std::string FormatLine(const RecordedPointerEvent& e);
    // Reads JSON lines or a JSON array. On failure `error` names the line (or array entry)
    // and the problem, and `out` is left empty.
    static bool Parse(const std::string& text, std::vector<RecordedPointerEvent>& out,
                      std::string& error);
    // Logs one error naming the file when it cannot be read or parsed.
    static bool ReadFile(const std::string& path, std::vector<RecordedPointerEvent>& out);
    // Writes JSON lines; logs one error naming the file on failure.
    static bool WriteFile(const std::string& path, const std::vector<RecordedPointerEvent>& events);
};

}  // namespace knead
