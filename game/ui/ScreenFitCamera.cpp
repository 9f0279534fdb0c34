// The lens that fits the screen's shape.
#include "game/ui/ScreenFitCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Math.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Screen.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(ScreenFitCamera);

void ScreenFitCamera::Reflect(Fields& f) { f("minHorizontalFov", minHorizontalFov); }

void ScreenFitCamera::OnCreate() {
    if (Camera* camera = GetComponent<Camera>()) sceneFov_ = camera->fieldOfView;
    OnLateFrame();
}

float ScreenFitCamera::VerticalFov(float sceneFov, float minHorizontal, float aspect) {
    if (aspect <= 0) return sceneFov;
    float needed = 2.0f * std::atan(std::tan(minHorizontal * 0.5f * kDeg2Rad) / aspect) / kDeg2Rad;
    return std::max(sceneFov, std::min(needed, 120.0f));
}

void ScreenFitCamera::OnLateFrame() {
    Camera* camera = GetComponent<Camera>();
    Vec2 size = Screen::Size();
    if (!camera || camera->orthographic || size.y <= 0) return;
    camera->fieldOfView = VerticalFov(sceneFov_, minHorizontalFov, size.x / size.y);
}

}  // namespace knead
