// A perspective (or orthographic) camera looking along its transform's forward axis, with the
// screen-to-world conversions the game's controls use.
#pragma once

#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/base/Math.h"

namespace knead {

class Camera : public Component {
  public:
    bool IsPassive() const override { return true; }
    void OnEnable() override;
    void OnDisable() override;
    void Reflect(Fields& f) override;

    float fieldOfView = 40.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height in scene units
    Color backgroundColor = Color::Hex(0x3A2E28);
    uint32_t cullingMask = 0xFFFFFFFFu;  // bit per layer drawn
    int depth = 0;                       // cameras draw in ascending depth

    // The camera tagged "MainCamera" if one is enabled, else the first camera enabled (in the
    // order they were enabled), in the current world; null when there is none.
    static Camera* Main();

    // Screen positions are pixels, origin at the bottom left, y up. The ray starts on the near
    // plane.
    Ray ScreenPointToRay(Vec2 px, Vec2 screenSize) const;
    // x, y in pixels; z is the distance in front of the camera in scene units (negative behind).
    Vec3 WorldToScreenPoint(Vec3 p, Vec2 screenSize) const;
    Vec3 ScreenToWorldPoint(Vec3 screen, Vec2 screenSize) const;

    // World to camera space (left-handed: x right, y up, z forward), and camera space to GL clip
    // space, as Mat4::Perspective.
    Mat4 View() const;
    Mat4 Projection(float aspect) const;
    Mat4 ViewProjection(float aspect) const { return Projection(aspect) * View(); }
};

}  // namespace knead
