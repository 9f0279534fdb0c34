// What the knife and bowl shops share: a grid of cells over one purchase record, an unlock of a
// random locked item for coins or for free, the selection, and leaving with the item in use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/base/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace knead {

class GameManager;
class PurchasedData;
class RandomUnlockCell;

class RandomUnlockShop : public Component {
public:
    Ref<Button> unlockForCoinsButton;
    Ref<Text> priceUnlockTMP;
    Ref<Button> unlockForAdsButton;
    Ref<Button> exitButton;
    // "Not enough coins": shown for a moment when the unlock is pressed without the price.
    Ref<SceneObject> notEnoughCoinsGO;
    // What the 3D previews stand on; up only while the window is open.
    Ref<SceneObject> previewPlinthGO;

    // Fills the window from the save record; runs on every opening (OnEnable calls it).
    void Init();
    // Makes `cell` the selected one: exactly one cell shows its highlight and its model.
    void OnSelectCell(RandomUnlockCell* cell);

    // Binds the three buttons.
    void OnCreate() override;
    // Every opening starts from the save record.
    void OnEnable() override;
    // The 3D previews live outside the window, so they leave with it.
    void OnDisable() override;

    // The player's handlers; the buttons call them.
    void UnlockForCoins();
    void UnlockForAds();
    void ExitShop();

    // Seconds of the little show after an unlock (the unlock itself is immediate).
    static constexpr float kShuffleStep = 0.07f;
    static constexpr int kShuffleHops = 7;
    // How long "Not enough coins" stays up.
    static constexpr float kNoticeSeconds = 1.6f;
    // The unlock-for-coins button's look while the balance is below the price: it stays
    // pressable (the press says why nothing happens) but reads as out of reach.
    static constexpr Color kShortOfCoinsTint{0.78f, 0.78f, 0.78f, 0.5f};

protected:
    virtual PurchasedData& Record(GameManager& gm) const = 0;
    virtual int32_t Price(const GameManager& gm) const = 0;
    virtual size_t CellCount() const = 0;
    // Null for an empty slot of the list.
    virtual RandomUnlockCell* CellAt(size_t i) const = 0;
    virtual RandomUnlockCell* CurrentCell() const = 0;
    virtual void SetCurrentCell(RandomUnlockCell* cell) = 0;
    // The derived cell's Init with this shop as its owner.
    virtual void InitCell(RandomUnlockCell& cell, int index, bool isLock) = 0;

    void UnlockRandomItem();

private:
    bool AllUnlocked(const PurchasedData& data) const;
    void HideUnlockButtons();
    // The cells light up one after another, slowing down, and stop on the unlocked one.
    Routine Shuffle_Coroutine(int finalIndex);
    void ResetCellScales();
    // Shows the cell the wheel stopped on: unlocked, and selected unless the player picked
    // another one while the wheel ran.
    void Reveal();
    // The unlock button's look follows the balance.
    void UpdateCoinsLook();
    Routine Notice_Coroutine();
    RoutineHandle shuffle_;
    RoutineHandle notice_;
    // The unlocked cell still drawn locked while the wheel runs; null when none.
    RandomUnlockCell* pendingReveal_ = nullptr;
};

}  // namespace knead
