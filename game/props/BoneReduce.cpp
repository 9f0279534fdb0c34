// The shared shrinking pass of dough and water bones.
#include "game/props/BoneReduce.h"

#include "engine/physics/RigidBody.h"
#include "engine/scene/Transform.h"

namespace knead {

bool ReduceBonesPass(const std::vector<Ref<RigidBody>>& bones, const std::vector<int>& indexes,
                     float step) {
    bool ready = indexes.size() >= bones.size();
    for (int k : indexes) {
        if (k < 0 || k >= static_cast<int>(bones.size())) continue;
        RigidBody* bone = bones[k].Get();
        if (!bone) continue;
        Transform& t = bone->GetTransform();
        Vec3 scale = t.LocalScale();
        if (scale.x > 0.01f) {
            t.SetLocalScale(scale - Vec3::One() * (0.7f * step));
            ready = false;
        } else {
            t.SetLocalScale(Vec3::Zero());
            t.SetLocalPosition(Vec3::Zero());
        }
    }
    return ready;
}

}  // namespace knead
