// The hand mixer's working end: a trigger volume that decides what each touched object does,
// and the switch of its spinning beaters.
#pragma once

#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace knead {

class MixerRotator;
class SceneObject;
class Transform;

class Mixer : public Component {
public:
    // Layers of what the mixer touches.
    static constexpr int kWaterLayer = 4;
    static constexpr int kLooseLayer = 10;
    // Until the colours are mixed a touched flour bone shrinks no further than this: a bone
    // shrunk to nothing has no collider left, could never be handed to the mixing step, and
    // the dough could never finish rising.
    static constexpr float kFlourFloorBeforeColours = 0.1f;

    Ref<SceneObject> mainGO;
    std::vector<Ref<MixerRotator>> rotators;
    Ref<Transform> container;
    int layerDough = 6;
    int layerFilling = 12;  // the fillings' items, which break apart under the mixer
    float radius = 3.0f;

    void Reflect(Fields& f) override;
    // The beaters stay still until the mixer reaches the bowl.
    void OnFirstFrame() override;
    void OnTriggerContact(Collider& other) override;
    // The fillings' whole items, the loose layer (the lumps), the flour and the water: nothing
    // else it sweeps through (the bowl, the forming dough, the mixing surface, the filling
    // pieces) is tested against it.
    uint32_t TriggerContactLayers() const override;

    void StartRotation();
    void StopRotation();
    Routine Clear_Coroutine();

private:
    void SetRotators(bool enabled);
};

// One beater, spinning about its own forward axis while enabled.
class MixerRotator : public Component {
public:
    float speed = 10.0f;  // degrees per second

    void Reflect(Fields& f) override;
    void OnPhysicsStep() override;
};

}  // namespace knead
