// Keeps the kitchen as wide on a tall phone as on a 9:16 one. The camera's field of view is
// vertical, so on a taller screen (19.5:9, 20:9) the same lens would show less of the counter's
// width and cut the props at the sides; this widens the vertical angle just enough that the
// horizontal one never drops below `minHorizontalFov`. Wider screens (4:3) keep the scene's lens.
#pragma once

#include "engine/scene/Component.h"

namespace knead {

class ScreenFitCamera : public Component {
public:
    // Degrees across the screen's width that every screen shows at least.
    float minHorizontalFov = 24.5f;

    void Reflect(Fields& f) override;
    void OnCreate() override;
    // Before the frame is drawn, for the screen of this frame (a window can change shape).
    void OnLateFrame() override;

    // The vertical angle for a screen of this width over height, given the scene's own.
    static float VerticalFov(float sceneFov, float minHorizontalFov, float aspect);

private:
    float sceneFov_ = 40.0f;
};

}  // namespace knead
