// The tabbed shop: bowls, knives and room decor on three tabs, each item previewed on a stand,
// bought for coins and put into use. Closing it puts the models of the items in use into the
// kitchen, which is how every level starts dressed.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ui/UI_ShopTab.h"

namespace knead {

class GameManager;

class UI_Shop : public Component {
public:
    Ref<Transform> GameBowlContainer;
    Ref<Transform> GameKnifeContainer;
    Ref<Transform> GameRoomContainer;
    Ref<Button> closeButton;
    Ref<Button> buyButton;
    Ref<Text> priceTMP;
    Ref<Button> useButton;
    Ref<SceneObject> usedLabel;
    Ref<UI_ShopTab> bowlTab;
    Ref<UI_ShopTab> knifeTab;
    Ref<UI_ShopTab> roomsTab;
    std::vector<Ref<UI_ShopTab>> tabs;
    Ref<UI_ShopTab> currentTab;
    // A clear press target over the buy button, up while the button is out of reach (a
    // non-interactable button clicks nothing): pressing it shows `notEnoughCoinsGO` for a moment.
    Ref<Button> buyBlocker;
    Ref<SceneObject> notEnoughCoinsGO;

    static constexpr float kNoticeSeconds = 1.6f;

    // Hides the kitchen's placeholder bowl and knife models (the room container is left alone).
    void ClearTestModels();
    // Builds the three pages from the save record and the interface manager's item lists.
    void Init();
    void Open();
    void Close();
    void OnSelectTab(UI_ShopTab* _tab);
    // The price, and buy or use or the in-use label for the selected item of the open tab.
    void UpdateBuyUseBlock();
    // The buttons' handlers.
    void ClickBuy();
    void ClickUse();

    // The price of a tab's kind.
    int32_t PriceFor(const UI_ShopTab* tab, const GameManager& gm) const;

    void Reflect(Fields& f) override;
    void OnCreate() override;
    void OnDisable() override;

private:
    void UpdateBlocker();
    void ShowNotEnoughCoins();
    Routine Notice_Coroutine();
    RoutineHandle notice_;
};

}  // namespace knead
