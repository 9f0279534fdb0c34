// What the bowl's and board's props ask of the level that runs them: the stage flags they
// wait on, the filling container and pieces, the water body, the effects and feedback, and
// the level as the host of routines that outlive a switched-off prop. The level implements it
// and provides itself (RoomLink); props never include the level.
#pragma once

#include "engine/base/Math.h"
#include "game/core/RoomLink.h"

namespace knead {

class Component;
class FillingAdhesive;
class RigidBody;
class Template;
class Transform;
class VibrationManager;
class WaterMeshController;

class PropLevel : public RoomLink<PropLevel> {
public:
    virtual bool IsRiseWaterReady() const = 0;
    virtual bool IsMixingReady() const = 0;
    virtual bool IsMixingColorsReady() const = 0;
    // A mixer's touch on a water bone or the flour body.
    virtual void MixDough(RigidBody* bone) = 0;
    virtual void CreateMixingWaterEffect(Vec3 pos) = 0;
    // A filling fragment that started in the bowl joins the level's list.
    virtual void AddFillingPart(FillingAdhesive* part) = 0;
    virtual Transform* GetFillingContainer() const = 0;
    virtual WaterMeshController* GetWaterController() const = 0;
    virtual const Template* GetSplashesWaterEffect() const = 0;
    virtual VibrationManager* GetVibrationManager() const = 0;
    virtual Component& RoutineHost() = 0;

protected:
    ~PropLevel() = default;
};

}  // namespace knead
