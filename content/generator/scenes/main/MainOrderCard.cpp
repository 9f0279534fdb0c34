// The order card: a white speech bubble at the top centre with the ordered flour's and
// filling's pictures and the customer beside it, and the top-right point it glides to.
#include "lib/JsonUtil.h"
#include "lib/Palette.h"
#include "lib/SceneWriter.h"
#include "scenes/main/MainScene.h"
#include "scenes/main/ShopUi.h"

namespace knead::content {

namespace {
using namespace shop_ui;

constexpr float kCardWidth = 600, kCardHeight = 300;
// Where the card starts: below the corner buttons, clear of the coin counter.
constexpr float kCardTop = 220;
constexpr float kTargetScale = 0.6f;
// The glide stops the shrinking when it arrives, which from here is at about this scale; the
// corner point is placed for it so the card ends inside the screen.
constexpr float kArrivalScale = 0.84f;
}  // namespace

void BuildOrderCard(MainScene& main) {
    SceneWriter& s = main.scene;
    int root = UiObject(s, "OrderCard", main.canvas, Stretch());
    int card = UiObject(s, "Card", root,
                        Rect({0.5f, 1}, {0.5f, 1}, {0, -kCardTop - kCardHeight / 2}, {kCardWidth, kCardHeight}));
    // The customer stands left of the bubble, against the wall above the counter (clear of the
    // boxes), and the bubble's tail points at him; both first, so the card draws over the
    // tail's root.
    int face = UiObject(s, "Customer", card, Rect({0, 0.5f}, {0, 0.5f}, {-24, -20}, {150, 150}, {1, 0.5f}));
    Picture(s, face, "textures/ui/customer.png");
    int tail = s.AddObject("Tail", card, {}, {0, 0, -90}, Vec3::One(), 0, true);
    s.AddComponent(tail, "RectTransform", Rect({0, 0.5f}, {0, 0.5f}, {14, -24}, {96, 72}, {0, 1}));
    Picture(s, tail, "textures/ui/bubble_tail.png");
    int bubble = UiObject(s, "Bubble", card, Stretch());
    s.Fields(Panel(s, bubble))["raycastTarget"] = false;
    Label(s, "Title", bubble, Rect({0, 1}, {1, 1}, {0, -50}, {0, 60}), "Order", 44, palette::kTextLight);
    int flour = UiObject(s, "FlourIcon", bubble, Rect({0.5f, 0.5f}, {0.5f, 0.5f}, {-140, -28}, {190, 190}));
    int flourImage = Picture(s, flour, "textures/ui/flour_wheat.png");
    Label(s, "Plus", bubble, Rect({0.5f, 0.5f}, {0.5f, 0.5f}, {0, -24}, {80, 80}), "+", 80, palette::kTextLight);
    int filling = UiObject(s, "FillingIcon", bubble, Rect({0.5f, 0.5f}, {0.5f, 0.5f}, {140, -28}, {190, 190}));
    int fillingImage = Picture(s, filling, "textures/ui/filling_raisin.png");

    // The top-right corner, where the shrunk card stays as a reminder during the level.
    int target = UiObject(s, "OrderCardTarget", main.canvas,
                          Rect({1, 1}, {1, 1}, {-40 - kCardWidth * kArrivalScale / 2, -40 - kCardHeight * kArrivalScale / 2},
                               {0, 0}));
    int component = s.AddComponent(root, "UI_OrderCard",
                                   Json{{"orderCardGO", card},
                                        {"targetPoint", target},
                                        {"targetScale", kTargetScale},
                                        {"flourIcon", flourImage},
                                        {"fillingIcon", fillingImage}});
    main.ids["OrderCard"] = root;
    main.ids["OrderCardTarget"] = target;
    main.ids["UI_OrderCard"] = component;
    if (int ui = main.Id("UI_MainManager")) main.scene.Fields(ui)["orderCard"] = component;
}

}  // namespace knead::content
