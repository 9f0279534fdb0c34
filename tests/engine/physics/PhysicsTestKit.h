// Small scenes for the physics tests: bodies of each kind, a probe that counts trigger contacts
// per physics step, and a stepping helper.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace knead::test {

// How an object takes part in physics.
enum class BodyKind { Static, Kinematic, FrozenAll, Dynamic, DynamicNoGravity };

inline const char* KindName(BodyKind k) {
    switch (k) {
        case BodyKind::Static:
            return "static";
        case BodyKind::Kinematic:
            return "kinematic";
        case BodyKind::FrozenAll:
            return "frozen";
        case BodyKind::Dynamic:
            return "dynamic";
        case BodyKind::DynamicNoGravity:
            return "dynamic-no-gravity";
    }
    return "?";
}

inline RigidBody* AddBody(SceneObject* o, BodyKind kind) {
    if (kind == BodyKind::Static) return nullptr;
    auto* rb = o->AddComponent<RigidBody>();
    rb->SetKinematic(kind == BodyKind::Kinematic);
    if (kind == BodyKind::FrozenAll) rb->SetConstraints(RigidBodyConstraints::FreezeAll);
    if (kind == BodyKind::DynamicNoGravity) rb->SetUseGravity(false);
    return rb;
}

inline SceneObject* MakeSphere(World& w, const std::string& name, Vec3 position,
                               float radius = 0.5f, bool trigger = false,
                               BodyKind kind = BodyKind::Static, int layer = 0) {
    SceneObject* o = w.CreateObject(name);
    o->layer = layer;
    o->GetTransform().SetPosition(position);
    AddBody(o, kind);
    auto* c = o->AddComponent<SphereCollider>();
    c->SetRadius(radius);
    c->SetTrigger(trigger);
    return o;
}

inline SceneObject* MakeBox(World& w, const std::string& name, Vec3 position, Vec3 size,
                            bool trigger = false, BodyKind kind = BodyKind::Static, int layer = 0) {
    SceneObject* o = w.CreateObject(name);
    o->layer = layer;
    o->GetTransform().SetPosition(position);
    AddBody(o, kind);
    auto* c = o->AddComponent<BoxCollider>();
    c->SetSize(size);
    c->SetTrigger(trigger);
    return o;
}

// Counts trigger contacts: in total, per physics step, and who the other side was.
class ContactProbe : public Component {
  public:
    int total = 0;
    std::vector<Collider*> others;  // of the last step
    void OnPhysicsStep() override { others.clear(); }
    void OnTriggerContact(Collider& other) override {
        ++total;
        others.push_back(&other);
    }
};

inline ContactProbe* Probe(SceneObject* o) {
    if (auto* p = o->GetComponent<ContactProbe>()) return p;
    return o->AddComponent<ContactProbe>();
}

// Runs frames of exactly one physics step each.
inline void Steps(World& w, int n) {
    for (int i = 0; i < n; ++i) {
        w.RunFrame(w.Time().fixedDeltaTime);
        ASSERT_EQ(w.PhysicsStepsLastFrame(), 1);
    }
}

// Contacts the probe received in each of the next n steps.
inline std::vector<int> ContactsPerStep(World& w, ContactProbe* probe, int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
        int before = probe->total;
        Steps(w, 1);
        out.push_back(probe->total - before);
    }
    return out;
}

inline Ray Down(Vec3 from) {
    return Ray{from, Vec3::Down()};
}

}  // namespace knead::test
