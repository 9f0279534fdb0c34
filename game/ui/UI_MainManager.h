// The gameplay scene's interface registry: every window, stage control and shop list, the coin
// counter and the shared interface sounds.
#pragma once

#include <memory>

#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/controls/ControlScreens.h"
#include "game/core/SingletonParent.h"
#include "game/ui/SO_PurchasedList.h"

namespace knead {

class UI_AddingFlourJoystick;
class UI_AddingWaterJoystick;
class UI_BakingJoystick;
class UI_BowlShop;
class UI_FillingChoice;
class UI_FinalWindow;
class UI_FlourChoice;
class UI_InfoWindow;
class UI_KnifeShop;
class UI_MixingJoystick;
class UI_ModelingJoystick;
class UI_OrderCard;
class UI_Shop;
class UI_SlicingJoystick;
class UI_StartWindow;

// Windows and controls reach each other through Instance(). Every field is a scene reference;
// a missing one makes the operations that use it do nothing.
class UI_MainManager : public SingletonParent, public ControlScreens {
public:
    // Stage controls.
    Ref<UI_AddingFlourJoystick> addFlourJoystick;
    Ref<UI_AddingWaterJoystick> addWaterJoystick;
    Ref<UI_MixingJoystick> mixingJoystick;
    Ref<UI_ModelingJoystick> modelingJoystick;
    Ref<UI_BakingJoystick> bakingJoystick;
    Ref<UI_SlicingJoystick> slicingJoystick;
    Ref<Text> moneyTMP;
    Ref<UI_StartWindow> startWindow;
    Ref<UI_FlourChoice> flourChoiceWindow;
    Ref<UI_FillingChoice> fillingChoiceWindow;
    Ref<UI_KnifeShop> knifeShopWindow;
    Ref<UI_BowlShop> bowlShopWindow;
    // The result window.
    Ref<UI_FinalWindow> finalWindow;
    // The panel that carries the coin counter.
    Ref<SceneObject> moneyCanvas;
    Ref<UI_OrderCard> orderCard;
    // The tabbed shop, the info window and the shop's item lists.
    Ref<UI_Shop> shop;
    Ref<UI_InfoWindow> infoWindow;
    std::shared_ptr<SO_PurchasedList> knifePL;
    std::shared_ptr<SO_PurchasedList> bowlPL;
    std::shared_ptr<SO_PurchasedList> roomsPL;

    static UI_MainManager* Instance() { return instance.Get(); }

    // The save record's coins as plain decimal digits; nothing without a game manager.
    void UpdateMoneyUI();
    // Fits the three shop records to their item lists (PurchasedData::KeepWithin), with one
    // warning per record that changed; run at creation, before the shops read them.
    void FitShopRecords();
    // The button click through the level's audio manager, with a short vibration for the touch.
    void PlayClickSound();
    // Sounds for designer-set events of the shops' random unlock.
    void PlaySound_RandomizedBuyIteration();
    void PlaySound_RandomizedBuyFinal();
    // The short vibration alone, for presses that make no click.
    void PlayTouchVibration();

    // ---- what the stage controls ask of the screens (ControlScreens) ----
    UI_AddingWaterJoystick* GetAddingWaterJoystick() const override;
    void ShowBakingResult(std::shared_ptr<Texture> icon, bool right) override;

    void Reflect(Fields& f) override;
    // Puts every window in its starting state: the start window and the order card up, the
    // stage controls and the other windows down.
    void OnCreate() override;

private:
    static Ref<UI_MainManager> instance;
};

}  // namespace knead
