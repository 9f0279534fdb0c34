// One page of the tabbed shop: a cell per item of one kind over its purchase record, and the
// items' models, which sit on the preview stand while the page is open and in the kitchen
// container otherwise.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/PurchasedData.h"
#include "game/ui/UI_ShopPageCell.h"

namespace knead {

class GameManager;
class SO_PurchasedList;

class UI_ShopPage : public Component {
public:
    Ref<Transform> CellsContainer;
    // The preview stand.
    Ref<Transform> PreviewModelsContainer;
    // What the previews stand on; up only while the page is open.
    Ref<SceneObject> previewPlinthGO;
    // Template of a cell; it carries a UI_ShopPageCell.
    std::shared_ptr<Template> CellPrefab;
    std::vector<Ref<UI_ShopPageCell>> ui_cells;
    Ref<UI_ShopPageCell> currentCell;
    // Where the models go in the kitchen.
    Ref<Transform> gameModelContainer;

    // Builds a cell and a model for every item of `pList`. `data` is the game manager's record
    // of this kind; null (no game manager) stands for a record with item 0 bought and in use.
    void Init(PurchasedData* data, const SO_PurchasedList* pList, Transform* _gameModelsContainer);
    void Open();
    // Back into the kitchen: every model under the kitchen container, only the one in use shown.
    void Close();
    void OnSelectCell(UI_ShopPageCell* cell);
    void BuyForCoins();
    void UseCurrent();
    bool IsPurchasedCurrentItem() const;
    bool IsUsedCurrentItem() const;

    // The record the page works on (the game manager's, or the page's own stand-in).
    const PurchasedData& Data() const;
    // The price of this page's kind, or -1 when the record is not one of the game manager's.
    int32_t Price(const GameManager& gm) const;

    void Reflect(Fields& f) override;

private:
    PurchasedData& MutableData();
    bool IsCurrent(const UI_ShopPageCell& cell) const;
    // Every cell drawn unselected, then the selected one selected.
    void RedrawSelection();
    void UpdateShop();

    PurchasedData* purchasedData = nullptr;
    PurchasedData standIn_;
};

}  // namespace knead
