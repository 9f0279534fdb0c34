// The flour-box templates (templates/FlourBox_<Key>.json): each flour's skinned box with its
// controller, the falling-flour stream at the opening, and the puff and dust the pouring plays.
#include "lib/ContentContext.h"
#include "lib/ContentStep.h"
#include "lib/MeshRegistry.h"
#include "lib/Palette.h"
#include "lib/SceneWriter.h"
#include "steps/BowlEffects.h"
#include "steps/FlourBoxSlots.h"
#include "steps/RecipeCatalogue.h"

namespace knead::content {

namespace {

void WriteFlourBox(ContentContext& ctx, const palette::FlourDef& f) {
    const MeshInfo& mesh = MeshRegistry::Get("flour_box_" + f.file);
    SceneWriter s("FlourBox_" + f.key);
    // One name for every flour's box: the flour boxes' animator closes the flaps of whichever box
    // a slot holds on its flight home, and finds it by its path.
    int root = s.AddObject(std::string(flourboxes::kBoxName));
    // The model is what the pouring control tips; the controller stays upright on the root.
    int model = s.AddObject("Model", root);
    std::vector<int> bones = s.AddBones(model, mesh);
    int skinned = s.AddComponent(model, "SkinnedMesh",
                                 Json{{"sharedMesh", mesh.path},
                                      {"materials", mesh.MaterialPaths()},
                                      {"bones", SceneWriter::BoneIds(bones)}});
    // The stream leaves the opening along the box's up axis, which points down into the bowl
    // once the box is tipped; gravity bends whatever misses.
    int fall = s.AddObject("FlourFall", model, mesh.Point("opening"), {-90, 0, 0});
    int fallPS = s.AddComponent(fall, "ParticleEffect", bowlfx::FlourStream(f.flour));
    // The puff and the dust are moved under the level's flour-effects point by the choice
    // window; here they wait at the box's foot.
    int poof = s.AddObject("FlourPoof", root);
    int poofPS = s.AddComponent(poof, "ParticleEffect", bowlfx::FlourPoof(f.flour));
    int dust = s.AddObject("FlourLoopDust", root, {}, {-90, 0, 0});
    int dustPS = s.AddComponent(dust, "ParticleEffect", bowlfx::FlourDust(f.flour, false));
    s.AddComponent(root, "DynamicFlourBoxController",
                   Json{{"flourBoxGO", model},
                        {"skinnedMeshRenderer", skinned},
                        {"Close_1", "Close 1"},
                        {"Close_2", "Close 2"},
                        {"FlourFall", "FlourFall 2"},
                        {"FlourReduce", "ReduceFlour"},
                        {"flourFallPS", fallPS},
                        {"flourPoofPS", poofPS},
                        {"flourLoopDustPS", dustPS}});
    s.Write(ctx, recipes::FlourBoxTemplate(f));
}

void WriteFlourBoxTemplates(ContentContext& ctx) {
    for (const palette::FlourDef& f : palette::Flours()) WriteFlourBox(ctx, f);
}

}  // namespace

KNEAD_CONTENT_STEP("flour box templates", 800, WriteFlourBoxTemplates);

}  // namespace knead::content
