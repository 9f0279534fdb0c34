// Freeing the water jet's pieces from the jug once they are under way.
#include "game/props/WaterJetPhysicsActivator.h"

#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"

namespace knead {

// Being enabled starts a routine that waits one physics step and then detaches the object from its
// parent, keeping its place in the world.
KNEAD_REGISTER_COMPONENT(WaterJetPhysicsActivator);

void WaterJetPhysicsActivator::OnEnable() {
    StartRoutine(Test_Coroutine1());
}

Routine WaterJetPhysicsActivator::Test_Coroutine1() {
    co_await WaitPhysicsStep();
    GetTransform().SetParent(nullptr, true);
}

Routine WaterJetPhysicsActivator::Test_Coroutine() {
    Transform& t = GetTransform();
    while (Distance(t.LocalPosition(), startPosition) > 0.005f) {
        // The fixed time step serves as the distance limit, which makes the speed one unit per
        // second: a piece 0.5 away needs 25 steps of 0.02 s. The body stays as it was until the
        // loop ends.
        t.SetLocalPosition(MoveTowards(t.LocalPosition(), startPosition, Time::FixedDeltaTime()));
        co_await WaitPhysicsStep();
    }
    if (RigidBody* body = GetComponent<RigidBody>()) body->SetKinematic(false);
}

}  // namespace knead
