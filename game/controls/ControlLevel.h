// What the stage controls ask of the level that runs them: the stage flags they read and set,
// the stage events they end in, the bodies they work on, the feedback, and the level as the
// host of routines that outlive a hidden control. The level implements it and provides itself
// (RoomLink); the controls never include the level (what they ask of the screens is
// ControlScreens).
#pragma once

#include "engine/routine/Routine.h"
#include "game/core/RoomLink.h"

namespace knead {

class Component;
class DoughController;
class RigidBody;
class VibrationManager;
class WaterMeshController;

class ControlLevel : public RoomLink<ControlLevel> {
public:
    // ---- stage flags and events ----
    virtual bool IsMixingColorsReady() const = 0;
    virtual void SetIsMixingColorsReady(bool value) = 0;
    virtual float MixingDoughProgress() = 0;
    virtual void OnMixingReady() = 0;
    virtual bool IsModelingDoughReady() const = 0;
    virtual void SetIsModelingDoughReady(bool value) = 0;
    virtual void OnBakingDone() = 0;
    virtual Routine TurnPieceKinematic(RigidBody* Body) = 0;
    virtual void OnSlicingDone() = 0;

    // ---- the stages' bodies and feedback; null where the scene has none ----
    virtual DoughController* GetDoughMixingStart() const = 0;
    virtual DoughController* GetDoughModeling() const = 0;
    virtual DoughController* GetDoughModelingResult() const = 0;
    virtual DoughController* GetDoughBaking() const = 0;
    virtual WaterMeshController* GetWaterController() const = 0;
    virtual VibrationManager* GetVibrationManager() const = 0;
    virtual Component& RoutineHost() = 0;

protected:
    ~ControlLevel() = default;
};

}  // namespace knead
