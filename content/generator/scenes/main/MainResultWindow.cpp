// The interface of stages 4-6 and the result: the modeling, baking and slicing controls' surfaces
// (the baking one with its timing bar: raw, green and burnt zones and the sweeping indicator),
// and the result window over a dimmed backdrop with its stars, reward, three result cells and
// the claim and no-thanks buttons.
#include <string>

#include "lib/JsonUtil.h"
#include "lib/Palette.h"
#include "lib/SceneWriter.h"
#include "scenes/main/MainScene.h"
#include "scenes/main/ShopUi.h"
#include "steps/StageAnimations.h"

namespace knead::content {

namespace {

using mainui::Rect;
using mainui::Centered;
// Anchors on the parent's opposite corners with no offset or extra size, so the child covers its
// parent exactly, whatever size that has.
Json Fill() { return Rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0}); }

// Returns the object id, while Picture and Label return the id of the component they add. The
// callers rely on the difference when they fill component fields.
int Ui(SceneWriter& s, const std::string& name, int parent, Json rect, bool active = true) {
    int o = s.AddObject(name, parent, {}, {}, Vec3::One(), 0, active);
    s.AddComponent(o, "RectTransform", std::move(rect));
    return o;
}
// Presses are switched off on these images, so art laid over a touch surface or a button does not
// take the touch. A null sprite leaves the key out and gives a plain coloured box; `border` counts
// only when `sliced` is set.
int Picture(SceneWriter& s, int o, const char* sprite, Color color, bool sliced = false, int border = 0) {
    Json f{{"color", ToJson(color)}, {"raycastTarget", false}};
    if (sprite) f["sprite"] = sprite;
    if (sliced) {
        f["type"] = 1;
        f["border"] = Json::array({border, border, border, border});
    }
    return s.AddComponent(o, "Image", std::move(f));
}
// The new object's id stays inside; callers get the Text component, which is what a field such as
// `rewardTMP` stores.
int Label(SceneWriter& s, int parent, const std::string& text, int size, Color color, Json rect) {
    int o = Ui(s, "Label", parent, std::move(rect));
    return s.AddComponent(o, "Text",
                          Json{{"text", text}, {"fontSize", size}, {"alignment", 4}, {"bold", true},
                               {"wordWrap", false}, {"color", ToJson(color)}, {"raycastTarget", false}});
}

// `object`, `hint` and `helper` are object ids, but `bar` is a ProgressBar component id and stays
// 0 when the surface was built without a bar.
struct Surface {
    int object = 0, hint = 0, helper = 0, bar = 0;
};

// A rounded progress bar in the stage's colour; returns the ProgressBar component.
int AddBar(SceneWriter& s, int parent, Json rect, Color colour) {
    int bar = Ui(s, "Progress", parent, std::move(rect));
    Picture(s, bar, "textures/ui/progress_back.png", Color::White(), true, 32);
    // Both anchors sit at the left edge and the size is zero, so the fill has no width of its own;
    // it is handed to the ProgressBar as `fillRect`.
    int fill = Ui(s, "Fill", bar, Rect({0, 0}, {0, 1}, {0, 0.5}, {0, 0}, {0, 0}));
    Picture(s, fill, "textures/ui/progress_fill.png", colour, true, 32);
    return s.AddComponent(bar, "ProgressBar", Json{{"fillRect", fill}});
}

// A full-screen touch surface with a pulsing hint low on the screen, a first-level helper and
// (when `withBar`) the stage's progress bar near the top; one instruction on the screen at a
// time, as on the bowl stages. With advice, the hint carries the hand showing the gesture (in
// `gestureRect`) and the helper is the line of advice in the hint's place, over its pill, staying
// while the player holds. Without advice the helper is the moving hand alone and the hint
// carries no hand of its own.
Surface AddSurface(MainScene& main, const char* name, const std::string& hint, const std::string& advice,
                   const char* gesture, Color colour, bool withBar, Json gestureRect) {
    SceneWriter& s = main.scene;
    Surface out;
    out.object = Ui(s, name, main.canvas, Fill(), false);
    s.AddComponent(out.object, "Image", Json{{"color", Json::array({1, 1, 1, 0})}});
    if (withBar) out.bar = AddBar(s, out.object, Rect({0.5, 1}, {0.5, 1}, {0.5, 1}, {0, -430}, {760, 76}), colour);
    out.hint = Ui(s, "Hint", out.object, Fill());
    // Wide enough for the longest hint ("Drag over the dough to shape it") on one line; it
    // breathes about its bottom middle.
    int pill = Ui(s, "Panel", out.hint, Rect({0.5, 0}, {0.5, 0}, {0.5, 0}, {0, 400}, {960, 130}));
    s.AddComponent(pill, "Animator", Json{{"controller", stageanim::kHintPulseController}});
    Picture(s, pill, "textures/ui/panel.png", Color::White(), true, 64);
    Label(s, pill, hint, 48, palette::kText, Rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 4}, {-40, 0}));
    out.helper = Ui(s, "FirstLevelHelper", out.object, Fill());
    int move = Ui(s, "Gesture", advice.empty() ? out.helper : out.hint, std::move(gestureRect));
    s.AddComponent(move, "Animator", Json{{"controller", gesture}});
    int hand = Ui(s, "Hand", move, Centered(0, 0, 220, 220));
    Picture(s, hand, "textures/ui/hand.png", Color::White());
    if (advice.empty()) return out;
    // A little bigger than the pill at the top of its breath (6 %), which it hides.
    int line = Ui(s, "Advice", out.helper, Rect({0.5, 0}, {0.5, 0}, {0.5, 0.5}, {0, 465}, {1060, 160}));
    Picture(s, line, "textures/ui/panel.png", Color::White(), true, 64);
    Label(s, line, advice, 44, palette::kText, Rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 4}, {-40, 0}));
    return out;
}

void AddStageControls(MainScene& main) {
    SceneWriter& s = main.scene;
    Json& registry = s.Fields(main.Id("UI_MainManager"));

    // The hint says what to do; on the first level the hand shows the stroke over the dough.
    Surface modeling = AddSurface(main, "ModelingJoystick", "Drag over the dough to shape it", "",
                                  stageanim::kHandPushController,
                                  Color::Hex(0xD9A066), true, Centered(0, -40, 240, 240));  // where the dough lies
    registry["modelingJoystick"] = s.AddComponent(
        modeling.object, "UI_ModelingJoystick",
        Json{{"ui_help", modeling.hint}, {"ui_firstLevelHelper", modeling.helper},
             {"ui_modelingProgress", modeling.bar}, {"raycastTarget", 1 << 11}, {"maxRaycastDistance", 200}});

    // The pressing hand stands clear of the loaf on the oven's window to the right, just above
    // the timing bar on every screen's shape (both are held from the bottom).
    Surface baking = AddSurface(main, "BakingJoystick", "Hold, and let go in the green", "Let go in the green",
                                stageanim::kHandPressController, Color::Hex(0xE07B39), true,
                                Rect({0.5, 0}, {0.5, 0}, {0.5, 0.5}, {270, 900}, {240, 240}));
    // The timing bar: raw dough pale on the left, the green zone, burnt dark on the right, and a
    // marker that sweeps along it while the finger is down.
    int timing = Ui(s, "TimingBar", baking.object, Rect({0.5, 0}, {0.5, 0}, {0.5, 0}, {0, 640}, {860, 120}));
    Picture(s, timing, "textures/ui/panel.png", Color::White(), true, 64);
    auto zone = [&](const char* name, float from, float to, Color c) {
        int z = Ui(s, name, timing, Rect({Tidy(0.04f + 0.92f * from), 0.3}, {Tidy(0.04f + 0.92f * to), 0.7}, {0.5, 0.5}, {0, 0}, {0, 0}));
        Picture(s, z, nullptr, c);
    };
    zone("RawZone", 0.0f, 0.7f, Color::Hex(0xF3E5C6));
    zone("GreenZone", 0.7f, 0.8f, palette::kGreen);
    zone("BurntZone", 0.8f, 1.0f, palette::kBurnt);
    // The marker is thick enough to read on a phone, and lies on its own track: the control
    // hides the indicator when the finger lifts, and the marker stays where it stopped.
    int track = Ui(s, "Track", timing, Rect({0.04, 0}, {0.96, 1}, {0.5, 0.5}, {0, 0}, {0, 0}));
    int marker = Ui(s, "Marker", track, Rect({0, 0}, {0, 1}, {0.5, 0.5}, {0, 0}, {48, 56}));
    Picture(s, marker, "textures/ui/progress_fill.png", palette::kText, true, 10);
    int indicator = Ui(s, "Indicator", timing, Rect({0.04, 0}, {0.96, 1}, {0.5, 0.5}, {0, 0}, {0, 0}));
    int slider = s.AddComponent(indicator, "ProgressBar", Json{{"handleRect", marker}});
    Json bakingFields{{"controlSlider", slider},
                      {"minGreenZone", 0.7},
                      {"maxGreenZone", 0.8},
                      {"rawBread", "textures/ui/bake_raw.png"},
                      {"normalBread", "textures/ui/bake_right.png"},
                      {"burnBread", "textures/ui/bake_burnt.png"},
                      {"ui_help", baking.hint},
                      {"ui_firstLevelHelper", baking.helper},
                      {"ui_bakingProgress", baking.bar}};
    if (int fire = main.Id("StoveFire")) bakingFields["stoveFire"] = fire;
    if (int steam = main.Id("SteamPS")) bakingFields["steamPS"] = Json::array({steam});
    if (int flames = main.Id("StoveFirePS")) bakingFields["stoveFirePS"] = Json::array({flames});
    registry["bakingJoystick"] = s.AddComponent(baking.object, "UI_BakingJoystick", bakingFields);

    // The pressing hand on the board in front of the loaf, just above the instruction.
    Surface slicing = AddSurface(main, "SlicingJoystick", "Hold to slice", "Keep holding to saw",
                                 stageanim::kHandPressController, Color::Hex(0xC98A4B), false,
                                 Rect({0.5, 0}, {0.5, 0}, {0.5, 0.5}, {60, 685}, {240, 240}));
    Json slicingFields{{"ui_help", slicing.hint}, {"ui_firstLevelHelper", slicing.helper}};
    if (int knife = main.Id("KnifeInUse")) slicingFields["knifeGO"] = knife;
    if (int saw = main.Id("KnifeSawAnimator")) slicingFields["knifeAnimator"] = saw;
    if (int crumbs = main.Id("SlicingCrumbsPS")) slicingFields["crumbsPS"] = crumbs;
    registry["slicingJoystick"] = s.AddComponent(slicing.object, "UI_SlicingJoystick", slicingFields);
}

// One result cell: the ordered item's picture on a white tile, a tick or a cross at its corner.
int AddCell(SceneWriter& s, int parent, const char* name, float x, const std::string& caption) {
    // The 200-high tile hangs from the top and the 50-high caption stands on the bottom, leaving
    // 10 units between them in the 260-high cell.
    int cell = Ui(s, name, parent, Centered(x, -110, 220, 260));
    int tile = Ui(s, "Tile", cell, Rect({0.5, 1}, {0.5, 1}, {0.5, 1}, {0, 0}, {200, 200}));
    Picture(s, tile, "textures/ui/panel.png", Color::Hex(0xFBF4EC), true, 64);
    int icon = Ui(s, "Icon", tile, Centered(0, 0, 160, 160));
    int image = Picture(s, icon, "textures/ui/shape_round.png", Color::White());
    // The tick and the cross share one corner and both start active; UI_ResultCell receives both
    // objects, so that it can tell them apart.
    int right = Ui(s, "Right", tile, Rect({1, 1}, {1, 1}, {0.5, 0.5}, {-18, -18}, {86, 86}));
    Picture(s, right, "textures/ui/check.png", Color::White());
    int wrong = Ui(s, "Wrong", tile, Rect({1, 1}, {1, 1}, {0.5, 0.5}, {-18, -18}, {86, 86}));
    Picture(s, wrong, "textures/ui/cross.png", Color::White());
    Label(s, cell, caption, 38, palette::kTextLight, Rect({0.5, 0}, {0.5, 0}, {0.5, 0}, {0, 0}, {220, 50}));
    return s.AddComponent(cell, "UI_ResultCell",
                          Json{{"iconItem", image}, {"checkMark_Right", right}, {"checkMark_Wrong", wrong}});
}

// Its image keeps raycasts on, unlike Picture's, so the button can be pressed, while the label
// over it lets presses through. Returns the Button component, not the object.
int AddButton(SceneWriter& s, int parent, const char* name, Json rect, Color tint, const std::string& text, Color textColour) {
    int o = Ui(s, name, parent, std::move(rect));
    s.AddComponent(o, "Image",
                   Json{{"sprite", "textures/ui/button.png"}, {"type", 1}, {"border", Json::array({56, 56, 56, 56})},
                        {"color", ToJson(tint)}});
    int button = s.AddComponent(o, "Button");
    Label(s, o, text, 64, textColour, Rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 6}, {-30, 0}));
    return button;
}

void AddResultWindow(MainScene& main) {
    SceneWriter& s = main.scene;
    // The dimming layer, behind the window; its opacity is faded in by the window.
    int back = Ui(s, "ResultBackdrop", main.canvas, Fill(), false);
    int dim = s.AddComponent(back, "Image", Json{{"color", ToJson(Color(0.23f, 0.16f, 0.12f, 0.0f))}});

    int window = Ui(s, "FinalWindow", main.canvas, Fill(), false);
    int panel = Ui(s, "Panel", window, Centered(0, 40, 920, 1240));
    Picture(s, panel, "textures/ui/panel.png", Color::White(), true, 64);
    Label(s, panel, "Order served!", 76, palette::kText, Rect({0.5, 1}, {0.5, 1}, {0.5, 1}, {0, -50}, {820, 100}));

    int starsRow = Ui(s, "Stars", panel, Centered(0, 300, 720, 220));
    int stars[3] = {};
    for (int i = 0; i < 3; ++i) {
        const float x = (i - 1) * 220.0f;
        const float y = i == 1 ? 30.0f : 0.0f;  // the middle star stands a little higher
        int slot = Ui(s, "StarSlot_" + std::to_string(i + 1), starsRow, Centered(x, y, 190, 190));
        Picture(s, slot, "textures/ui/star_empty.png", Color::White());
        stars[i] = Ui(s, "Star_" + std::to_string(i + 1), slot, Fill());
        Picture(s, stars[i], "textures/ui/star.png", Color::White());
    }

    int rewardRow = Ui(s, "Reward", panel, Centered(0, 130, 520, 130));
    int coin = Ui(s, "Coin", rewardRow, Rect({0, 0.5}, {0, 0.5}, {0, 0.5}, {60, 0}, {110, 110}));
    Picture(s, coin, "textures/ui/coin.png", Color::White());
    int reward = Label(s, rewardRow, "0", 96, palette::kGold, Rect({0, 0}, {1, 1}, {0.5, 0.5}, {60, 0}, {-120, 0}));

    int flour = AddCell(s, panel, "FlourCell", -260, "Flour");
    int filling = AddCell(s, panel, "FillingCell", 0, "Filling");
    int baked = AddCell(s, panel, "BakingCell", 260, "Baking");

    int claim = AddButton(s, panel, "ClaimButton", Centered(0, -370, 640, 170), palette::kGreen,
                          "Claim \xC3\x97" "5", Color::White());
    int noThanks = AddButton(s, panel, "NoThanksButton", Centered(0, -530, 460, 130), Color::White(),
                             "No thanks", palette::kTextLight);

    // The claim's moment: a coin counter like the start window's, top right over the dimming,
    // the coins that fly to it from the reward, and the sound of each landing.
    shop_ui::CounterIds counter =
        shop_ui::CoinCounter(s, "CoinCounter", window, Rect({1, 1}, {1, 1}, {1, 1}, {-40, -48}, {330, 124}));
    int flight = Ui(s, "CoinFlight", window, Fill());
    Json coins = Json::array();
    for (int i = 0; i < 12; ++i) {
        int c = Ui(s, "Coin_" + std::to_string(i + 1), flight, Centered(0, 0, 96, 96), false);
        Picture(s, c, "textures/ui/coin.png", Color::White());
        coins.push_back(s.Object(c)["components"][0]["id"]);
    }
    int sound = s.AddObject("CoinSound", window);
    int coinSound = s.AddComponent(sound, "AudioSource",
                                   Json{{"clip", "sounds/coin_tick.wav"}, {"volume", 0.75}, {"playOnEnable", false}}, false);

    int component = s.AddComponent(window, "UI_FinalWindow",
                                   Json{{"flourCell", flour},
                                        {"fillingCell", filling},
                                        {"bakingCell", baked},
                                        {"rewardTMP", reward},
                                        {"claimButton", claim},
                                        {"noThanksButton", noThanks},
                                        {"star_1", stars[0]},
                                        {"star_2", stars[1]},
                                        {"star_3", stars[2]},
                                        {"backCanvas", back},
                                        {"background", dim},
                                        {"maxAlpha", 0.8},
                                        {"coinCounter", counter.object},
                                        {"coinCounterTMP", counter.text},
                                        {"coinTarget", counter.coinRect},
                                        {"flyingCoins", coins},
                                        {"coinSound", coinSound}});
    main.ids["UI_FinalWindow"] = component;
    s.Fields(main.Id("UI_MainManager"))["finalWindow"] = component;
}

}  // namespace

void BuildResultWindow(MainScene& main) {
    // Without the canvas there is no parent for the interface, and without the manager nowhere to
    // register it, so nothing at all is built. The stage controls come first, which puts the
    // result window above their surfaces.
    if (!main.canvas || !main.Id("UI_MainManager")) return;
    AddStageControls(main);
    AddResultWindow(main);
}

}  // namespace knead::content
