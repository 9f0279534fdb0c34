// The knife and bowl shop cells' looks and press.
#include "game/shop/RandomUnlockCell.h"

#include "game/shop/RandomUnlockShop.h"
#include "game/shop/ShopLinks.h"

namespace knead {

namespace {
// Draws a shop cell as locked, unlocked or selected by switching its optional scene objects, and
// passes a press on an unlocked cell to the owning shop, which decides the selection.
void SetActive(const Ref<SceneObject>& o, bool active) {
    if (o) o->SetActive(active);
}
}  // namespace

void RandomUnlockCell::Setup(int _index, bool _isLock) {
    if (button) {
        // Setup runs again whenever the shop is rebuilt; without this, one press would fire
        // several times.
        button->RemoveAllListeners();
        button->AddListener([this] { OnClickCell(); });
    }
    index = _index;
    isLock = _isLock;
    ShowLock(isLock);
    SetActive(activeGO, false);
    SetDeactiveView();
}

void RandomUnlockCell::ShowLock(bool locked) {
    SetActive(lockGO, locked);
    if (Icon) Icon->GetSceneObject().SetActive(!locked);
}

void RandomUnlockCell::SetDeactiveView() {
    SetActive(activeGO, false);
    SetActive(modelGO, false);
}

// Also clears the lock, so selecting a newly won cell unlocks its look.
void RandomUnlockCell::SetActiveView() {
    isLock = false;
    ShowLock(false);
    SetActive(activeGO, true);
    SetActive(modelGO, true);
}

void RandomUnlockCell::UpdateView(bool _isLock) {
    isLock = _isLock;
    ShowLock(isLock);
}

void RandomUnlockCell::OnClickCell() {
    RandomUnlockShop* shop = Owner();
    if (isLock || !shop) return;
    shop->OnSelectCell(this);
    shop_links::PlayClick();
}

}  // namespace knead
