// Turns a shop preview slowly about its own up axis.
#pragma once

#include "engine/scene/Component.h"

namespace knead {

class ShopItemRotator : public Component {
public:
    // Degrees per second.
    float speed = 10;

    void Reflect(Fields& f) override { f("speed", speed); }
    void OnFrame() override;
};

}  // namespace knead
