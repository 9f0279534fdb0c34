// Kneading the shaped dough: the drag cone, the spring routine and the modeling progress.
#include <cstddef>

#include "engine/physics/RigidBody.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/dough/DoughController.h"
#include "game/dough/DoughLevel.h"

namespace knead {

namespace {
// Kneads the dough toward a finished shape by moving its bones to the bones at the same index in a
// result dough. A drag pushes the bones that lie in its direction and records a spring target for
// each; a routine running on physics steps then eases released bones back. Progress and readiness
// come from the remaining distances between paired bones. A missing bone on either side drops its
// pair from the work, and the spring list is indexed like rigidbodies.
Transform* BoneTransform(const std::vector<Ref<RigidBody>>& bones, size_t i) {
    RigidBody* body = i < bones.size() ? bones[i].Get() : nullptr;
    return body ? &body->GetTransform() : nullptr;
}
}  // namespace

void DoughController::ModelingDough(DoughController* result, Vec3 point, Vec3 offset) {
    (void)point;
    if (!result) return;
    if (!springEffectStarted) {
        // The flag is not cleared here when the routine ends or is stopped, so a later drag does
        // not start it again.
        springEffectStarted = true;
        springEffectCoroutine = StartRoutine(ModelingDoughSpringEffect_Coroutine());
    }
    const float m = offset.Length();
    for (size_t i = 0; i < rigidbodies.size(); ++i) {
        Transform* bone = BoneTransform(rigidbodies, i);
        Transform* target = BoneTransform(result->rigidbodies, i);
        if (!bone || !target) continue;
        const Vec3 s = bone->Position();
        const Vec3 r = target->Position();
        // The cone looks at the horizontal way to the finished pose, with the drag's own
        // vertical part, so bones at any height are treated alike.
        const Vec3 d(r.x - s.x, offset.y, r.z - s.z);
        SpringEffectData* spring = i < springEffectDatas.size() ? &springEffectDatas[i] : nullptr;
        // A drag along x moves a bone whose goal lies 0.2 along x and 0.1 along z, about 27
        // degrees off; at 0.2 along z it is 45 degrees and, with the default limit of 30, stays
        // put.
        if (Angle(offset, d) < angleForModeling) {
            const Vec3 old = s;
            const Vec3 moved = MoveTowards(s, r, m * 0.05f);
            bone->SetPosition(moved);
            bone->SetRotation(Nlerp(bone->Rotation(), target->Rotation(), m * 0.03f));
            bone->SetLocalScale(MoveTowards(bone->LocalScale(), target->LocalScale(), m * 0.1f));
            if (spring) {
                spring->dragActive = true;
                // The target lies one full step behind the new position, which is where the bone
                // was before this drag. A drag of length 0.2 moves it 0.01, so at most that last
                // 0.01 is eased back. On reaching the goal the earlier target is kept.
                if (moved != r) spring->targetPosition = moved + (old - moved).Normalized() * (m * 0.05f);
            }
        } else if (spring) {
            // Outside the cone the target becomes the bone's own position, so the spring has
            // nothing to pull.
            spring->targetPosition = bone->Position();
            spring->dragActive = false;
        }
    }
}

Routine DoughController::ModelingDoughSpringEffect_Coroutine() {
    for (;;) {
        DoughLevel* level = DoughLevel::Current();
        if (level && level->IsModelingDoughReady()) co_return;
        const float step = 0.05f * Time::FixedDeltaTime();
        for (size_t i = 0; i < rigidbodies.size() && i < springEffectDatas.size(); ++i) {
            SpringEffectData& spring = springEffectDatas[i];
            Transform* bone = BoneTransform(rigidbodies, i);
            if (spring.dragActive) {
                // Dragged since the last pass: leave it where the finger put it, for every
                // step of this frame.
                spring.dragActive = false;
                spring.heldFrame = Time::FrameCount();
                continue;
            }
            if (spring.heldFrame == Time::FrameCount()) continue;
            if (bone && Distance(bone->Position(), spring.targetPosition) > 0.001f)
                bone->SetPosition(MoveTowards(bone->Position(), spring.targetPosition, step));
        }
        co_await WaitPhysicsStep();
    }
}

// One easing step at twice the routine's rate, taken without looking at dragActive or heldFrame.
void DoughController::SpringEffectIteration(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= springEffectDatas.size()) return;
    Transform* bone = BoneTransform(rigidbodies, static_cast<size_t>(index));
    if (!bone) return;
    bone->SetPosition(MoveTowards(bone->Position(), springEffectDatas[index].targetPosition,
                                  0.1f * Time::FixedDeltaTime()));
}

// Every pair must be within 0.02, and a single bone farther off is enough to fail. Success also
// stops the spring routine, so this is more than a query, and GetModelingProgress inherits that
// effect.
bool DoughController::CheckModelingDoughReady(DoughController* result) {
    if (!result) return false;
    for (size_t i = 0; i < rigidbodies.size(); ++i) {
        Transform* bone = BoneTransform(rigidbodies, i);
        Transform* target = BoneTransform(result->rigidbodies, i);
        if (!bone || !target) continue;
        if (Distance(bone->Position(), target->Position()) > 0.02f) return false;
    }
    StopRoutine(springEffectCoroutine);
    return true;
}

void DoughController::StopModelingEffects() { StopRoutine(springEffectCoroutine); }

float DoughController::GetModelingProgress(DoughController* target) {
    if (!target) return 0.0f;
    float sum = 0.0f;
    const size_t count = std::min(rigidbodies.size(), target->rigidbodies.size());
    for (size_t i = 0; i < count; ++i) {
        Transform* bone = BoneTransform(rigidbodies, i);
        Transform* other = BoneTransform(target->rigidbodies, i);
        if (bone && other) sum += Distance(bone->Position(), other->Position());
    }
    const float n = static_cast<float>(rigidbodies.size());
    // Ten bones with a total of 1.0 and 0.52 left give 1 - 0.5 × (0.52 - 0.02) / 1.0 = 0.75,
    // reported as 0.73 until the dough is ready. TotalBonesPositionDistance starts at 0 and must
    // be set beforehand because it divides.
    const float p = 1.0f - 0.5f * (sum - 0.002f * n) / TotalBonesPositionDistance;
    return CheckModelingDoughReady(target) ? p : p - 0.02f;
}

void DoughController::ModelingDough(Vec3 point, Vec3 offset) {
    for (size_t i = 0; i < rigidbodies.size(); ++i) {
        Transform* bone = BoneTransform(rigidbodies, i);
        // Free push without a goal: bones closer than 0.1 to the point follow half the offset, and
        // spring targets are left alone.
        if (bone && Distance(bone->Position(), point) < 0.1f)
            bone->SetPosition(bone->Position() + offset * 0.5f);
    }
}

}  // namespace knead
