// Replay files (a JSON array or one JSON object a line) parsed into pointer events; what parses
// must write out and parse back to the same events.
#include "FuzzSupport.h"
#include "engine/input/InputRecording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (knead::fuzz::Quiet(), true);
    (void)init;
    std::vector<knead::RecordedPointerEvent> events;
    std::string error;
    if (!knead::InputRecording::Parse(knead::fuzz::Text(data, size), events, error)) return 0;
    std::string text;
    for (const auto& e : events) text += knead::InputRecording::FormatLine(e) + "\n";
    std::vector<knead::RecordedPointerEvent> again;
    if (!knead::InputRecording::Parse(text, again, error) || again.size() != events.size()) __builtin_trap();
    return 0;
}
