// One filling card of the filling choice: the filling's picture and the press that picks it.
#pragma once

#include <functional>
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace knead {

struct FillingData;

class UI_FillingButton : public Component {
public:
    Ref<Button> button;
    Ref<Image> imageIcon;
    std::shared_ptr<FillingData> data;
    // Optional: the filling's name under its picture.
    Ref<Text> nameLabel;

    void Init(std::shared_ptr<FillingData> _data, std::function<void()> clickAction);
    bool IsOriginalOrderComponent() const;
    Transform* GetParentForHelper() const;

    void Reflect(Fields& f) override { f("button", button)("imageIcon", imageIcon)("nameLabel", nameLabel); }
};

}  // namespace knead
