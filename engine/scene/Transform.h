// Position, rotation and scale of a scene object in its parent's space, and the hierarchy.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/base/Math.h"

namespace knead {

class Transform : public Component {
public:
    bool IsPassive() const override { return true; }

    // Local (parent space).
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& q);
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);
    Vec3 LocalEulerAngles() const { return ToEuler(localRotation_); }
    void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Euler(e)); }
    void SetLocalPositionAndRotation(Vec3 p, const Quat& q);

    // World.
    Vec3 Position() const;
    void SetPosition(Vec3 p);
    Quat Rotation() const;
    void SetRotation(const Quat& q);
    Vec3 EulerAngles() const { return ToEuler(Rotation()); }
    void SetEulerAngles(Vec3 e) { SetRotation(Euler(e)); }
    void SetPositionAndRotation(Vec3 p, const Quat& q);
    // Product of the scales up the hierarchy (exact without skew).
    Vec3 LossyScale() const;

    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }

    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const { return LocalToWorld().Inverse(); }
    Vec3 TransformPoint(Vec3 p) const { return LocalToWorld().MultiplyPoint3x4(p); }
    Vec3 InverseTransformPoint(Vec3 p) const;
    Vec3 TransformDirection(Vec3 d) const { return Rotation() * d; }
    Vec3 InverseTransformDirection(Vec3 d) const { return Rotation().Inverse() * d; }
    Vec3 TransformVector(Vec3 v) const { return LocalToWorld().MultiplyVector(v); }

    void Translate(Vec3 delta, bool worldSpace = false);
    void Rotate(Vec3 eulerDegrees, bool worldSpace = false);
    void LookAt(Vec3 target, Vec3 up = Vec3::Up());

    // Hierarchy. keepWorldPose keeps the world position, rotation and scale; otherwise the
    // local values stay and the world pose changes with the new parent.
    Transform* Parent() const { return parent_; }
    void SetParent(Transform* parent, bool keepWorldPose = true);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    Transform* Root();
    bool IsChildOf(const Transform* ancestor) const;
    // Finds a descendant by name, or by a path "a/b/c" below this transform.
    Transform* Find(const std::string& nameOrPath) const;
    Transform* FindDeep(const std::string& name) const;

    // Bumped on every change of this transform or an ancestor; lets caches notice motion.
    uint64_t Version() const;
    // Like Version(), but a change of this transform's own local scale alone leaves it: what
    // places its origin and axes in the world (an ancestor's scale moves them; its own does not).
    uint64_t PoseVersion() const;
    // Version(), with PoseVersion() in `pose`, in one walk up the hierarchy.
    uint64_t Version(uint64_t& pose) const;
    // The same, with LossyScale() (bit for bit) in `lossyScale`, from the same walk.
    uint64_t Version(uint64_t& pose, Vec3& lossyScale) const;

private:
    friend class SceneObject;
    friend class World;
    // poseChanged: false when only the local scale changed.
    void MarkDirty(bool poseChanged = true);
    void RemoveChild(Transform* child);

    // What the walks up the hierarchy read (versions, scale, parent) lie together.
    Transform* parent_ = nullptr;
    uint64_t version_ = 1;
    uint64_t poseVersion_ = 1;  // version_ when the local position, rotation or parent last changed
    Vec3 localScale_{1, 1, 1};
    Vec3 localPosition_{};
    Quat localRotation_{};
    mutable bool dirty_ = true;
    std::vector<Transform*> children_;
    mutable Mat4 world_;
};

}  // namespace knead
