// Interface pieces the shop and info windows are made of: rects, panels, buttons and labels in
// the art direction's style.
#pragma once

#include <string>

#include "lib/JsonUtil.h"
#include "lib/Palette.h"
#include "lib/SceneWriter.h"

namespace knead::content::shop_ui {

// Builds the pieces of the shop and info windows as scene data: JSON blocks for layout, and
// helpers that add objects and components to a SceneWriter. A rect goes to UiObject, which makes
// the object and returns its id; that id then takes an image, text or button, or serves as the
// parent of further pieces. A parent must therefore exist before its children. Panel, Picture and
// Label return the id of the component they add, not of an object.
inline Json Rect(Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
    return Json{{"anchorMin", ToJson(anchorMin)},
                {"anchorMax", ToJson(anchorMax)},
                {"pivot", ToJson(pivot)},
                {"anchoredPosition", ToJson(pos)},
                {"sizeDelta", ToJson(size)}};
}

// Fills the parent.
inline Json Stretch(Vec2 inset = {0, 0}) { return Rect({0, 0}, {1, 1}, {0, 0}, {-inset.x, -inset.y}); }

// Returns the object's id; the id of its RectTransform component is dropped.
inline int UiObject(SceneWriter& s, const std::string& name, int parent, const Json& rect,
                    bool active = true) {
    int id = s.AddObject(name, parent, {}, {}, Vec3::One(), 0, active);
    s.AddComponent(id, "RectTransform", rect);
    return id;
}

// A rounded white panel with its soft shadow.
inline int Panel(SceneWriter& s, int object, Color colour = Color::White()) {
    return s.AddComponent(object, "Image",
                          Json{{"sprite", "textures/ui/panel.png"},
                               {"type", 1},
                               {"border", Json::array({64, 64, 64, 64})},
                               {"color", ToJson(colour)}});
}

// Takes no pointer hits unless `raycast` is set, so a decoration laid over a button does not
// swallow its clicks.
inline int Picture(SceneWriter& s, int object, const std::string& sprite, Color colour = Color::White(),
                   bool raycast = false) {
    return s.AddComponent(object, "Image",
                          Json{{"sprite", sprite}, {"color", ToJson(colour)}, {"raycastTarget", raycast}});
}

// Makes its own child object but returns the Text component's id, so the result cannot be used as
// a parent.
inline int Label(SceneWriter& s, const std::string& name, int parent, const Json& rect,
                 const std::string& text, float size, Color colour = palette::kText, bool bold = true) {
    int id = UiObject(s, name, parent, rect);
    return s.AddComponent(id, "Text",
                          Json{{"text", text},
                               {"fontSize", size},
                               {"alignment", 4},
                               {"bold", bold},
                               {"wordWrap", false},
                               {"color", ToJson(colour)},
                               {"raycastTarget", false}});
}

struct ButtonIds {
    int object = 0, image = 0, button = 0;
};

// A wide button (green primary or white secondary) with an optional centred label.
inline ButtonIds WideButton(SceneWriter& s, const std::string& name, int parent, const Json& rect,
                            bool primary, const std::string& text = "") {
    ButtonIds b;
    b.object = UiObject(s, name, parent, rect);
    b.image = s.AddComponent(b.object, "Image",
                             Json{{"sprite", "textures/ui/button.png"},
                                  {"type", 1},
                                  {"border", Json::array({56, 56, 56, 56})},
                                  {"color", ToJson(primary ? palette::kGreen : Color::White())}});
    b.button = s.AddComponent(b.object, "Button");
    // The label spans the button (anchors 0 to 1, no size change) and sits 8 units off centre in
    // y. Its id is not kept in ButtonIds.
    if (!text.empty())
        Label(s, "Label", b.object, Rect({0, 0}, {1, 1}, {0, 8}, {0, 0}), text, 64,
              primary ? Color::White() : palette::kText);
    return b;
}

// A round white button with an icon, e.g. the close cross.
inline ButtonIds RoundButton(SceneWriter& s, const std::string& name, int parent, const Json& rect,
                             const std::string& icon) {
    ButtonIds b;
    b.object = UiObject(s, name, parent, rect);
    // Hits are switched on here because Picture leaves them off by default.
    b.image = Picture(s, b.object, "textures/ui/button_round.png", Color::White(), true);
    b.button = s.AddComponent(b.object, "Button");
    // An inset of 64 becomes a size delta of -64, which leaves 32 units free on each side of the
    // icon.
    int i = UiObject(s, "Icon", b.object, Stretch({64, 64}));
    Picture(s, i, icon, Color::White());
    return b;
}

struct CounterIds {
    int object = 0;
    int coinRect = 0;  // the coin picture's rect transform (where claimed coins fly to)
    int text = 0;      // the figure's Text component
};

// The coin counter: the figure in gold beside a coin, on a warm dark pill so it reads on the
// pale wall and over the result's dimming alike.
inline CounterIds CoinCounter(SceneWriter& s, const std::string& name, int parent, const Json& rect) {
    CounterIds c;
    c.object = UiObject(s, name, parent, rect);
    s.AddComponent(c.object, "Image",
                   Json{{"sprite", "textures/ui/pill.png"},
                        {"type", 1},
                        {"border", Json::array({64, 0, 64, 0})},
                        {"color", ToJson(Color{palette::kText.r, palette::kText.g, palette::kText.b, 0.88f})},
                        {"raycastTarget", false}});
    int coin = s.AddObject("Coin", c.object, {}, {}, Vec3::One(), 0, true);
    c.coinRect = s.AddComponent(coin, "RectTransform", Rect({0, 0.5f}, {0, 0.5f}, {14, 2}, {100, 100}, {0, 0.5f}));
    Picture(s, coin, "textures/ui/coin.png");
    c.text = Label(s, "Amount", c.object, Rect({0, 0}, {1, 1}, {56, 2}, {-140, 0}), "0", 66, palette::kGold);
    s.Fields(c.text)["alignment"] = 3;  // left, right after the coin
    return c;
}

}  // namespace knead::content::shop_ui
