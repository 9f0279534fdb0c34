// Bullet-side state of colliders and rigid bodies. Internal: it includes Bullet, so only
// engine/physics sources include it, never a public header.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/base/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LibrarySlots.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Transform.h"

namespace knead {

class SceneObject;

namespace physics_detail {

class PhysicsEngine;
struct BodyProxy;

// The triangles of one version of a mesh, baked for one collider.
struct MeshShapeData {
    std::vector<float> positions;  // xyz per vertex
    std::vector<int> indices;      // three per triangle, sub-meshes one after another
    std::vector<Vec2> uvs;         // per vertex, or empty
    std::unique_ptr<btTriangleIndexVertexArray> triangles;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;  // unscaled; each collider wraps it scaled
    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
};

// Bit for bit, word by word, unrolled (no library call or loop for a few bytes).
template <class Word, class T>
inline Word WordOf(const T& v, size_t i) {
    Word w;
    std::memcpy(&w, reinterpret_cast<const unsigned char*>(&v) + i * sizeof(Word), sizeof w);
    return w;
}
template <class Word, class T, size_t... I>
inline bool SameWords(const T& a, const T& b, std::index_sequence<I...>) {
    return ((WordOf<Word>(a, I) == WordOf<Word>(b, I)) && ...);
}
template <class T>
inline bool SameBits(const T& a, const T& b) {
    if constexpr (sizeof(T) % sizeof(uint64_t) == 0)
        return SameWords<uint64_t>(a, b, std::make_index_sequence<sizeof(T) / sizeof(uint64_t)>());
    else
        return SameWords<uint32_t>(a, b, std::make_index_sequence<sizeof(T) / sizeof(uint32_t)>());
}

// The inputs of a pose taken from a transform: its parent and the parent's version, its local
// position and rotation, and (when the shape's centre is off the origin) its local scale. The
// transform's pose version when they were taken answers at once while it stays (a bone whose
// own scale alone changes); otherwise the values are compared.
struct PoseInputs {
    // What the inline answer reads first.
    bool valid = false;
    bool centred = true;  // center is the origin (the local scale then plays no part)
    uint64_t poseVersion = 0;
    Vec3 center;
    const Transform* parent = nullptr;
    uint64_t parentVersion = 0;
    Vec3 position, scale;
    Quat rotation;

    // True when `t` with `c` gives the pose these were taken for; otherwise takes them.
    // `version`: t.PoseVersion(). The pose version that stayed answers inline; the rest is
    // Compare's.
    bool Same(const Transform& t, Vec3 c, uint64_t version) {
        if (valid && version == poseVersion && SameBits(c, center) &&
            (centred || SameBits(t.LocalScale(), scale)))
            return true;
        return Compare(t, c, version);
    }
    bool Same(const Transform& t, Vec3 c) { return Same(t, c, t.PoseVersion()); }

  private:
    bool Compare(const Transform& t, Vec3 c, uint64_t version);
};

// What every sync reads comes first, in one cache line (the proxy is aligned to one): a collider
// whose transform and fields stayed costs that line and its object's layer. The shape and its
// fields follow in the second line, read when it is resized.
struct alignas(64) ColliderProxy {
    SceneObject* owner = nullptr;
    Transform* transform = nullptr;  // the owner's, kept here so a sync reads the object once
    BodyProxy* body = nullptr;  // the body carrying this collider (its main collider)
    uint64_t version = 0;       // transform version last seen
    Transform* parentSeen = nullptr;  // the parent when the group was taken
    // The trigger pass (see PhysicsEngine::FindTriggerContacts) before which the pose or size of
    // the shape last changed; a pair whose two sides kept theirs since the last pass touches as
    // it did then.
    uint64_t movedBeforePass = 0;
    Vec3 scale{1, 1, 1};  // lossy scale the shape is sized for
    uint8_t layer = 0;
    // A setter (or a scene file, a clone) touched the collider's fields since they were taken.
    bool fieldsChanged = false;
    bool meshShape = false;  // params.shape is a mesh, whose own version is compared every sync
    bool ownInWorld = false;

    SlotPtr<btCollisionShape> shape;
    bool degenerate = false;  // no volume (zero scale, no mesh): kept out of the world
    // Moves with a body without being the shape it simulates (a further collider on the body's
    // object, or a collider below it with no body of its own): follows its transform kinematically.
    bool kinematicPart = false;
    bool trigger = false;
    bool registered = false;           // enabled and listed by the engine
    bool ownCountedAsTrigger = false;  // how it was counted when it went into the world
    bool hull = false;                 // the mesh is used as its convex hull
    bool leaving = false;              // its subtree is being turned off (PrepareLeaving)
    ColliderShapeParams params;        // what the shape was built from

    Collider* collider = nullptr;
    PhysicsEngine* engine = nullptr;  // the engine it was last registered with
    std::shared_ptr<MeshShapeData> mesh;
    // Carries the shape in the world unless the collider is the main one of a rigid body.
    SlotPtr<btRigidBody> own;
    // The object whose body this collider moves with (the nearest object up the hierarchy with a
    // rigid body), or its own object when there is none. Colliders of one group never interact.
    SceneObject* group = nullptr;
    // The layers (bit n for layer n) of the colliders whose trigger contacts some component of
    // its object hears (Component::TriggerContactLayers), as taken at the pass hearsPass (at each
    // pass where it is in some trigger pair); 0 when none can hear.
    uint32_t hearsLayers = 0;
    uint64_t hearsPass = 0;
    PoseInputs poseInputs;  // of its own carrier's pose
    int listIndex = -1;

    btRigidBody* Carrier() const;
    bool InWorld() const;
};

// What the sync of a body reads comes first, in one cache line (as for ColliderProxy): a body
// whose pose stayed while its transform's version moved (a breathing bone) costs that line only.
struct alignas(64) BodyProxy {
    uint64_t syncPass = 0;  // the sync that took its pose along with its main collider
    uint64_t version = 0;   // transform version last pushed or written
    bool inWorld = false;
    // kinematic: moved by its transform only (a kinematic body, or one frozen on every axis).
    bool kinematic = false;
    // A setter (or a scene file, a clone) touched the settings since they were taken.
    bool settingsChanged = false;
    bool movePosition = false;
    bool moveRotation = false;
    bool registered = false;
    bool countedAsTrigger = false;
    bool countedAsSimulated = false;  // how it was counted when it went into the world
    // What the pose last pushed was made from: a transform whose version moved while these
    // stayed (only its own scale changed, as a breathing bone's does) keeps its pose. The inline
    // answer's fields lie in the first line.
    PoseInputs poseInputs;

    SceneObject* owner = nullptr;
    std::unique_ptr<btEmptyShape> empty;  // shape while the body has no collider
    SlotPtr<btRigidBody> bt;
    ColliderProxy* main = nullptr;  // the collider whose shape the body simulates
    btVector3 pendingForce{0, 0, 0};  // read by the step only after a force was added
    RigidBody* rigidBody = nullptr;
    PhysicsEngine* engine = nullptr;
    // Settings as last applied (drag is read from the component at each step).
    float mass = 1;
    bool gravity = true;
    RigidBodyConstraints constraints = RigidBodyConstraints::None;
    Vec3 targetPosition;
    Quat targetRotation;

    btTransform lastPose = btTransform::getIdentity();
    int listIndex = -1;

    bool Dynamic() const { return !kinematic; }
};

// 1 on free axes, 0 on frozen ones (world axes).
inline btVector3 LinearFactorOf(RigidBodyConstraints c) {
    return {HasConstraint(c, RigidBodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
            HasConstraint(c, RigidBodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
            HasConstraint(c, RigidBodyConstraints::FreezePositionZ) ? 0.0f : 1.0f};
}
inline btVector3 AngularFactorOf(RigidBodyConstraints c) {
    return {HasConstraint(c, RigidBodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
            HasConstraint(c, RigidBodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
            HasConstraint(c, RigidBodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f};
}

inline btRigidBody* ColliderProxy::Carrier() const {
    return body ? body->bt.get() : own.get();
}
inline bool ColliderProxy::InWorld() const {
    return body ? body->inWorld && body->bt->getUserPointer() == this : ownInWorld;
}

inline btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

}  // namespace physics_detail
}  // namespace knead
