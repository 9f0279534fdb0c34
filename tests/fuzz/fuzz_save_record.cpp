// The save record: stored text read through the record's field list, then written back.
#include "FuzzSupport.h"
#include "engine/scene/JsonRecord.h"
#include "game/core/PlayerData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (knead::fuzz::Quiet(), true);
    (void)init;
    knead::PlayerData record;
    std::string error;
    if (knead::FromJsonText(knead::fuzz::Text(data, size), record, &error)) {
        std::string text = knead::ToJsonText(record);
        knead::PlayerData again;
        if (!knead::FromJsonText(text, again, &error) || knead::ToJsonText(again) != text) __builtin_trap();
    }
    return 0;
}
