// Animator controllers read from their JSON documents (clips they name load from the scratch
// folder, where there are none: a missing clip is one of the faults to survive).
#include "FuzzSupport.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Asset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (knead::fuzz::Quiet(), knead::AssetStore::SetContentRoot(knead::fuzz::Scratch()), true);
    (void)init;
    knead::Json doc = knead::Json::parse(knead::fuzz::Text(data, size), nullptr, false);
    if (doc.is_discarded()) return 0;
    std::string error;
    (void)knead::AnimatorController::FromJson(doc, "fuzz.controller.json", &error);
    knead::AssetStore::Clear();
    return 0;
}
