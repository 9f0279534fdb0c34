// The scene's directional light (shining along its transform's forward axis) and the sky and
// ground ambient colours.
#pragma once

#include "engine/scene/Component.h"
#include "engine/base/Math.h"

namespace knead {

class Light : public Component {
  public:
    bool IsPassive() const override { return true; }
    void OnEnable() override;
    void OnDisable() override;
    void Reflect(Fields& f) override;

    Color color = Color::Hex(0xFFF1DC);  // warm white
    float intensity = 1.0f;
    bool shadows = true;
    float shadowStrength = 0.6f;
    Color skyAmbient = Color(0.55f, 0.52f, 0.50f);
    Color groundAmbient = Color(0.30f, 0.25f, 0.22f);

    // Unit direction the light travels in (world space).
    Vec3 Direction() const;
    // The first enabled light of the current world, or null.
    static Light* Main();
};

}  // namespace knead
