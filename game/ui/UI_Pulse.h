// A gentle pulse for hints (the pointing hand): the scale breathes around its resting size.
#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace knead {

class UI_Pulse : public Component {
public:
    // Seconds per breath.
    float period = 1.0f;
    // How far the scale swings, as a fraction of the resting size.
    float amplitude = 0.08f;

    void Reflect(Fields& f) override { f("period", period)("amplitude", amplitude); }
    void OnEnable() override;
    void OnFrame() override;

private:
    Vec3 rest_ = Vec3::One();
    float phase_ = 0;
    bool hasRest_ = false;
};

}  // namespace knead
