// The interface canvas with its registry, the coin counter and the start window: settings and
// info top left, the coins top right, the shop row above a wide green Start button, and the
// settings panel with the sound and vibration switches.
#include <string>

#include "lib/JsonUtil.h"
#include "lib/Palette.h"
#include "lib/SceneWriter.h"
#include "scenes/main/MainScene.h"
#include "scenes/main/ShopUi.h"

namespace knead::content {

namespace {

using namespace shop_ui;

constexpr float kMargin = 40;
constexpr float kCornerButton = 150;
const Color kCream = Color::Hex(0xFFF4E6);
// The dim behind a modal panel: the warm shadow colour, so the kitchen stays readable.
const Color kDim{palette::kShadow.r, palette::kShadow.g, palette::kShadow.b, 0.45f};

int Canvas(MainScene& main) {
    SceneWriter& s = main.scene;
    int canvas = s.AddObject("Canvas");
    // Fitted inside the screen: by the width on phones, by the height on a tablet.
    s.AddComponent(canvas, "Canvas", Json{{"referenceResolution", Json::array({1080, 1920})}, {"fitInside", true}});
    s.AddComponent(canvas, "RectTransform");
    main.canvas = canvas;
    main.ids["Canvas"] = canvas;
    main.ids["UI_MainManager"] = s.AddComponent(canvas, "UI_MainManager");
    return canvas;
}

// Top right, in gold on a warm dark pill so the digits read on the pale wall.
void CoinCounter(MainScene& main) {
    SceneWriter& s = main.scene;
    CounterIds counter = shop_ui::CoinCounter(s, "MoneyCanvas", main.canvas,
                                              Rect({1, 1}, {1, 1}, {-kMargin, -kMargin - 8}, {330, 124}, {1, 1}));
    int money = counter.object, text = counter.text;
    Json& ui = s.Fields(main.Id("UI_MainManager"));
    ui["moneyCanvas"] = money;
    ui["moneyTMP"] = text;
    main.ids["MoneyCanvas"] = money;
    main.ids["MoneyText"] = text;
}

// A row of the settings panel: the whole row is the switch's press target; its "on" and "off"
// children each hold the setting's icon and a switch pill.
int Switch(SceneWriter& s, const std::string& name, int panel, float y, const std::string& label,
           const std::string& icon) {
    int row = UiObject(s, name, panel, Rect({0, 1}, {1, 1}, {0, y}, {-96, 176}, {0.5f, 1}));
    Panel(s, row, kCream);
    int button = s.AddComponent(row, "Button");
    int text = Label(s, "Label", row, Rect({0, 0}, {1, 1}, {196, 4}, {-196, 0}, {0, 0.5f}), label, 56);
    s.Fields(text)["alignment"] = 3;
    int ids[2] = {0, 0};
    for (int on = 1; on >= 0; --on) {
        int state = UiObject(s, on ? "On" : "Off", row, Stretch());
        int i = UiObject(s, "Icon", state, Rect({0, 0.5f}, {0, 0.5f}, {44, 2}, {120, 120}, {0, 0.5f}));
        Picture(s, i, "textures/ui/icon_" + icon + (on ? "_on" : "_off") + ".png");
        int pill = UiObject(s, "Switch", state, Rect({1, 0.5f}, {1, 0.5f}, {-36, 2}, {180, 101}, {1, 0.5f}));
        Picture(s, pill, std::string("textures/ui/toggle_") + (on ? "on" : "off") + ".png");
        ids[on] = state;
    }
    return s.AddComponent(row, "UI_OnOffButton", Json{{"button", button}, {"OnIcon", ids[1]}, {"OffIcon", ids[0]}});
}

// Drawn above the rest of the interface (its own sort order) on a dim that swallows presses.
int SettingsPanel(MainScene& main, int window, Json& fields) {
    SceneWriter& s = main.scene;
    int dim = UiObject(s, "SettingsPanel", window, Stretch());
    s.AddComponent(dim, "Canvas", Json{{"overrideSorting", true}, {"sortOrder", 20}});
    s.AddComponent(dim, "Image", Json{{"color", ToJson(kDim)}});
    int panel = UiObject(s, "Panel", dim, Rect({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {840, 650}));
    Panel(s, panel);
    s.AddComponent(panel, "UI_PopIn");
    Label(s, "Title", panel, Rect({0, 1}, {1, 1}, {0, -92}, {0, 100}), "Settings", 76);
    ButtonIds close = RoundButton(s, "CloseButton", panel, Rect({1, 1}, {1, 1}, {-28, -28}, {140, 140}, {1, 1}),
                                  "textures/ui/icon_close.png");
    fields["settingsWindowGO"] = dim;
    fields["closeSettingsButton"] = close.button;
    fields["soundButton"] = Switch(s, "SoundSwitch", panel, -190, "Sound", "sound");
    fields["vibrationButton"] = Switch(s, "VibrationSwitch", panel, -410, "Vibration", "vibration");
    main.ids["SettingsPanel"] = dim;
    main.ids["CloseSettingsButton"] = close.button;
    return dim;
}

}  // namespace

void BuildStartWindow(MainScene& main) {
    SceneWriter& s = main.scene;
    int canvas = Canvas(main);
    CoinCounter(main);

    int window = UiObject(s, "StartWindow", canvas, Stretch());
    Json fields = Json::object();
    if (int listener = main.Id("AudioListener")) fields["audioListener"] = listener;

    ButtonIds settings = RoundButton(s, "SettingsButton", window,
                                     Rect({0, 1}, {0, 1}, {kMargin, -kMargin}, {kCornerButton, kCornerButton}, {0, 1}),
                                     "textures/ui/icon_settings.png");
    ButtonIds info = RoundButton(s, "InfoButton", window,
                                 Rect({0, 1}, {0, 1}, {kMargin + kCornerButton + 28, -kMargin},
                                      {kCornerButton, kCornerButton}, {0, 1}),
                                 "textures/ui/icon_info.png");

    // The shop row: knife, bowl and the bag of the tabbed shop, above the Start button.
    struct Shop {
        const char* name;
        const char* icon;
        const char* field;
        float x;
    } shops[] = {{"KnifeShopButton", "knife", "knifeShopButton", -250},
                 {"BowlShopButton", "bowl", "bowlShopButton", 0},
                 {"MainShopButton", "shop", "mainShopButton", 250}};
    for (const Shop& sh : shops) {
        ButtonIds b = RoundButton(s, sh.name, window, Rect({0.5f, 0}, {0.5f, 0}, {sh.x, 380}, {184, 184}, {0.5f, 0}),
                                  std::string("textures/ui/icon_") + sh.icon + ".png");
        fields[sh.field] = b.button;
        main.ids[sh.name] = b.button;
    }
    ButtonIds start = WideButton(s, "StartButton", window, Rect({0.5f, 0}, {0.5f, 0}, {0, 140}, {780, 200}, {0.5f, 0}),
                                 true);
    Label(s, "Label", start.object, Rect({0, 0}, {1, 1}, {0, 10}, {0, 0}), "Start", 92, Color::White());
    fields["startButton"] = start.button;
    fields["settingsButton"] = settings.button;
    fields["infoButton"] = info.button;
    SettingsPanel(main, window, fields);

    int component = s.AddComponent(window, "UI_StartWindow", fields);
    s.Fields(main.Id("UI_MainManager"))["startWindow"] = component;
    main.ids["StartWindow"] = window;
    main.ids["UI_StartWindow"] = component;
    main.ids["StartButton"] = start.button;
    main.ids["SettingsButton"] = settings.button;
    main.ids["InfoButton"] = info.button;
}

}  // namespace knead::content
