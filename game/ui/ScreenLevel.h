// What the screens and shops ask of the level that runs the gameplay scene: the player's picks,
// the customer's order, the feedback services and the level as the host of routines. The level
// implements it and provides itself (RoomLink); the screens never include the level.
#pragma once

#include <memory>
#include <string>

#include "game/core/RoomLink.h"
#include "game/core/Order.h"

namespace knead {

class AudioManager;
class Component;
class Transform;
class VibrationManager;

class ScreenLevel : public RoomLink<ScreenLevel> {
public:
    virtual void SetupFlour(const std::shared_ptr<FlourData>& flourData,
                            const std::string& trigger) = 0;
    virtual void SetupFilling(const std::shared_ptr<FillingData>& _fillingData) = 0;
    virtual const Order& GetOriginalOrder() const = 0;
    virtual Transform* GetFlourEffectsPoint() const = 0;
    virtual AudioManager* GetAudioManager() const = 0;
    virtual VibrationManager* GetVibrationManager() const = 0;
    virtual Component& RoutineHost() = 0;

protected:
    ~ScreenLevel() = default;
};

}  // namespace knead
