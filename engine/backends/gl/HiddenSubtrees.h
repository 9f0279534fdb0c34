// Objects the renderer leaves out of its frames for tests that compare a frame with and
// without them (GlRenderer::SetHiddenSubtrees): a short list of roots, each hiding itself and
// everything below it. Empty (the default), a check costs one comparison.
#pragma once

#include <utility>
#include <vector>

#include "engine/scene/Transform.h"

namespace knead {

class HiddenSubtrees {
public:
    void Set(std::vector<const Transform*> roots) { roots_ = std::move(roots); }
    // Whether `t` is one of the roots or lies below one.
    bool Contains(const Transform& t) const {
        if (roots_.empty()) return false;
        for (const Transform* a = &t; a; a = a->Parent())
            for (const Transform* root : roots_)
                if (a == root) return true;
        return false;
    }

private:
    std::vector<const Transform*> roots_;
};

}  // namespace knead
