// The analytics queue file left by an earlier run: opened, used and compacted.
#include "FuzzSupport.h"
#include "engine/services/analytics/EventQueue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (knead::fuzz::Quiet(), true);
    (void)init;
    const std::string path = knead::fuzz::Scratch() + "/queue.log";
    knead::fuzz::WriteFile(path, data, size);
    knead::EventQueue queue(path, 64);
    if (queue.Open()) {
        (void)queue.Peek(8);
        queue.Append("{\"event\":\"fuzz\"}");
        queue.Remove(2);
        queue.Compact();
    }
    queue.Close();
    return 0;
}
