// The loader scene (the persistent singletons) and the gameplay scene "MAIN" (the kitchen).
#include "lib/ContentContext.h"
#include "lib/ContentStep.h"
#include "lib/SceneWriter.h"
#include "scenes/KitchenBuilder.h"

namespace knead::content {

namespace {

void WriteLoader(ContentContext& ctx) {
    SceneWriter scene("Loader");
    // First-frame calls run in file order: the launch's version wipe must come before the
    // analytics component reads and writes the session count.
    int gm = scene.AddObject("GameManager");
    scene.AddComponent(gm, "GameManager",
                       Json{{"PriceUnlockKnife", 100}, {"PriceUnlockBowl", 100}, {"PriceUnlockDecorRoom", 100}});
    int loader = scene.AddObject("ScenesLoader");
    scene.AddComponent(loader, "ScenesLoader", Json{{"MainScene", "MAIN"}, {"maxReward", 100}});
    int analytics = scene.AddObject("AmplitudeHelper");
    // The key is a per-build setting; a key in the scene would ship in the clear.
    scene.AddComponent(analytics, "AmplitudeHelper", Json{{"apiKey", ""}});
    scene.Write(ctx, "scenes/Loader.scene.json");
}

void WriteMain(ContentContext& ctx) {
    SceneWriter scene("MAIN");
    scene.AddObject("Level");
    // The kitchen in the bowl view under the title interface.
    KitchenBuilder::Build(scene);
    KitchenBuilder::AddTitleCanvas(scene);
    scene.Write(ctx, "scenes/MAIN.scene.json");
}

void WriteGameScenes(ContentContext& ctx) {
    WriteLoader(ctx);
    WriteMain(ctx);
}

}  // namespace

KNEAD_CONTENT_STEP("game scenes", 900, WriteGameScenes);

}  // namespace knead::content
