// The animation pass of the frame.
#include "engine/anim/AnimatorSystem.h"

#include "engine/anim/Animator.h"

namespace knead {

// Updates each registered animator by index, up to the count taken when the pass starts. Add
// appends and stores the slot in the animator, so Remove finds it without a search; Remove nulls
// the slot rather than shifting others under a running loop. passes_ counts nested passes, and the
// outermost one closes the holes.
void AnimatorSystem::OnAnimate(float dt) {
    ++passes_;
    // Animators enabled during the pass start with the next one.
    const size_t count = animators_.size();
    for (size_t i = 0; i < count; ++i)
        if (Animator* a = animators_[i]) a->Update(dt);
    --passes_;
    if (passes_ == 0 && holes_) Compact();
}

void AnimatorSystem::Add(Animator* animator) {
    if (animator->system_ == this) return;
    animator->system_ = this;
    animator->systemIndex_ = static_cast<int>(animators_.size());
    animators_.push_back(animator);
}

void AnimatorSystem::Remove(Animator* animator) {
    if (animator->system_ != this) return;
    const int index = animator->systemIndex_;
    if (index >= 0 && index < static_cast<int>(animators_.size()) &&
        animators_[index] == animator) {
        animators_[index] = nullptr;
        holes_ = true;
    }
    animator->system_ = nullptr;
    animator->systemIndex_ = -1;
}

int AnimatorSystem::AnimatorCount() const {
    int n = 0;
    for (Animator* a : animators_)
        if (a) ++n;
    return n;
}

void AnimatorSystem::Compact() {
    size_t out = 0;
    for (Animator* a : animators_) {
        if (!a) continue;
        // Entries that move down need their stored slot rewritten, or a later Remove would miss
        // them.
        a->systemIndex_ = static_cast<int>(out);
        animators_[out++] = a;
    }
    animators_.resize(out);
    holes_ = false;
}

}  // namespace knead
