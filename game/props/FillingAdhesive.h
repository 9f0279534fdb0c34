// A filling piece that sticks to a water or dough bone and rides it until the bone is gone.
#pragma once

#include "engine/base/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace knead {

class RigidBody;
class SceneObject;

class FillingAdhesive : public Component {
public:
    bool glue = false;
    Ref<RigidBody> parentRigidbody;
    bool moveToCenter = true;
    // The piece's size in the world when it started, which it takes again when re-homed.
    Vec3 restScale = Vec3::One();

    bool MoveToCenter() const { return moveToCenter; }
    void SetMoveToCenter(bool value) { moveToCenter = value; }

    void Reflect(Fields& f) override;
    // Resets the flags and registers the piece with the level.
    void OnFirstFrame() override;

    // Sticks the piece to `new_parent` (a bone), restarting cleanly if it was stuck before.
    void ForceAdhesive(RigidBody* new_parent);
    // Scales the piece by `scaleMultiplier` and sticks it to `new_parent`, with the stick
    // routine owned by the level so it outlives the piece's own routines.
    void SetNewParent(SceneObject* new_parent, float scaleMultiplier);

    // Moves the piece under `new_parent` where it is in the world, at its starting size, and
    // ends its stick routine: the level re-homes the glued filling when the water it was
    // stuck to goes away.
    void Rehome(Transform* new_parent);

    // How far a water bone may shrink under a glued piece before the piece lets go of it and
    // stays where it is in the bowl (in the filling container) until the mixed dough takes it:
    // the mixer shrinks the water away while the dough rises, and a piece riding its bone down
    // would vanish for a second before the dough is there to hold it.
    static constexpr float kLetGoAtShare = 0.8f;

    Routine ScaleControl_Coroutine(SceneObject* new_parent);
    Routine Diving_Coroutine();

private:
    void MoveUnder(Transform& new_parent);
};

}  // namespace knead
