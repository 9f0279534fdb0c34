// One flour card of the flour choice: the flour's picture, its box model in the kitchen and the
// press that picks it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace knead {

struct FlourData;
class DynamicFlourBoxController;

class UI_FlourButton : public Component {
public:
    Ref<Button> button;
    // The flour's picture; the first-level hand is parented to it.
    Ref<Image> imageIcon;
    // This button's box slot in the kitchen; the flour-box animator moves it.
    Ref<Transform> flourBoxPoint;
    // The box model made for this button, or none (not designer-set).
    Ref<DynamicFlourBoxController> boxController;
    // Names this button's box in the flour-box animator ("AddFlour_" + key).
    std::string animationKey = "BOX_1";
    std::shared_ptr<FlourData> data;
    // Optional: the flour's name under its picture.
    Ref<Text> nameLabel;

    // Shows the entry, puts its box model into the slot and binds the press, which then runs
    // `clickAction` (the window's callback).
    void Init(std::shared_ptr<FlourData> _data, std::function<void()> clickAction);
    // Whether this button offers the ordered flour.
    bool IsOriginalOrderComponent() const;
    Transform* GetParentForHelper() const;

    void Reflect(Fields& f) override {
        f("button", button)("imageIcon", imageIcon)("flourBoxPoint", flourBoxPoint)("animationKey", animationKey)(
            "nameLabel", nameLabel);
    }

private:
    void OnPress(const std::function<void()>& clickAction);
};

}  // namespace knead
