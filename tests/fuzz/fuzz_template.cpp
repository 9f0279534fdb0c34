// Templates: a document instantiated twice into a world (the second time under the first copy).
#include "FuzzSupport.h"
#include "engine/scene/SceneFileCheck.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (knead::fuzz::Quiet(), true);
    (void)init;
    knead::Template tmpl;
    tmpl.document = knead::Json::parse(knead::fuzz::Text(data, size), nullptr, false);
    if (tmpl.document.is_discarded()) return 0;
    (void)tmpl.Name();
    std::string problem;
    if (!knead::CheckSceneDocument(tmpl.document, "fuzz.template.json", problem)) return 0;  // the loader's gate
    knead::World world;
    if (knead::SceneObject* first = world.Instantiate(tmpl, nullptr)) {
        world.Instantiate(tmpl, &first->GetTransform());
        world.Instantiate(*first, nullptr);
    }
    return 0;
}
