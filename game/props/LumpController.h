// A loose dough lump that shrinks away and disappears once the mixer touches it.
#pragma once

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

namespace knead {

class LumpController : public Component {
public:
    static constexpr int kMixerLayer = 10;

    RoutineHandle fadeCoroutine;

    void OnTriggerContact(Collider& other) override;
    uint32_t TriggerContactLayers() const override { return 1u << kMixerLayer; }
    Routine ReduceAndDestroy_Coroutine();

private:
    bool started_ = false;
};

// Holder of a mesh's renderer (the renderer carries its mesh); it has no behaviour.
class MeshRenderer;
class MeshData : public Component {
public:
    Ref<MeshRenderer> meshRenderer;
    Ref<MeshRenderer> meshFilter;

    void Reflect(Fields& f) override;
};

}  // namespace knead
