// The info window: a dimmed screen with a small panel linking to the legal pages.
#include "lib/JsonUtil.h"
#include "lib/Palette.h"
#include "lib/SceneWriter.h"
#include "scenes/main/MainScene.h"
#include "scenes/main/ShopUi.h"

namespace knead::content {

using namespace shop_ui;

// Lays out a full-canvas dim with a centred panel on it, then hands the ids of the three buttons
// to one controller component on the window. That component's id is recorded in main.ids and
// written into the main UI manager's fields, so the manager has to be recorded before this runs.
void BuildInfoWindow(MainScene& main) {
    SceneWriter& s = main.scene;
    // The dim catches every press, so nothing behind the window reacts while it is open.
    int window = UiObject(s, "InfoWindow", main.canvas, Stretch(), false);
    s.AddComponent(window, "Image", Json{{"color", ToJson(Color{0.24f, 0.18f, 0.14f, 0.45f})}});
    int panel = UiObject(s, "Panel", window, Rect({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {880, 760}));
    Panel(s, panel);
    Label(s, "Title", panel, Rect({0, 1}, {1, 1}, {0, -110}, {0, 120}), "Info", 80);
    Label(s, "Text", panel, Rect({0, 1}, {1, 1}, {0, -215}, {0, 80}), "Knead, a little bakery game", 44,
          palette::kTextLight, false);
    // Both link buttons are measured up from the panel's bottom edge: this one covers 280 to 440
    // and the next 90 to 250, which leaves a gap of 30.
    ButtonIds terms = WideButton(s, "TermsOfUse", panel, Rect({0.5f, 0}, {0.5f, 0}, {0, 280}, {640, 160}, {0.5f, 0}),
                                 false, "Terms of use");
    ButtonIds privacy = WideButton(s, "PrivacyPolicy", panel,
                                   Rect({0.5f, 0}, {0.5f, 0}, {0, 90}, {640, 160}, {0.5f, 0}), false,
                                   "Privacy policy");
    ButtonIds close = RoundButton(s, "Close", panel, Rect({1, 1}, {1, 1}, {-20, -20}, {150, 150}, {1, 1}),
                                  "textures/ui/icon_close.png");
    int info = s.AddComponent(window, "UI_InfoWindow",
                              Json{{"termsOfUseButton", terms.button},
                                   {"privacyPolicyButton", privacy.button},
                                   {"closeButton", close.button}});
    main.ids["UI_InfoWindow"] = info;
    // Without a recorded manager the link is skipped and the window is still built.
    if (int ui = main.Id("UI_MainManager")) s.Fields(ui)["infoWindow"] = info;
}

}  // namespace knead::content
