// The loader scene (the persistent singletons) and the gameplay scene "MAIN" (scenes/main/).
#include "lib/ContentContext.h"
#include "lib/ContentStep.h"
#include "lib/SceneWriter.h"
#include "scenes/main/MainScene.h"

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

void WriteGameScenes(ContentContext& ctx) {
    WriteLoader(ctx);
    WriteMainScene(ctx);
}

}  // namespace

KNEAD_CONTENT_STEP("game scenes", 900, WriteGameScenes);

}  // namespace knead::content
