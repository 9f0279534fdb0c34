// What the stage controls ask of the screens: the water control the mixer's water copy follows,
// and the result window's baking cell. The interface registry (UI_MainManager) implements it and
// provides itself (RoomLink); the controls never include the screens.
#pragma once

#include <memory>

#include "game/core/RoomLink.h"

namespace knead {

class Texture;
class UI_AddingWaterJoystick;

class ControlScreens : public RoomLink<ControlScreens> {
public:
    // The registry's water control, or null.
    virtual UI_AddingWaterJoystick* GetAddingWaterJoystick() const = 0;
    // Puts the bake's picture and verdict into the result window's baking cell, if there is one.
    virtual void ShowBakingResult(std::shared_ptr<Texture> icon, bool right) = 0;

protected:
    ~ControlScreens() = default;
};

}  // namespace knead
