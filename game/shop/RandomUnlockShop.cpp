// The knife and bowl shops' shared behaviour.
#include "game/shop/RandomUnlockShop.h"

#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/scene/SceneObject.h"
#include "game/core/GameManager.h"
#include "game/shop/RandomUnlockCell.h"
#include "game/shop/ShopLinks.h"

namespace knead {

namespace {
// Runs a shop whose items are unlocked at random, for coins or through the ads button. Enabling it
// rebuilds the cells from the saved purchase record, and both unlock buttons lead to the same
// random pick, which records, saves and selects the item before an animation plays. The animation
// only scales cells and plays sounds, so stopping it midway loses nothing. A selection made by
// pressing a cell is written to the record on leaving through ExitShop.
void Bind(const Ref<Button>& button, UiEvent::Listener listener) {
    if (!button) return;
    button->RemoveAllListeners();
    button->AddListener(std::move(listener));
}
}  // namespace

void RandomUnlockShop::OnCreate() {
    Bind(unlockForCoinsButton, [this] { UnlockForCoins(); });
    Bind(unlockForAdsButton, [this] { UnlockForAds(); });
    Bind(exitButton, [this] { ExitShop(); });
}

void RandomUnlockShop::OnEnable() { Init(); }

// The shuffle may be stopped between hops with a cell still enlarged, so the scales are put back
// by hand.
void RandomUnlockShop::OnDisable() {
    StopRoutine(shuffle_);
    ResetCellScales();
    for (size_t i = 0; i < CellCount(); ++i)
        if (RandomUnlockCell* cell = CellAt(i)) cell->SetDeactiveView();
}

void RandomUnlockShop::Init() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    StopRoutine(shuffle_);
    ResetCellScales();
    // The selection is rebuilt too: the cells' Init hides every highlight.
    SetCurrentCell(nullptr);
    if (priceUnlockTMP) priceUnlockTMP->text = std::to_string(Price(*gm));
    const PurchasedData& data = Record(*gm);
    for (size_t i = 0; i < CellCount(); ++i) {
        RandomUnlockCell* cell = CellAt(i);
        if (!cell) continue;
        int index = static_cast<int>(i);
        if (data.IsPurchased(index)) {
            InitCell(*cell, index, false);
            // Must follow InitCell, which clears the highlight that this selection sets.
            if (index == data.currentItem) OnSelectCell(cell);
        } else {
            InitCell(*cell, index, true);
        }
    }
    if (AllUnlocked(data)) HideUnlockButtons();
}

// Selecting the current cell again changes nothing. Every highlight is cleared before the new one
// is set, so at most one cell has it.
void RandomUnlockShop::OnSelectCell(RandomUnlockCell* cell) {
    if (!cell || cell == CurrentCell()) return;
    SetCurrentCell(cell);
    for (size_t i = 0; i < CellCount(); ++i)
        if (RandomUnlockCell* c = CellAt(i)) c->SetDeactiveView();
    cell->SetActiveView();
}

void RandomUnlockShop::UnlockForCoins() {
    shop_links::PlayClick();
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    int32_t price = Price(*gm);
    // Coins are only taken when there is something left to unlock for them.
    if (gm->playerData.money < price || AllUnlocked(Record(*gm))) return;
    // Taken before the unlock because UnlockRandomItem does the saving; the new balance and the
    // new item are then stored together.
    gm->playerData.money -= price;
    UnlockRandomItem();
    shop_links::UpdateMoney();
}

void RandomUnlockShop::UnlockForAds() {
    shop_links::PlayClick();
    UnlockRandomItem();
}

void RandomUnlockShop::UnlockRandomItem() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    PurchasedData& data = Record(*gm);
    if (AllUnlocked(data)) return;
    // Drawing from a list of the locked indexes gives a new item with a single draw, however few
    // are left.
    std::vector<int> locked;
    for (size_t i = 0; i < CellCount(); ++i)
        if (!data.IsPurchased(static_cast<int>(i))) locked.push_back(static_cast<int>(i));
    if (locked.empty()) return;
    int pick = locked[static_cast<size_t>(Random::Below(static_cast<int>(locked.size())))];
    data.purchasedIndexes.push_back(pick);
    data.currentItem = pick;
    gm->playerData.SaveData();
    // This also removes the lock overlay, so the result is visible before the shuffle starts.
    OnSelectCell(CellAt(static_cast<size_t>(pick)));
    if (AllUnlocked(data)) HideUnlockButtons();
    StopRoutine(shuffle_);
    ResetCellScales();
    if (GetSceneObject().ActiveInHierarchy()) shuffle_ = StartRoutine(Shuffle_Coroutine(pick));
}

void RandomUnlockShop::ExitShop() {
    shop_links::PlayClick();
    GameManager* gm = GameManager::Instance();
    if (gm && CurrentCell()) {
        Record(*gm).currentItem = CurrentCell()->Index();
        gm->playerData.SaveData();
    }
    GetSceneObject().SetActive(false);
    shop_links::ShowOrderCard();
}

// Compares counts only, so it relies on the record holding no index twice; UnlockRandomItem adds
// only indexes not yet purchased.
bool RandomUnlockShop::AllUnlocked(const PurchasedData& data) const {
    return data.purchasedIndexes.size() >= CellCount();
}

void RandomUnlockShop::HideUnlockButtons() {
    if (unlockForCoinsButton) unlockForCoinsButton->GetSceneObject().SetActive(false);
    if (unlockForAdsButton) unlockForAdsButton->GetSceneObject().SetActive(false);
}

void RandomUnlockShop::ResetCellScales() {
    for (size_t i = 0; i < CellCount(); ++i)
        if (RandomUnlockCell* c = CellAt(i)) c->GetTransform().SetLocalScale(Vec3(1, 1, 1));
}

Routine RandomUnlockShop::Shuffle_Coroutine(int finalIndex) {
    const int n = static_cast<int>(CellCount());
    if (n <= 0) co_return;
    for (int k = 0; k < kShuffleHops; ++k) {
        bool last = k == kShuffleHops - 1;
        // Counts back from the winner so that the last hop lands on it. The extra "+ n) % n" is
        // needed because % keeps the minus sign in C++. With 5 cells, 8 hops and winner 1, the
        // first hop gives -6 % 5 = -1, so cell 4, and the row runs 4, 0, 1, 2, 3, 4, 0, 1.
        int shown = ((finalIndex - (kShuffleHops - 1) + k) % n + n) % n;
        ResetCellScales();
        if (RandomUnlockCell* c = CellAt(static_cast<size_t>(shown)))
            c->GetTransform().SetLocalScale(last ? Vec3(1.18f, 1.18f, 1) : Vec3(1.1f, 1.1f, 1));
        if (last) shop_links::PlayUnlockFinal();
        else shop_links::PlayUnlockIteration();
        // Each hop a little longer than the one before, like a wheel running down.
        co_await WaitSeconds(last ? 0.3f : kShuffleStep * (1.0f + 0.4f * static_cast<float>(k)));
    }
    ResetCellScales();
}

}  // namespace knead
