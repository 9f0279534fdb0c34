// A piece of the water jet that leaves its parent one physics step after it is switched on.
#pragma once

#include "engine/base/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

namespace knead {

class WaterJetPhysicsActivator : public Component {
public:
    Vec3 startPosition;

    void OnEnable() override;

    Routine Test_Coroutine1();
    // Eases the object back to startPosition, then lets the simulation take it (not started by
    // the game).
    Routine Test_Coroutine();
};

}  // namespace knead
