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

void RandomUnlockShop::OnEnable() {
    if (previewPlinthGO) previewPlinthGO->SetActive(true);
    Init();
}

void RandomUnlockShop::OnDisable() {
    StopRoutine(shuffle_);
    Reveal();
    ResetCellScales();
    StopRoutine(notice_);
    if (notEnoughCoinsGO) notEnoughCoinsGO->SetActive(false);
    if (previewPlinthGO) previewPlinthGO->SetActive(false);
    for (size_t i = 0; i < CellCount(); ++i)
        if (RandomUnlockCell* cell = CellAt(i)) cell->SetDeactiveView();
}

void RandomUnlockShop::Init() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    StopRoutine(shuffle_);
    pendingReveal_ = nullptr;
    ResetCellScales();
    StopRoutine(notice_);
    if (notEnoughCoinsGO) notEnoughCoinsGO->SetActive(false);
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
            if (index == data.currentItem) OnSelectCell(cell);
        } else {
            InitCell(*cell, index, true);
        }
    }
    if (AllUnlocked(data)) HideUnlockButtons();
    UpdateCoinsLook();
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
    if (AllUnlocked(Record(*gm))) return;
    if (gm->playerData.money < price) {
        // The press is answered: the player learns why nothing unlocked.
        if (notEnoughCoinsGO && GetSceneObject().ActiveInHierarchy()) {
            StopRoutine(notice_);
            notice_ = StartRoutine(Notice_Coroutine());
        }
        return;
    }
    gm->playerData.money -= price;
    UnlockRandomItem();
    shop_links::UpdateMoney();
    UpdateCoinsLook();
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
    std::vector<int> locked;
    for (size_t i = 0; i < CellCount(); ++i)
        if (!data.IsPurchased(static_cast<int>(i))) locked.push_back(static_cast<int>(i));
    if (locked.empty()) return;
    int pick = locked[static_cast<size_t>(Random::Below(static_cast<int>(locked.size())))];
    data.purchasedIndexes.push_back(pick);
    data.currentItem = pick;
    gm->playerData.SaveData();
    // A wheel still running from an earlier unlock shows its result at once.
    StopRoutine(shuffle_);
    Reveal();
    ResetCellScales();
    if (AllUnlocked(data)) HideUnlockButtons();
    RandomUnlockCell* cell = CellAt(static_cast<size_t>(pick));
    if (!cell || !GetSceneObject().ActiveInHierarchy()) {
        OnSelectCell(cell);
        return;
    }
    // The new item is chosen now (leaving the shop keeps it) but stays drawn locked, and the old
    // selection's highlight and preview go, until the wheel stops on it.
    SetCurrentCell(cell);
    for (size_t i = 0; i < CellCount(); ++i)
        if (RandomUnlockCell* c = CellAt(i)) c->SetDeactiveView();
    pendingReveal_ = cell;
    shuffle_ = StartRoutine(Shuffle_Coroutine(pick));
}

void RandomUnlockShop::Reveal() {
    RandomUnlockCell* cell = pendingReveal_;
    pendingReveal_ = nullptr;
    if (!cell) return;
    if (cell != CurrentCell()) {
        cell->UpdateView(false);
        return;
    }
    for (size_t i = 0; i < CellCount(); ++i)
        if (RandomUnlockCell* c = CellAt(i)) c->SetDeactiveView();
    cell->SetActiveView();
}

void RandomUnlockShop::UpdateCoinsLook() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !unlockForCoinsButton) return;
    unlockForCoinsButton->normalColor =
        gm->playerData.money >= Price(*gm) ? Color::White() : kShortOfCoinsTint;
}

Routine RandomUnlockShop::Notice_Coroutine() {
    notEnoughCoinsGO->SetActive(true);
    co_await WaitSeconds(kNoticeSeconds);
    notEnoughCoinsGO->SetActive(false);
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
        int shown = ((finalIndex - (kShuffleHops - 1) + k) % n + n) % n;
        ResetCellScales();
        if (RandomUnlockCell* c = CellAt(static_cast<size_t>(shown)))
            c->GetTransform().SetLocalScale(last ? Vec3(1.18f, 1.18f, 1) : Vec3(1.1f, 1.1f, 1));
        if (last) {
            // The wheel has stopped: only now does the player see what it gave.
            Reveal();
            shop_links::PlayUnlockFinal();
        } else {
            shop_links::PlayUnlockIteration();
        }
        // Each hop a little longer than the one before, like a wheel running down.
        co_await WaitSeconds(last ? 0.3f : kShuffleStep * (1.0f + 0.4f * static_cast<float>(k)));
    }
    ResetCellScales();
}

}  // namespace knead
