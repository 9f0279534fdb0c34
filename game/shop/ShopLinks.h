// The few calls the shops make into the rest of the gameplay scene (interface manager, decor),
// gathered in one place so the shop classes stay independent of how those are reached. The
// screens' room, above the shops, implements them (game/ui/ShopLinks.cpp).
#pragma once

namespace knead {

class SceneObject;
class SO_PurchasedList;
class UI_Shop;

namespace shop_links {

// The shared button click (and its touch vibration) of the interface manager.
void PlayClick();
// The two sounds of the random unlock's little show.
void PlayUnlockIteration();
void PlayUnlockFinal();
// The coin counter after a purchase.
void UpdateMoney();
// The order card and the start window back on screen after a shop closes.
void ShowOrderCard();
void ShowStartWindow();
// The tabbed shop of the interface manager, or null.
UI_Shop* MainShop();
// The item lists of the tabbed shop, held by the interface manager; null when absent.
struct ShopLists {
    const SO_PurchasedList* bowls = nullptr;
    const SO_PurchasedList* knives = nullptr;
    const SO_PurchasedList* rooms = nullptr;
};
ShopLists Lists();
// A room decor model dresses the kitchen's stove; other models carry no decor and do nothing.
void SetupDecor(SceneObject& model);

}  // namespace shop_links
}  // namespace knead
