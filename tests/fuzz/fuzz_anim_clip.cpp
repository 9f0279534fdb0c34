// Animation clips read from their JSON documents.
#include "FuzzSupport.h"
#include "engine/anim/AnimationClip.h"

// Parses the input as JSON with exceptions off and passes only well-formed documents to the clip
// loader, whose result and error text are dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (knead::fuzz::Quiet(), true);
    (void)init;
    knead::Json doc = knead::Json::parse(knead::fuzz::Text(data, size), nullptr, false);
    if (doc.is_discarded()) return 0;
    std::string error;
    (void)knead::AnimationClip::FromJson(doc, &error);
    return 0;
}
