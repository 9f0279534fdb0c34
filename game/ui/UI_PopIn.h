// Makes a window pop in: each time it is shown its scale grows from a little smaller to full
// size with a slight overshoot.
#pragma once

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

namespace knead {

class UI_PopIn : public Component {
public:
    // Seconds from the first scale to rest.
    float duration = 0.25f;
    // The scale it starts from, as a fraction of full size.
    float fromScale = 0.8f;

    void Reflect(Fields& f) override { f("duration", duration)("fromScale", fromScale); }
    void OnEnable() override;
    void OnDisable() override;

    // The eased fraction at t in 0..1: overshoots 1 a little before settling on it.
    static float BackOut(float t);

private:
    Routine Pop_Coroutine();
    RoutineHandle pop_;
};

}  // namespace knead
