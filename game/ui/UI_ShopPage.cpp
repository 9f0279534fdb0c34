// The tabbed-shop page: cells, models, buying and putting into use.
#include "game/ui/UI_ShopPage.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/shop/ShopLinks.h"
#include "game/ui/SO_PurchasedList.h"
#include "game/ui/UI_Shop.h"

namespace knead {

// Keeps two choices apart: currentCell is the item being looked at, while the record's currentItem
// is the one in use. Selecting a cell changes only the first; buying and using write the second
// and save it. Open and Close carry the models between the preview stand and the kitchen, and
// Close selects the item in use again so that a mere preview does not stay behind. Init must run
// first, since it sets the record and the kitchen container and builds the cells.
KNEAD_REGISTER_COMPONENT(UI_ShopPage);

void UI_ShopPage::Reflect(Fields& f) {
    f("CellsContainer", CellsContainer)("PreviewModelsContainer", PreviewModelsContainer)(
        "CellPrefab", CellPrefab)("previewPlinthGO", previewPlinthGO)("ui_cells", ui_cells)("currentCell", currentCell)(
        "gameModelContainer", gameModelContainer);
}

void UI_ShopPage::Init(PurchasedData* data, const SO_PurchasedList* pList,
                       Transform* _gameModelsContainer) {
    standIn_.currentItem = 0;
    standIn_.purchasedIndexes = {0};
    purchasedData = data;
    gameModelContainer = _gameModelsContainer;
    if (pList && CellPrefab) {
        World& world = World::Current();
        const PurchasedData& record = Data();
        for (size_t i = 0; i < pList->list.size(); ++i) {
            const PurchasedObject& entry = pList->list[i];
            SceneObject* cellGO = world.Instantiate(*CellPrefab, CellsContainer.Get());
            if (!cellGO) continue;
            cellGO->GetTransform().SetLocalScale(Vec3::One());
            UI_ShopPageCell* cell = cellGO->GetComponent<UI_ShopPageCell>();
            if (!cell) continue;
            SceneObject* model = nullptr;
            if (entry.prefab) {
                model = world.Instantiate(*entry.prefab, PreviewModelsContainer.Get());
                if (model) {
                    model->GetTransform().SetLocalPositionAndRotation(Vec3::Zero(),
                                                                      Quat::Identity());
                }
            }
            int index = static_cast<int>(i);
            bool bought = record.IsPurchased(index);
            cell->Init(this, index, bought, entry.Icon, model);
            if (GameManager* gm = GameManager::Instance(); gm && Price(*gm) >= 0) cell->SetPrice(Price(*gm));
            if (bought && index == record.currentItem) OnSelectCell(cell);
            ui_cells.push_back(cell);
        }
    }
    if (!currentCell && !ui_cells.empty()) OnSelectCell(ui_cells.front().Get());
}

// Goes through MutableData so that reading and writing cannot settle on different records.
const PurchasedData& UI_ShopPage::Data() const {
    return const_cast<UI_ShopPage*>(this)->MutableData();
}

PurchasedData& UI_ShopPage::MutableData() {
    // The record lives in the game manager; once that is gone the pointer is not followed.
    GameManager* gm = GameManager::Instance();
    // Price() serves as an identity test here: it gives -1 unless the pointer is the address of
    // one of the present manager's three records, and it compares addresses without reading
    // through them.
    if (purchasedData && gm && Price(*gm) >= 0) return *purchasedData;
    return standIn_;
}

int32_t UI_ShopPage::Price(const GameManager& gm) const {
    if (purchasedData == &gm.playerData.pd_bowls) return gm.PriceUnlockBowl;
    if (purchasedData == &gm.playerData.pd_knifes) return gm.PriceUnlockKnife;
    if (purchasedData == &gm.playerData.pd_rooms) return gm.PriceUnlockDecorRoom;
    return -1;
}

bool UI_ShopPage::IsCurrent(const UI_ShopPageCell& cell) const {
    return cell.Index() == Data().currentItem;
}

void UI_ShopPage::Open() {
    for (const Ref<UI_ShopPageCell>& c : ui_cells)
        if (c) c->SetModelParent(PreviewModelsContainer.Get());
    if (UI_ShopPageCell* cell = currentCell.Get()) cell->SetActiveView(IsCurrent(*cell));
    if (previewPlinthGO) previewPlinthGO->SetActive(true);
    GetSceneObject().SetActive(true);
}

void UI_ShopPage::Close() {
    GetSceneObject().SetActive(false);
    if (previewPlinthGO) previewPlinthGO->SetActive(false);
    for (const Ref<UI_ShopPageCell>& c : ui_cells) {
        if (!c) continue;
        c->SetModelParent(gameModelContainer.Get());
        if (IsCurrent(*c)) OnSelectCell(c.Get());
    }
    if (!currentCell && !ui_cells.empty()) OnSelectCell(ui_cells.front().Get());
}

void UI_ShopPage::OnSelectCell(UI_ShopPageCell* cell) {
    currentCell = cell;
    RedrawSelection();
    UpdateShop();
}

void UI_ShopPage::RedrawSelection() {
    for (const Ref<UI_ShopPageCell>& c : ui_cells)
        if (c) c->SetDeactiveView(IsCurrent(*c));
    // Has to come after the loop, which also draws the selected cell as unselected.
    if (UI_ShopPageCell* cell = currentCell.Get()) cell->SetActiveView(IsCurrent(*cell));
}

void UI_ShopPage::UpdateShop() {
    if (UI_Shop* shop = shop_links::MainShop()) shop->UpdateBuyUseBlock();
}

void UI_ShopPage::BuyForCoins() {
    UI_ShopPageCell* cell = currentCell.Get();
    GameManager* gm = GameManager::Instance();
    if (!cell || !gm || IsPurchasedCurrentItem()) return;
    int32_t price = Price(*gm);
    if (price < 0 || gm->playerData.money < price) return;
    // Payment, ownership and use all change before the single SaveData call, so the save holds
    // them together. With 250 coins and a price of 100, 150 remain and the new item is at once the
    // one in use.
    gm->playerData.money -= price;
    PurchasedData& data = MutableData();
    data.purchasedIndexes.push_back(cell->Index());
    data.currentItem = cell->Index();
    gm->playerData.SaveData();
    shop_links::UpdateMoney();
    cell->UpdateView(false);
    RedrawSelection();
    UpdateShop();
    cell->PlayBuyEffect();
}

void UI_ShopPage::UseCurrent() {
    UI_ShopPageCell* cell = currentCell.Get();
    GameManager* gm = GameManager::Instance();
    // Only a bought item goes into use, whatever calls this (the use button shows for those).
    if (!cell || !gm || !IsPurchasedCurrentItem()) return;
    MutableData().currentItem = cell->Index();
    gm->playerData.SaveData();
    RedrawSelection();
    UpdateShop();
}

// No selected cell counts as not bought, so UseCurrent refuses it; BuyForCoins tests for the cell
// separately.
bool UI_ShopPage::IsPurchasedCurrentItem() const {
    const UI_ShopPageCell* cell = currentCell.Get();
    return cell && Data().IsPurchased(cell->Index());
}

// Compares indexes only and does not ask whether the item was bought; the shop checks that first.
bool UI_ShopPage::IsUsedCurrentItem() const {
    const UI_ShopPageCell* cell = currentCell.Get();
    return cell && cell->Index() == Data().currentItem;
}

}  // namespace knead
