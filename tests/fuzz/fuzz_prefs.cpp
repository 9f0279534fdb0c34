// prefs.json as the store reads it: any text is either loaded whole or refused with a reason.
#include "FuzzSupport.h"
#include "engine/io/PrefStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (knead::fuzz::Quiet(), true);
    (void)init;
    knead::PrefStore store;
    std::string error;
    if (store.LoadJsonText(knead::fuzz::Text(data, size), &error)) {
        // What was loaded must write out and read back to the same text.
        std::string text = store.ToJsonText();
        knead::PrefStore again;
        if (!again.LoadJsonText(text, &error) || again.ToJsonText() != text) __builtin_trap();
    }
    return 0;
}
