// Scene files: a document loaded into a world with every engine component type registered,
// one frame run, then the world torn down.
#include "FuzzSupport.h"
#include "engine/scene/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (knead::fuzz::Quiet(), true);
    (void)init;
    knead::Json doc = knead::Json::parse(knead::fuzz::Text(data, size), nullptr, false);
    if (doc.is_discarded()) return 0;
    knead::World world;
    if (world.LoadSceneFromJson(doc, "fuzz")) world.RunFrame(1.0f / 60);
    return 0;
}
