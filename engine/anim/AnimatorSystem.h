// The world's animation system: advances every enabled animator in step 6 of the frame, in the
// order they were enabled.
#pragma once

#include <vector>

#include "engine/scene/EngineSystem.h"

namespace knead {

class Animator;

class AnimatorSystem : public EngineSystem {
public:
    AnimatorSystem() { animators_.reserve(256); }
    void OnAnimate(float dt) override;

    void Add(Animator* animator);
    void Remove(Animator* animator);
    int AnimatorCount() const;

private:
    void Compact();

    // Removed animators leave holes (null) until the end of the pass, so an animator may be
    // enabled or disabled by an event handler while the pass runs.
    std::vector<Animator*> animators_;
    int passes_ = 0;
    bool holes_ = false;
};

}  // namespace knead
