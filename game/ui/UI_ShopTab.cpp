// The tab: its press selects it in the shop.
#include "game/ui/UI_ShopTab.h"

#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "game/shop/ShopLinks.h"
#include "game/ui/UI_Shop.h"

namespace knead {

// Passes a tab's press to the shop, and on Open or Close recolours the button and opens or closes
// the page with it.
KNEAD_REGISTER_COMPONENT(UI_ShopTab);

void UI_ShopTab::Reflect(Fields& f) {
    f("tabButton", tabButton)("page", page)("shop", shop)("selectedColor", selectedColor)(
        "normalColor", normalColor);
}

void UI_ShopTab::OnCreate() {
    if (!tabButton) return;
    tabButton->RemoveAllListeners();
    // The shop is looked up at press time, so it may be set after this handler is bound.
    tabButton->AddListener([this] {
        shop_links::PlayClick();
        if (UI_Shop* s = shop.Get()) s->OnSelectTab(this);
    });
}

void UI_ShopTab::Open() {
    Tint(selectedColor);
    if (page) page->Open();
}

void UI_ShopTab::Close() {
    Tint(normalColor);
    if (page) page->Close();
}

void UI_ShopTab::Tint(const Color& c) {
    if (!tabButton) return;
    Graphic* g = tabButton->targetGraphic.Get();
    // A button with no target graphic falls back to the graphic on its own object.
    if (!g) g = tabButton->GetSceneObject().GetComponent<Graphic>();
    if (g) g->color = c;
}

}  // namespace knead
