// The loader scene (the persistent singletons) and the gameplay scene "MAIN" (scenes/main/).
#include "lib/ContentContext.h"
#include "lib/ContentStep.h"
#include "lib/JsonUtil.h"
#include "lib/Palette.h"
#include "lib/SceneWriter.h"
#include "scenes/main/MainScene.h"

namespace knead::content {

namespace {

// What shows while the gameplay scene loads: the game's name over a golden loaf on the kitchen's
// cream, rather than a blank screen.
void AddLoaderTitle(SceneWriter& s) {
    int camera = s.AddObject("MainCamera");
    s.Object(camera)["tag"] = "MainCamera";
    s.AddComponent(camera, "Camera", Json{{"backgroundColor", ToJson(palette::kWall)}});
    int canvas = s.AddObject("Canvas");
    // Fitted inside the screen: by the width on phones, by the height on a tablet.
    s.AddComponent(canvas, "Canvas", Json{{"referenceResolution", Json::array({1080, 1920})}, {"fitInside", true}});
    int loaf = s.AddObject("Loaf", canvas);
    s.AddComponent(loaf, "RectTransform", mainui::Centered(0, 180, 420, 420));
    s.AddComponent(loaf, "Image", Json{{"sprite", "textures/ui/bake_right.png"}, {"raycastTarget", false}});
    auto label = [&](const char* name, const char* text, float y, float size, Color colour) {
        int o = s.AddObject(name, canvas);
        s.AddComponent(o, "RectTransform", mainui::Centered(0, y, 1000, size * 1.4f));
        s.AddComponent(o, "Text",
                       Json{{"text", text}, {"fontSize", size}, {"alignment", 4}, {"bold", true},
                            {"wordWrap", false}, {"color", ToJson(colour)}, {"raycastTarget", false}});
    };
    label("Title", "Knead", -110, 170, palette::kText);
    label("Subtitle", "Bake to order", -250, 56, palette::kTextLight);
}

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
    AddLoaderTitle(scene);
    scene.Write(ctx, "scenes/Loader.scene.json");
}

void WriteGameScenes(ContentContext& ctx) {
    WriteLoader(ctx);
    WriteMainScene(ctx);
}

}  // namespace

KNEAD_CONTENT_STEP("game scenes", 900, WriteGameScenes);

}  // namespace knead::content
