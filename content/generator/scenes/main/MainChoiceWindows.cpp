// The flour and filling choice windows: bottom sheets with a title and three large cards, the
// flour cards tied to the box slots in the kitchen, and each window's first-level pointing hand
// and help label.
#include <string>

#include "lib/JsonUtil.h"
#include "lib/Palette.h"
#include "lib/SceneWriter.h"
#include "scenes/main/MainScene.h"
#include "scenes/main/ShopUi.h"
#include "steps/FlourBoxSlots.h"

namespace knead::content {

namespace {

using namespace shop_ui;

const Color kCream = Color::Hex(0xFFF4E6);
constexpr float kSheetHeight = 620;
// The sheet's lower edge sits below the screen, so only its top corners show rounded.
constexpr float kSheetDrop = 70;
constexpr float kCardWidth = 300, kCardHeight = 420, kCardGap = 34;

struct Window {
    const char* name;        // object name, e.g. "FlourChoice"
    const char* kind;        // "Flour": UI_FlourChoice, UI_FlourButton
    const char* title;
    const char* help;
};

// The hand's fingertip rests on the picture, right of its middle, and the hand pulses there,
// small enough that even at the top of its pulse it ends above the card's name; its object is
// parented to the ordered card's picture when the window is filled.
int HelperHand(SceneWriter& s, int sheet) {
    int hand = UiObject(s, "FirstLevelHand", sheet, Rect({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}), false);
    int picture = UiObject(s, "Picture", hand, Rect({0.5f, 0.5f}, {0.5f, 0.5f}, {46, 8}, {150, 150}, {0.43f, 0.94f}));
    Picture(s, picture, "textures/ui/hand.png");
    s.AddComponent(picture, "UI_Pulse", Json{{"period", 0.9f}, {"amplitude", 0.09f}});
    return hand;
}

// A white pill above the sheet saying what to pick.
int HelpLabel(SceneWriter& s, int sheet, const std::string& text) {
    int label = UiObject(s, "FirstLevelHelp", sheet, Rect({0.5f, 1}, {0.5f, 1}, {0, 28}, {800, 116}, {0.5f, 0}), false);
    s.AddComponent(label, "Image",
                   Json{{"sprite", "textures/ui/pill.png"},
                        {"type", 1},
                        {"border", Json::array({64, 0, 64, 0})},
                        {"raycastTarget", false}});
    Label(s, "Text", label, Rect({0, 0}, {1, 1}, {0, 6}, {-60, 0}), text, 46);
    s.AddComponent(label, "UI_Pulse", Json{{"period", 1.4f}, {"amplitude", 0.025f}});
    return label;
}

int BuildWindow(MainScene& main, const Window& w) {
    SceneWriter& s = main.scene;
    const std::string kind = w.kind;
    const bool flour = kind == "Flour";
    int window = UiObject(s, w.name, main.canvas, Stretch());
    int sheet = UiObject(s, "Sheet", window,
                         Rect({0, 0}, {1, 0}, {0, -kSheetDrop}, {-32, kSheetHeight + kSheetDrop}, {0.5f, 0}));
    Panel(s, sheet);
    s.AddComponent(sheet, "UI_PopIn", Json{{"fromScale", 0.85f}});
    Label(s, "Title", sheet, Rect({0, 1}, {1, 1}, {0, -82}, {0, 90}), w.title, 62);

    Json fields = Json::object();
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        float x = (i - 1) * (kCardWidth + kCardGap);
        int card = UiObject(s, "Card_" + n, sheet, Rect({0.5f, 1}, {0.5f, 1}, {x, -146}, {kCardWidth, kCardHeight}, {0.5f, 1}));
        Panel(s, card, kCream);
        int button = s.AddComponent(card, "Button");
        int icon = UiObject(s, "Icon", card, Rect({0.5f, 1}, {0.5f, 1}, {0, -30}, {200, 200}, {0.5f, 1}));
        int image = Picture(s, icon, flour ? "textures/ui/flour_wheat.png" : "textures/ui/filling_raisin.png");
        // Room for two lines inside the card's visible edge: "Whole grain" breaks at its space.
        int name = Label(s, "Name", card, Rect({0, 0}, {1, 0}, {0, 26}, {-44, 112}, {0.5f, 0}), "", 40);
        s.Fields(name)["wordWrap"] = true;
        Json b{{"button", button}, {"imageIcon", image}, {"nameLabel", name}};
        if (flour) {
            b["animationKey"] = flourboxes::SlotKey(i);
            if (int slot = main.Id("FlourBoxSlot_" + n)) b["flourBoxPoint"] = slot;
        }
        int component = s.AddComponent(card, "UI_" + kind + "Button", b);
        fields["button_" + n] = component;
        main.ids[std::string(w.name) + "Button_" + n] = component;
    }
    fields["firstLevelHelperHand"] = HelperHand(s, sheet);
    fields["firstLevelHelpLabel"] = HelpLabel(s, sheet, w.help);
    int component = s.AddComponent(window, "UI_" + kind + "Choice", fields);
    main.ids[w.name] = window;
    main.ids["UI_" + kind + "Choice"] = component;
    return component;
}

}  // namespace

void BuildChoiceWindows(MainScene& main) {
    int flour = BuildWindow(main, {"FlourChoice", "Flour", "Choose the flour", "Pick the ordered flour"});
    int filling = BuildWindow(main, {"FillingChoice", "Filling", "Choose the filling", "Pick the ordered filling"});
    if (int ui = main.Id("UI_MainManager")) {
        Json& f = main.scene.Fields(ui);
        f["flourChoiceWindow"] = flour;
        f["fillingChoiceWindow"] = filling;
    }
}

}  // namespace knead::content
