// The tabbed shop: tabs, the buy and use block, and the trip of the models between the preview
// stands and the kitchen.
#include "game/ui/UI_Shop.h"

#include <string>

#include "engine/render/Renderer.h"
#include "engine/scene/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/shop/ShopLinks.h"

namespace knead {

// Runs three tabs over one shared buy and use block. Init links the tabs to the shop, selects the
// bowl tab and has the pages build their cells. Selecting another tab, buying and using all lead
// to UpdateBuyUseBlock, which works out the price and buttons afresh from the current tab's page.
// Close has to follow Init even if the player never opens the shop, because closing is what takes
// the models into the kitchen.
KNEAD_REGISTER_COMPONENT(UI_Shop);

namespace {
// Earlier listeners are dropped first, so binding a button again still gives one call per press.
void Bind(const Ref<Button>& button, UiEvent::Listener listener) {
    if (!button) return;
    button->RemoveAllListeners();
    button->AddListener(std::move(listener));
}

void SetActive(SceneObject* o, bool active) {
    if (o) o->SetActive(active);
}

void HideMeshesBelow(Transform* container) {
    if (!container) return;
    std::vector<Renderer*> renderers =
        container->GetSceneObject().GetComponentsInChildren<Renderer>();
    for (Renderer* r : renderers) r->GetSceneObject().SetActive(false);
}
}  // namespace

void UI_Shop::Reflect(Fields& f) {
    f("GameBowlContainer", GameBowlContainer)("GameKnifeContainer", GameKnifeContainer)(
        "GameRoomContainer", GameRoomContainer)("closeButton", closeButton)("buyButton", buyButton)(
        "priceTMP", priceTMP)("useButton", useButton)("usedLabel", usedLabel)("bowlTab", bowlTab)(
        "knifeTab", knifeTab)("roomsTab", roomsTab)("tabs", tabs)("currentTab", currentTab)("buyBlocker", buyBlocker)(
        "notEnoughCoinsGO", notEnoughCoinsGO);
}

void UI_Shop::OnCreate() {
    Bind(closeButton, [this] { Close(); });
    Bind(buyButton, [this] { ClickBuy(); });
    Bind(useButton, [this] { ClickUse(); });
    GameManager* gm = GameManager::Instance();
    if (priceTMP) priceTMP->text = gm ? std::to_string(gm->PriceUnlockBowl) : "100";
    if (gm && buyButton && gm->playerData.money == 0) buyButton->interactable = false;
    Bind(buyBlocker, [this] {
        shop_links::PlayClick();
        ShowNotEnoughCoins();
    });
    UpdateBlocker();
    SetActive(notEnoughCoinsGO.Get(), false);
}

void UI_Shop::OnDisable() {
    StopRoutine(notice_);
    SetActive(notEnoughCoinsGO.Get(), false);
}

void UI_Shop::UpdateBlocker() {
    if (!buyBlocker) return;
    bool outOfReach = buyButton && buyButton->GetSceneObject().ActiveSelf() && !buyButton->interactable;
    buyBlocker->GetSceneObject().SetActive(outOfReach);
}

void UI_Shop::ShowNotEnoughCoins() {
    if (!notEnoughCoinsGO || !GetSceneObject().ActiveInHierarchy()) return;
    StopRoutine(notice_);
    notice_ = StartRoutine(Notice_Coroutine());
}

Routine UI_Shop::Notice_Coroutine() {
    notEnoughCoinsGO->SetActive(true);
    co_await WaitSeconds(kNoticeSeconds);
    notEnoughCoinsGO->SetActive(false);
}

void UI_Shop::ClearTestModels() {
    HideMeshesBelow(GameBowlContainer.Get());
    HideMeshesBelow(GameKnifeContainer.Get());
}

void UI_Shop::Init() {
    tabs.clear();
    for (const Ref<UI_ShopTab>& tab : {bowlTab, knifeTab, roomsTab}) {
        tabs.push_back(tab);
        if (tab) tab->shop = this;
    }
    // Selected before the pages are built; each page then picks a cell in its own Init, which
    // refreshes the buy and use block again. If the scene already names the bowl tab as current,
    // this call does nothing.
    OnSelectTab(bowlTab.Get());
    GameManager* gm = GameManager::Instance();
    shop_links::ShopLists lists = shop_links::Lists();
    struct PageSetup {
        UI_ShopTab* tab;
        PurchasedData* data;
        const SO_PurchasedList* list;
        Transform* container;
    };
    const PageSetup setups[] = {
        {bowlTab.Get(), gm ? &gm->playerData.pd_bowls : nullptr, lists.bowls,
         GameBowlContainer.Get()},
        {knifeTab.Get(), gm ? &gm->playerData.pd_knifes : nullptr, lists.knives,
         GameKnifeContainer.Get()},
        {roomsTab.Get(), gm ? &gm->playerData.pd_rooms : nullptr, lists.rooms,
         GameRoomContainer.Get()},
    };
    for (const PageSetup& s : setups)
        if (s.tab && s.tab->page) s.tab->page->Init(s.data, s.list, s.container);
}

void UI_Shop::Open() {
    if (UI_ShopTab* tab = currentTab.Get()) tab->Open();
    GetSceneObject().SetActive(true);
    // Coins may have changed in the other shops since the level began.
    UpdateBuyUseBlock();
}

// All the tabs are closed, not just the current one, since each kind of item has its models to
// return to the kitchen.
void UI_Shop::Close() {
    for (const Ref<UI_ShopTab>& tab : tabs)
        if (tab) tab->Close();
    shop_links::ShowOrderCard();
    shop_links::ShowStartWindow();
    GetSceneObject().SetActive(false);
}

// Choosing the current tab again is ignored. The others close before the new one opens, and
// currentTab is set before the block is redrawn because the block reads it.
void UI_Shop::OnSelectTab(UI_ShopTab* _tab) {
    if (!_tab || _tab == currentTab.Get()) return;
    for (const Ref<UI_ShopTab>& tab : tabs)
        if (tab) tab->Close();
    currentTab = _tab;
    _tab->Open();
    UpdateBuyUseBlock();
}

// The null test keeps a null tab from matching an unset knifeTab or roomsTab; such a tab gets the
// bowl price.
int32_t UI_Shop::PriceFor(const UI_ShopTab* tab, const GameManager& gm) const {
    if (tab && tab == knifeTab.Get()) return gm.PriceUnlockKnife;
    if (tab && tab == roomsTab.Get()) return gm.PriceUnlockDecorRoom;
    return gm.PriceUnlockBowl;
}

void UI_Shop::UpdateBuyUseBlock() {
    UI_ShopTab* tab = currentTab.Get();
    if (GameManager* gm = GameManager::Instance()) {
        int32_t price = PriceFor(tab, *gm);
        if (priceTMP) priceTMP->text = std::to_string(price);
        if (buyButton) buyButton->interactable = gm->playerData.money >= price;
    } else if (priceTMP) {
        priceTMP->text = "100";
    }
    UI_ShopPage* page = tab ? tab->page.Get() : nullptr;
    SceneObject* buy = buyButton ? &buyButton->GetSceneObject() : nullptr;
    SceneObject* use = useButton ? &useButton->GetSceneObject() : nullptr;
    if (page && page->IsPurchasedCurrentItem()) {
        bool used = page->IsUsedCurrentItem();
        SetActive(buy, false);
        SetActive(use, !used);
        SetActive(usedLabel.Get(), used);
    } else {
        SetActive(buy, true);
        SetActive(use, false);
        SetActive(usedLabel.Get(), false);
    }
    UpdateBlocker();
}

void UI_Shop::ClickBuy() {
    UI_ShopTab* tab = currentTab.Get();
    if (!tab) return;
    shop_links::PlayClick();
    if (tab->page) tab->page->BuyForCoins();
    // BuyForCoins redraws the block itself only when the purchase goes through; this call covers
    // the refusals as well.
    UpdateBuyUseBlock();
}

void UI_Shop::ClickUse() {
    UI_ShopTab* tab = currentTab.Get();
    if (!tab) return;
    shop_links::PlayClick();
    if (tab->page) tab->page->UseCurrent();
    UpdateBuyUseBlock();
}

}  // namespace knead
