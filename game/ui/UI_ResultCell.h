// One cell of the result window: the ordered item's picture with a right or a wrong mark.
#pragma once
#include <memory>
#include "engine/assets/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"

namespace knead {

class UI_ResultCell : public Component {
public:
    Ref<Image> iconItem;
    Ref<SceneObject> checkMark_Right;
    Ref<SceneObject> checkMark_Wrong;

    // Shows the picture and exactly one of the two marks.
    void Init(std::shared_ptr<Texture> icon, bool right);

    void Reflect(Fields& f) override {
        f("iconItem", iconItem)("checkMark_Right", checkMark_Right)("checkMark_Wrong", checkMark_Wrong);
    }
};

}  // namespace knead
