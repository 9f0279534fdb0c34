// The splash, sound and haptic pulse of a falling filling meeting the water, once.
#pragma once

#include "engine/scene/Component.h"

namespace knead {

class SplashesMaker : public Component {
public:
    static constexpr int kWaterLayer = 4;

    bool isReady = false;

    void OnTriggerContact(Collider& other) override;
    uint32_t TriggerContactLayers() const override { return 1u << kWaterLayer; }
};

}  // namespace knead
