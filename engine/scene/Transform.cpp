// Transform hierarchy with a cached local-to-world matrix, invalidated down the tree.
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace knead {

namespace {
// Keeps local position, rotation and scale per node and derives world values on demand. Setters
// write local values and call MarkDirty, which stamps a new version and flags the subtree;
// LocalToWorld later rebuilds the matrix, ancestors first, and clears the flag. Rotation,
// LossyScale and InverseTransformPoint walk the parents instead of using the matrix. The shared
// counter makes each stamp larger than the earlier ones, so stamps of different transforms can be
// compared.
uint64_t g_versionCounter = 1;
}

// Children are marked with poseChanged left at true even for a scale change, because a parent's
// scale moves their origins.
void Transform::MarkDirty(bool poseChanged) {
    version_ = ++g_versionCounter;
    if (poseChanged) poseVersion_ = version_;
    if (dirty_) {
        // Children of a dirty transform are already dirty, unless one was reparented since.
        for (Transform* c : children_)
            if (!c->dirty_) c->MarkDirty();
        return;
    }
    dirty_ = true;
    for (Transform* c : children_) c->MarkDirty();
}

// A child that is already dirty gets no new stamp when an ancestor changes, so the largest stamp
// up to the root is needed: own version 5 under a parent at 9 gives 9.
uint64_t Transform::Version() const {
    uint64_t v = version_;
    for (const Transform* p = parent_; p; p = p->parent_) v = std::max(v, p->version_);
    return v;
}

uint64_t Transform::Version(uint64_t& pose) const {
    uint64_t v = version_, above = 0;
    for (const Transform* p = parent_; p; p = p->parent_) above = std::max(above, p->version_);
    pose = std::max(poseVersion_, above);
    return std::max(v, above);
}

uint64_t Transform::Version(uint64_t& pose, Vec3& lossyScale) const {
    uint64_t above = 0;
    Vec3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) {
        above = std::max(above, p->version_);
        s = Scale(s, p->localScale_);  // in LossyScale's order, so the product is the same
    }
    pose = std::max(poseVersion_, above);
    lossyScale = s;
    return std::max(version_, above);
}

uint64_t Transform::PoseVersion() const {
    uint64_t v = poseVersion_;
    for (const Transform* p = parent_; p; p = p->parent_) v = std::max(v, p->version_);
    return v;
}

const Mat4& Transform::LocalToWorld() const {
    if (dirty_) {
        Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
        // The recursion cleans the ancestors first, so the product uses current matrices.
        world_ = parent_ ? parent_->LocalToWorld() * local : local;
        dirty_ = false;
    }
    return world_;
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
    localRotation_ = q.Normalized();
    MarkDirty();
}
void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkDirty(false);
}
void Transform::SetLocalPositionAndRotation(Vec3 p, const Quat& q) {
    localPosition_ = p;
    localRotation_ = q.Normalized();
    MarkDirty();
}

Vec3 Transform::Position() const {
    const Mat4& m = LocalToWorld();
    return {m.At(0, 3), m.At(1, 3), m.At(2, 3)};
}

void Transform::SetPosition(Vec3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quat Transform::Rotation() const {
    // Built from rotations alone, so scale cannot distort it; normalizing at each level stops
    // rounding drift.
    return parent_ ? (parent_->Rotation() * localRotation_).Normalized() : localRotation_;
}

void Transform::SetRotation(const Quat& q) {
    SetLocalRotation(parent_ ? parent_->Rotation().Inverse() * q : q);
}

// Both local values depend only on the parent, so they are computed first and stored with a single
// MarkDirty.
void Transform::SetPositionAndRotation(Vec3 p, const Quat& q) {
    Vec3 lp = parent_ ? parent_->InverseTransformPoint(p) : p;
    Quat lq = parent_ ? parent_->Rotation().Inverse() * q : q;
    SetLocalPositionAndRotation(lp, lq);
}

Vec3 Transform::LossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) s = Scale(s, p->localScale_);
    return s;
}

Vec3 Transform::InverseTransformPoint(Vec3 p) const {
    // Inverse of T*R*S applied step by step, avoiding a full matrix inverse.
    Vec3 local = parent_ ? parent_->InverseTransformPoint(p) : p;
    Vec3 d = localRotation_.Inverse() * (local - localPosition_);
    // An axis with zero scale has no inverse and yields 0.
    return {localScale_.x != 0 ? d.x / localScale_.x : 0, localScale_.y != 0 ? d.y / localScale_.y : 0,
            localScale_.z != 0 ? d.z / localScale_.z : 0};
}

// Without worldSpace, delta turns with the object but is not scaled.
void Transform::Translate(Vec3 delta, bool worldSpace) {
    if (worldSpace) SetPosition(Position() + delta);
    else SetPosition(Position() + TransformDirection(delta));
}

void Transform::Rotate(Vec3 euler, bool worldSpace) {
    Quat r = Euler(euler);
    if (worldSpace) SetRotation(r * Rotation());
    else SetLocalRotation(localRotation_ * r);
}

void Transform::LookAt(Vec3 target, Vec3 up) {
    Vec3 d = target - Position();
    // The limit is a squared length: a target nearer than 1e-6 gives no direction and keeps the
    // old rotation.
    if (d.SqrLength() < 1e-12f) return;
    SetRotation(LookRotation(d, up));
}

Transform* Transform::GetChild(int index) const {
    return index >= 0 && index < ChildCount() ? children_[static_cast<size_t>(index)] : nullptr;
}

int Transform::SiblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& v = parent_->children_;
    v.erase(std::find(v.begin(), v.end(), this));
    // The index counts after the removal: moving A to 2 in A, B, C leaves B, C and then gives B,
    // C, A.
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, this);
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

void Transform::RemoveChild(Transform* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(this)) return;  // would make a cycle
    // Read before parent_ changes; afterwards these would be computed from the new parent.
    Vec3 wp = Position();
    Quat wr = Rotation();
    Vec3 ws = LossyScale();
    if (parent_) parent_->RemoveChild(this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorldPose) {
        if (parent_) {
            localPosition_ = parent_->InverseTransformPoint(wp);
            localRotation_ = (parent_->Rotation().Inverse() * wr).Normalized();
            Vec3 ps = parent_->LossyScale();
            // World scale 6 under a parent scale of 2 gives local 3.
            localScale_ = {ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0};
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    dirty_ = false;
    MarkDirty();
    SceneObject& so = GetSceneObject();
    // The new parent may differ in activity, so the world recomputes it; for objects still
    // loading, the loader sets the flag itself.
    if (so.world_ && !so.loading_) so.world_->OnObjectActiveChanged(&so);
}

// Matches direct children level by level and backtracks: if the first child named "a" has no "b",
// the path "a/b" tries the next "a".
Transform* Transform::Find(const std::string& path) const {
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (Transform* c : children_) {
        if (c->GetSceneObject().name == head) {
            if (slash == std::string::npos) return c;
            if (Transform* r = c->Find(path.substr(slash + 1))) return r;
        }
    }
    return nullptr;
}

// Depth first: a child's whole subtree is searched before its next sibling.
Transform* Transform::FindDeep(const std::string& name) const {
    for (Transform* c : children_) {
        if (c->GetSceneObject().name == name) return c;
        if (Transform* r = c->FindDeep(name)) return r;
    }
    return nullptr;
}

}  // namespace knead
