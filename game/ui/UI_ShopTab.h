// A tab of the tabbed shop: its pill button and its page.
#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "game/ui/UI_ShopPage.h"

namespace knead {

class UI_Shop;

class UI_ShopTab : public Component {
public:
    Ref<Button> tabButton;
    Ref<UI_ShopPage> page;
    // Set by the shop's Init.
    Ref<UI_Shop> shop;
    // The pill's colour while its page is open, and otherwise.
    Color selectedColor = Color::White();
    Color normalColor = Color::White();

    void Open();
    void Close();

    void Reflect(Fields& f) override;
    void OnCreate() override;

private:
    void Tint(const Color& c);
};

}  // namespace knead
