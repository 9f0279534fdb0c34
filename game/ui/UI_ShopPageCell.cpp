// The tabbed-shop cell's looks, model and press.
#include "game/ui/UI_ShopPageCell.h"

#include <string>

#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "game/shop/ShopLinks.h"
#include "game/ui/UI_ShopPage.h"

namespace knead {

// Shows one shop cell's pictures, marks and model according to a lock flag and to calls from
// outside. Init has to come first, since it wires the press and stores the page, model and index.
// A press only hands the cell to its page and plays a click; selection shows up later through
// SetActiveView or SetDeactiveView. Those two, Init and UpdateView all pass through ApplyLockLook,
// so the pictures follow isLock each time.
KNEAD_REGISTER_COMPONENT(UI_ShopPageCell);

namespace {
void SetActive(const Ref<SceneObject>& o, bool active) {
    if (o) o->SetActive(active);
}
}  // namespace

void UI_ShopPageCell::Reflect(Fields& f) {
    f("button", button)("imageButton", imageButton)("colorNormalButton", colorNormalButton)(
        "colorLockButton", colorLockButton)("lockIcon", lockIcon)("Icon", Icon)(
        "selectMarkGO", selectMarkGO)("currentMarkGO", currentMarkGO)("buyEffectPS", buyEffectPS)(
        "priceTagGO", priceTagGO)("priceTMP", priceTMP)("modelGO", modelGO)("isLock", isLock)("shopPage", shopPage)("index", index);
}

void UI_ShopPageCell::Init(UI_ShopPage* parent, int _index, bool _isPurchased,
                           std::shared_ptr<Texture> icon, SceneObject* _modelGO) {
    if (button) {
        // Old handlers go first, so a cell initialised again still reports a press once.
        button->RemoveAllListeners();
        button->AddListener([this] { OnClickCell(); });
    }
    if (Icon) Icon->sprite = icon;
    if (lockIcon) lockIcon->sprite = icon;
    shopPage = parent;
    modelGO = _modelGO;
    index = _index;
    isLock = !_isPurchased;
    ApplyLockLook();
    SetActive(selectMarkGO, false);
    SetActive(currentMarkGO, false);
    // Comes after modelGO is stored, because this call is what hides the new model.
    SetDeactiveView(false);
}

void UI_ShopPageCell::ApplyLockLook() {
    if (lockIcon) lockIcon->GetSceneObject().SetActive(isLock);
    if (Icon) Icon->GetSceneObject().SetActive(!isLock);
    if (imageButton) imageButton->color = isLock ? colorLockButton : colorNormalButton;
    SetActive(priceTagGO, isLock);
}

void UI_ShopPageCell::SetPrice(int32_t price) {
    if (priceTMP) priceTMP->text = std::to_string(price);
}

void UI_ShopPageCell::SetModelParent(Transform* new_parent) {
    if (!modelGO) return;
    Transform& t = modelGO->GetTransform();
    t.SetParent(new_parent, false);
    // The pose is local, so it is reset after the new parent is in place.
    t.SetLocalPositionAndRotation(Vec3::Zero(), Quat::Identity());
    t.SetLocalScale(Vec3::One());
}

void UI_ShopPageCell::UpdateView(bool _isLock) {
    isLock = _isLock;
    ApplyLockLook();
}

void UI_ShopPageCell::SetActiveView(bool isCurrent) {
    ApplyLockLook();
    SetActive(selectMarkGO, true);
    SetActive(modelGO, true);
    SetActive(currentMarkGO, isCurrent);
    if (modelGO) shop_links::SetupDecor(*modelGO);
}

// The in-use mark does not depend on selection: a deselected cell can keep it while its model is
// hidden.
void UI_ShopPageCell::SetDeactiveView(bool isCurrent) {
    ApplyLockLook();
    SetActive(selectMarkGO, false);
    SetActive(modelGO, false);
    SetActive(currentMarkGO, isCurrent);
}

void UI_ShopPageCell::PlayBuyEffect() {
    if (buyEffectPS) buyEffectPS->Play();
    shop_links::PlayUnlockFinal();
    // A pop still running is stopped first, so two routines never set the scale in the same
    // frames.
    StopRoutine(pop_);
    if (GetSceneObject().ActiveInHierarchy()) pop_ = StartRoutine(Pop_Coroutine());
}

Routine UI_ShopPageCell::Pop_Coroutine() {
    constexpr float kPop = 0.3f;
    for (float t = 0; t < kPop; t += Time::DeltaTime()) {
        // Up quickly, then settle back with an ease-out.
        float k = t / kPop;
        // The scale climbs to 1.16 at k = 0.3 (0.09 s), then falls quickly at first and slowly at
        // the end. At k = 0.65 the second part is half done, which leaves 0.25 of the swell: 1.04.
        float s = 1.0f + 0.16f * (k < 0.3f ? k / 0.3f : 1.0f - (k - 0.3f) / 0.7f * (2.0f - (k - 0.3f) / 0.7f));
        GetTransform().SetLocalScale(Vec3(s, s, 1));
        co_await WaitFrame();
    }
    // The loop ends on the first frame at or past 0.3 s without drawing k = 1, so the exact size
    // is set here.
    GetTransform().SetLocalScale(Vec3::One());
}

void UI_ShopPageCell::OnClickCell() {
    if (UI_ShopPage* page = shopPage.Get()) page->OnSelectCell(this);
    shop_links::PlayClick();
}

}  // namespace knead
