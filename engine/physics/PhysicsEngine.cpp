// The Bullet world behind PhysicsWorld: colliders and bodies in and out of the world, the fixed
// step, trigger contacts from the narrow phase, and ray casts with texture coordinates.
#include "engine/physics/PhysicsEngine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/ShapeFactory.h"

namespace knead {
namespace physics_detail {

namespace {

std::atomic<uint64_t> g_bulletAllocations{0};

void* CountingAlloc(size_t size) {
    g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void CountingFree(void* block) {
    std::free(block);
}

// Both sides are plain malloc and free, so blocks from before the hook free correctly after it.
void InstallAllocatorHook() {
    static const bool installed = [] {
        btAlignedAllocSetCustom(CountingAlloc, CountingFree);
        return true;
    }();
    (void)installed;
}

const ColliderProxy* ProxyOf(const btCollisionObject* o) {
    return static_cast<const ColliderProxy*>(o->getUserPointer());
}

// Decides which pairs the broad phase keeps: the layer matrix (group and mask bits), never two
// colliders moved by the same body, and solid pairs only when one side is simulated (the others can
// neither move nor report anything).
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        // The objects' own flags first: most pairs end here without reading the proxies.
        bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
        if (!trigger && o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject())
            return false;
        const ColliderProxy* a = ProxyOf(o0);
        const ColliderProxy* b = ProxyOf(o1);
        return a && b && a->group != b->group;
    }
};

// Trigger pairs need no collision response; they are tested after the step, at the poses the
// step produced, so the solver's pass skips them.
void SolidPairsOnly(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                    const btDispatcherInfo& info) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!o0->hasContactResponse() || !o1->hasContactResponse()) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

bool AcceptsRay(const btBroadphaseProxy* proxy, uint32_t mask, bool triggers) {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const ColliderProxy* p = ProxyOf(o);
    if (!p || !(mask & (1u << p->layer))) return false;
    if (!triggers && !o->hasContactResponse()) return false;
    return !p->owner->IsDestroyPending();
}

// Where a ray enters one shape: t along the unit direction, the outward normal, the triangle.
struct ShapeHit {
    float t = 0;
    btVector3 normal{0, 0, 0};
    int triangle = -1;
};

// Entry of the ray o + t d (t in [0, length]) into a sphere; a ray starting inside misses.
bool RayVsSphere(const btVector3& o, const btVector3& d, float length, const btVector3& c, float r,
                 ShapeHit& hit) {
    btVector3 m = o - c;
    float b = m.dot(d);
    float cc = m.dot(m) - r * r;
    if (cc > 0 && b > 0) return false;
    float disc = b * b - cc;
    if (disc < 0) return false;
    float t = -b - std::sqrt(disc);
    if (t < 0 || t > length) return false;
    hit.t = t;
    hit.normal = (m + d * t) / r;
    return true;
}

bool RayVsBox(const btVector3& o, const btVector3& d, float length, const btTransform& pose,
              const btVector3& half, ShapeHit& hit) {
    btVector3 lo = pose.invXform(o);
    btVector3 ld = pose.getBasis().transpose() * d;
    float tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(ld[i]) < 1e-12f) {
            if (lo[i] < -half[i] || lo[i] > half[i]) return false;
            continue;
        }
        float t1 = (-half[i] - lo[i]) / ld[i];
        float t2 = (half[i] - lo[i]) / ld[i];
        float s = -1;  // entering through the minus face
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (axis < 0 || tmin < 0 || tmin > length) return false;
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    hit.t = tmin;
    hit.normal = pose.getBasis() * n;
    return true;
}

bool RayVsCapsule(const btVector3& o, const btVector3& d, float length, const btTransform& pose,
                  int axis, float r, float halfHeight, ShapeHit& hit) {
    btVector3 lo = pose.invXform(o);
    btVector3 ld = pose.getBasis().transpose() * d;
    // Starting inside: no hit, as for the other shapes.
    btVector3 nearest(0, 0, 0);
    nearest[axis] = std::clamp(lo[axis], -halfHeight, halfHeight);
    if ((lo - nearest).length2() <= r * r) return false;
    bool found = false;
    ShapeHit best;
    best.t = BT_LARGE_FLOAT;
    // The side: an infinite cylinder about the axis, kept between the caps' centres.
    btVector3 po = lo, pd = ld;
    po[axis] = 0;
    pd[axis] = 0;
    float a = pd.dot(pd);
    if (a > 1e-12f) {
        float b = po.dot(pd);
        float c = po.dot(po) - r * r;
        float disc = b * b - a * c;
        if (disc >= 0) {
            float t = (-b - std::sqrt(disc)) / a;
            float along = lo[axis] + t * ld[axis];
            if (t >= 0 && t <= length && std::fabs(along) <= halfHeight) {
                best.t = t;
                best.normal = (po + pd * t) / r;
                found = true;
            }
        }
    }
    for (float end : {-halfHeight, halfHeight}) {
        btVector3 c(0, 0, 0);
        c[axis] = end;
        ShapeHit cap;
        if (RayVsSphere(lo, ld, length, c, r, cap) && cap.t < best.t) {
            best = cap;
            found = true;
        }
    }
    if (!found) return false;
    hit.t = best.t;
    hit.normal = pose.getBasis() * best.normal;
    return true;
}

// Meshes and hulls go through the library's own ray test.
struct SingleObjectRay : btCollisionWorld::RayResultCallback {
    ShapeHit hit;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hit.t = r.m_hitFraction;  // a fraction of the ray for now
        hit.normal = normalInWorldSpace
                         ? r.m_hitNormalLocal
                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hit.triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
};

bool RayVsObject(const btCollisionObject* o, const btVector3& from, const btVector3& d,
                 float length, ShapeHit& hit) {
    const ColliderProxy& p = *ProxyOf(o);
    const btTransform& pose = o->getWorldTransform();
    const btCollisionShape* shape = o->getCollisionShape();
    switch (p.params.shape) {
        case ColliderShape::Sphere:
            return RayVsSphere(from, d, length, pose.getOrigin(),
                               static_cast<const btSphereShape*>(shape)->getRadius(), hit);
        case ColliderShape::Box:
            return RayVsBox(from, d, length, pose,
                            static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), hit);
        case ColliderShape::Capsule: {
            auto* capsule = static_cast<const btCapsuleShape*>(shape);
            return RayVsCapsule(from, d, length, pose, capsule->getUpAxis(), capsule->getRadius(),
                                capsule->getHalfHeight(), hit);
        }
        case ColliderShape::Mesh: {
            SingleObjectRay cb;
            btTransform a(btQuaternion::getIdentity(), from),
                b(btQuaternion::getIdentity(), from + d * length);
            btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(o), shape, pose,
                                            cb);
            if (!cb.hasHit()) return false;
            hit = cb.hit;
            hit.t *= length;
            return true;
        }
    }
    return false;
}

struct RayRecord {
    const btCollisionObject* object;
    ShapeHit hit;
};

// Tests every object whose bounds the ray crosses; keeps the nearest, or one hit per object.
struct RayCandidates : btBroadphaseRayCallback {
    btVector3 from, dir;
    float length = 0;
    uint32_t mask = kAllLayers;
    bool triggers = true;
    std::vector<RayRecord>* all = nullptr;  // every hit, or null for the nearest only
    RayRecord nearest{nullptr, {}};

    RayCandidates(const btVector3& origin, const btVector3& unitDir, float len)
        : from(origin), dir(unitDir), length(len) {
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = length;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (!AcceptsRay(proxy, mask, triggers)) return true;
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        ShapeHit hit;
        if (!RayVsObject(o, from, dir,
                         all ? length : std::min(length, nearest.object ? nearest.hit.t : length),
                         hit))
            return true;
        if (all) {
            all->push_back({o, hit});
        } else if (!nearest.object || hit.t < nearest.hit.t ||
                   (hit.t == nearest.hit.t &&
                    ProxyOf(o)->collider->InstanceId() <
                        ProxyOf(nearest.object)->collider->InstanceId())) {
            nearest = {o, hit};
        }
        return true;
    }
};

bool NeedsNewShape(const ColliderShapeParams& old, const ColliderShapeParams& cur) {
    if (old.shape != cur.shape) return true;
    if (cur.shape == ColliderShape::Capsule) return old.direction != cur.direction;
    if (cur.shape == ColliderShape::Mesh)
        return old.mesh != cur.mesh || old.meshVersion != cur.meshVersion ||
               old.convex != cur.convex;
    return false;
}

// A body frozen on every axis cannot move, so the library treats it as kinematic: contacts
// against it are firm and it costs no solver work. Its trigger contacts are the same.
bool MovesByTransform(const RigidBody& rb) {
    return rb.IsKinematic() || rb.Constraints() == RigidBodyConstraints::FreezeAll;
}

// Bodies moved by their transforms are kinematic to the library and static as well: it keeps
// static objects off its list of bodies it integrates, whose per-body passes (gravity, motion,
// sleeping, motion states) do nothing for a kinematic body. It still takes their velocities
// from their motion each step, and the solver still sees them as kinematic.
constexpr int kMovedByTransform =
    btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT;

bool SameScale(Vec3 a, Vec3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

Vec3 BodyCenter(const BodyProxy& b) {
    return b.main ? b.main->params.center : Vec3{};
}

template <class P>
void ListAdd(std::vector<P*>& list, P* p) {
    p->listIndex = static_cast<int>(list.size());
    list.push_back(p);
}
template <class P>
void ListRemove(std::vector<P*>& list, P* p) {
    if (p->listIndex < 0) return;
    auto i = static_cast<size_t>(p->listIndex);
    list[i] = list.back();
    list[i]->listIndex = static_cast<int>(i);
    list.pop_back();
    p->listIndex = -1;
}

void NotifyObject(SceneObject& object, Collider& other) {
    const auto& components = object.Components();
    // By index: a handler may add components to the object. Components that do not handle
    // trigger contacts (the transform, the body, the collider) are passed over unasked.
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (c->HearsTriggerContacts() && c->IsActiveAndEnabled()) c->OnTriggerContact(other);
    }
}

uint32_t HeardLayers(const SceneObject& object) {
    uint32_t layers = 0;
    for (const auto& c : object.Components())
        if (c->HearsTriggerContacts()) layers |= c->TriggerContactLayers();
    return layers;
}

bool Live(const Collider* c) {
    return c && c->IsActiveAndEnabled() && !c->GetSceneObject().IsDestroyPending();
}

// The library's pools of contact points and narrow-phase algorithms are made whole at start
// (4096 of each by default: 4.4 MB, written through). A level keeps about 650 of each at its
// busiest; past the pool the library takes each one from the heap.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

}  // namespace

struct PhysicsEngine::Bullet {
    btDefaultCollisionConfiguration config{PoolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    btManifoldArray manifolds;
    std::vector<RayRecord> rays;
};

PhysicsEngine::PhysicsEngine() {
    InstallAllocatorHook();
    bt_ = std::make_unique<Bullet>();
    bt_->world.setGravity(ToBt(gravity_));
    // Static colliders are refreshed one by one when they move; the rest need no work.
    bt_->world.setForceUpdateAllAabbs(false);
    bt_->world.getPairCache()->setOverlapFilterCallback(&bt_->filter);
    bt_->dispatcher.setNearCallback(&SolidPairsOnly);
    for (uint32_t& m : layerMasks_) m = 0xFFFFFFFFu;
    colliders_.reserve(256);
    bodies_.reserve(256);
    contacts_.reserve(256);
    bt_->rays.reserve(16);
}

PhysicsEngine::~PhysicsEngine() {
    while (!colliders_.empty()) Release(*colliders_.back());
    while (!bodies_.empty()) Release(*bodies_.back());
}

uint64_t PhysicsEngine::AllocationCount() {
    return g_bulletAllocations.load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------- registration

void PhysicsEngine::Enable(Collider& collider) {
    if (!collider.proxy_) collider.proxy_ = std::make_unique<ColliderProxy>();
    ColliderProxy& p = *collider.proxy_;
    if (p.registered) return;
    p.collider = &collider;
    p.owner = &collider.GetSceneObject();
    p.transform = &p.owner->GetTransform();
    p.engine = this;
    p.registered = true;
    ListAdd(colliders_, &p);
    Refresh(*p.owner);
}

void PhysicsEngine::Disable(Collider& collider) {
    if (!collider.proxy_ || !collider.proxy_->registered) return;
    ColliderProxy& p = *collider.proxy_;
    ExtractOwn(p);
    if (BodyProxy* b = p.body) {
        ExtractBody(*b);
        b->main = nullptr;
        p.body = nullptr;
    }
    p.registered = false;
    ListRemove(colliders_, &p);
    Refresh(*p.owner);
}

std::unique_ptr<BodyProxy> PhysicsEngine::MakeBody(RigidBody& body) {
    auto b = std::make_unique<BodyProxy>();
    b->rigidBody = &body;
    b->empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b->empty.get(),
                                                  btVector3(0.1f, 0.1f, 0.1f));
    b->bt = MakeInSlot<btRigidBody>(BodySlots(), info);
    b->bt->setFlags(b->bt->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b->bt->setLinearFactor(LinearFactorOf(body.Constraints()));
    b->bt->setAngularFactor(AngularFactorOf(body.Constraints()));
    b->constraints = body.Constraints();
    return b;
}

void PhysicsEngine::Enable(RigidBody& body) {
    BodyProxy& b = body.Proxy();
    if (b.registered) return;
    b.owner = &body.GetSceneObject();
    b.engine = this;
    b.kinematic = MovesByTransform(body);
    b.registered = true;
    if (b.movePosition || b.moveRotation) movesPending_ = true;
    if (!b.pendingForce.isZero()) forcesPending_ = true;
    ListAdd(bodies_, &b);
    Refresh(*b.owner);
    RefreshBelow(*b.owner);
}

void PhysicsEngine::Disable(RigidBody& body) {
    if (!body.proxy_ || !body.proxy_->registered) return;
    BodyProxy& b = *body.proxy_;
    ExtractBody(b);
    if (b.main) b.main->body = nullptr;
    b.main = nullptr;
    b.registered = false;
    b.pendingForce.setZero();
    ListRemove(bodies_, &b);
    Refresh(*b.owner);
    RefreshBelow(*b.owner);
}

void PhysicsEngine::Release(ColliderProxy& p) {
    ExtractOwn(p);
    if (BodyProxy* b = p.body) {
        ExtractBody(*b);
        b->main = nullptr;
        p.body = nullptr;
        InsertBody(*b);
    }
    p.registered = false;
    ListRemove(colliders_, &p);
    p.engine = nullptr;
}

void PhysicsEngine::Release(BodyProxy& b) {
    ExtractBody(b);
    if (ColliderProxy* m = b.main) {
        m->body = nullptr;
        m->kinematicPart = false;
        b.main = nullptr;
        InsertOwn(*m);
    }
    b.registered = false;
    ListRemove(bodies_, &b);
    b.engine = nullptr;
}

// Re-derives how the colliders and the rigid body of one object sit in the world: which collider
// the body simulates, which follow it kinematically, which are static. Everything of the object
// leaves the world first, so shapes can be swapped safely and the broad phase re-filters.
void PhysicsEngine::Refresh(SceneObject& owner) {
    scratch_.clear();
    BodyProxy* body = nullptr;
    for (const auto& c : owner.Components()) {
        if (auto* col = dynamic_cast<Collider*>(c.get())) {
            if (col->proxy_ && col->proxy_->registered && col->proxy_->engine == this)
                scratch_.push_back(col->proxy_.get());
        } else if (auto* rb = dynamic_cast<RigidBody*>(c.get())) {
            if (!rb->proxy_ || !rb->proxy_->registered || rb->proxy_->engine != this) continue;
            if (!body) {
                body = rb->proxy_.get();
            } else {
                // Only the first body moves the object; a second one stays out of the world.
                ExtractBody(*rb->proxy_);
                rb->proxy_->main = nullptr;
            }
        }
    }
    for (ColliderProxy* p : scratch_) {
        ExtractOwn(*p);
        if (p->body && p->body != body) {
            ExtractBody(*p->body);
            p->body->main = nullptr;
        }
        p->body = nullptr;
    }
    if (body) {
        ExtractBody(*body);
        RigidBody& rb = *body->rigidBody;
        // A body that stops being kinematic starts at rest, not with the speed it was moved at.
        if (body->kinematic && !MovesByTransform(rb)) {
            body->bt->setLinearVelocity(btVector3(0, 0, 0));
            body->bt->setAngularVelocity(btVector3(0, 0, 0));
        }
        body->kinematic = MovesByTransform(rb);
        body->mass = rb.Mass();
        body->gravity = rb.UseGravity();
        body->constraints = rb.Constraints();
        body->settingsChanged = false;
        body->main = nullptr;
    }

    ColliderProxy* main = nullptr;
    if (body) {
        for (ColliderProxy* p : scratch_)
            if (!p->collider->IsTrigger()) {
                main = p;
                break;
            }
        if (!main && !scratch_.empty()) main = scratch_.front();
    }
    SceneObject* group = body ? &owner : GroupAbove(owner);
    for (ColliderProxy* p : scratch_) {
        p->body = p == main ? body : nullptr;
        p->group = group;
        p->parentSeen = owner.GetTransform().Parent();
        p->kinematicPart = body ? p != main : group != &owner;
        EnsureShape(*p);
    }
    if (body) body->main = main;

    for (ColliderProxy* p : scratch_) InsertOwn(*p);
    if (body) InsertBody(*body);
}

SceneObject* PhysicsEngine::GroupAbove(SceneObject& owner) const {
    for (Transform* t = owner.GetTransform().Parent(); t; t = t->Parent()) {
        SceneObject& o = t->GetSceneObject();
        for (const auto& c : o.Components())
            if (auto* rb = dynamic_cast<RigidBody*>(c.get()))
                if (rb->proxy_ && rb->proxy_->registered && rb->proxy_->engine == this) return &o;
    }
    return &owner;
}

// A body that comes or goes changes the group of the colliders below it, down to the next
// objects with bodies of their own (bone chains stay linear).
void PhysicsEngine::RefreshBelow(SceneObject& owner) {
    for (Transform* child : owner.GetTransform().Children()) {
        SceneObject& o = child->GetSceneObject();
        bool hasBody = false, hasCollider = false;
        for (const auto& c : o.Components()) {
            if (auto* rb = dynamic_cast<RigidBody*>(c.get()))
                hasBody =
                    hasBody || (rb->proxy_ && rb->proxy_->registered && rb->proxy_->engine == this);
            else if (auto* col = dynamic_cast<Collider*>(c.get()))
                hasCollider = hasCollider || (col->proxy_ && col->proxy_->registered &&
                                              col->proxy_->engine == this);
        }
        if (hasBody) continue;
        if (hasCollider) Refresh(o);
        RefreshBelow(o);
    }
}

void PhysicsEngine::EnsureShape(ColliderProxy& p) {
    ColliderShapeParams cur;
    p.collider->DescribeShape(cur);
    bool hull = cur.shape == ColliderShape::Mesh && (cur.convex || (p.body && p.body->Dynamic()));
    if (!p.shape || NeedsNewShape(p.params, cur) || hull != p.hull) {
        static const std::shared_ptr<Mesh> kNoOwner;
        const auto* meshCollider = cur.shape == ColliderShape::Mesh ? dynamic_cast<const MeshCollider*>(p.collider) : nullptr;
        p.shape = ShapeFactory::Build(cur, hull, p.mesh, baked_, meshCollider ? meshCollider->GetMesh() : kNoOwner);
        p.hull = hull;
    }
    p.params = cur;
    p.meshShape = cur.shape == ColliderShape::Mesh;
    Transform& t = *p.transform;
    p.scale = t.LossyScale();
    p.version = t.Version();
    p.trigger = p.collider->IsTrigger();
    p.layer = p.owner->layer & 31;
    p.fieldsChanged = false;
    p.degenerate = !p.shape || !ShapeFactory::Fit(*p.shape, cur, p.scale);
    Moved(&p);
}

// ---------------------------------------------------------------- in and out of the world

namespace {

// Takes out every pair with a side that is leaving.
struct LeavingPairs : btOverlapCallback {
    static bool Leaving(const btBroadphaseProxy* proxy) {
        const ColliderProxy* p = ProxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return p && p->leaving;
    }
    bool processOverlap(btBroadphasePair& pair) override { return Leaving(pair.m_pProxy0) || Leaving(pair.m_pProxy1); }
};

// Below these the removals' own walks cost less than the extra one.
constexpr int kFewPairs = 256;
constexpr size_t kFewLeaving = 16;

}  // namespace

void PhysicsEngine::PrepareLeaving(const SceneObject& root) {
    // A tree marked for destruction was seen whole by PrepareDestructions at the frame's end.
    if (root.IsDestroyPending() || bt_->world.getPairCache()->getNumOverlappingPairs() < kFewPairs) return;
    subtreeColliders_.clear();
    root.GetComponentsInChildren(subtreeColliders_);
    leaving_.clear();
    for (Collider* c : subtreeColliders_)
        if (ColliderProxy* p = c->proxy_.get(); p && p->registered && p->engine == this && p->InWorld())
            leaving_.push_back(p);
    DropLeavingPairs();
}

void PhysicsEngine::PrepareDestructions() {
    if (bt_->world.getPairCache()->getNumOverlappingPairs() < kFewPairs) return;
    leaving_.clear();
    for (ColliderProxy* p : colliders_)
        if (p->registered && p->InWorld() && (p->owner->IsDestroyPending() || p->collider->IsDestroyPending()))
            leaving_.push_back(p);
    DropLeavingPairs();
}

void PhysicsEngine::DropLeavingPairs() {
    if (leaving_.size() >= kFewLeaving) {
        for (ColliderProxy* p : leaving_) p->leaving = true;
        LeavingPairs drop;
        bt_->world.getPairCache()->processAllOverlappingPairs(&drop, &bt_->dispatcher);
        // Every one of them leaves the world before the next step (a disabled or destroyed
        // collider is taken out, and a body it carried goes out and in again, finding its
        // pairs anew), so no pair that should stay is lost.
        for (ColliderProxy* p : leaving_) p->leaving = false;
    }
    leaving_.clear();
}

void PhysicsEngine::AddToWorld(btRigidBody& body, int layer, bool trigger) {
    bt_->world.addRigidBody(&body, GroupOf(layer), MaskOf(layer));
    if (trigger) ++triggersInWorld_;
}

void PhysicsEngine::RemoveFromWorld(btRigidBody& body, bool trigger) {
    bt_->world.removeRigidBody(&body);
    if (trigger) --triggersInWorld_;
}

void PhysicsEngine::InsertOwn(ColliderProxy& p) {
    if (!p.registered || p.body || p.degenerate || !p.shape || p.ownInWorld) return;
    // Made when first needed: the main collider of a body (most bones) never needs one, and
    // the library's objects of the bodies then lie closer together in memory.
    if (!p.own) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, nullptr);
        p.own = MakeInSlot<btRigidBody>(BodySlots(), info);
    }
    btRigidBody& o = *p.own;
    o.setCollisionShape(p.shape.get());
    o.setUserPointer(&p);
    o.setMassProps(0, btVector3(0, 0, 0));
    int flags = o.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // A kinematic part is static to the library as well (see ApplySettings).
    flags |= p.kinematicPart ? kMovedByTransform : btCollisionObject::CF_STATIC_OBJECT;
    if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    btTransform pose = ShapeFactory::PoseOf(p.owner->GetTransform(), p.params.center);
    o.setWorldTransform(pose);
    o.setInterpolationWorldTransform(pose);
    p.poseInputs.valid = false;
    p.poseInputs.Same(p.owner->GetTransform(), p.params.center);
    Moved(&p);
    o.setLinearVelocity(btVector3(0, 0, 0));
    o.setAngularVelocity(btVector3(0, 0, 0));
    o.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    o.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    AddToWorld(o, p.layer, p.trigger);
    if (p.kinematicPart) o.forceActivationState(DISABLE_DEACTIVATION);
    p.ownInWorld = true;
    p.ownCountedAsTrigger = p.trigger;
}

void PhysicsEngine::ExtractOwn(ColliderProxy& p) {
    if (!p.ownInWorld) return;
    RemoveFromWorld(*p.own, p.ownCountedAsTrigger);
    p.ownInWorld = false;
}

void PhysicsEngine::InsertBody(BodyProxy& b) {
    if (!b.registered || b.inWorld) return;
    btRigidBody& r = *b.bt;
    ColliderProxy* m = b.main;
    bool shaped = m && m->shape && !m->degenerate;
    r.setCollisionShape(shaped ? m->shape.get() : b.empty.get());
    r.setUserPointer(shaped ? m : nullptr);
    bool trigger = shaped && m->trigger;
    ApplySettings(b);
    int flags = r.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    r.setCollisionFlags(trigger ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE : flags);
    Transform& t = b.owner->GetTransform();
    btTransform pose = ShapeFactory::PoseOf(t, BodyCenter(b));
    r.setWorldTransform(pose);
    r.setInterpolationWorldTransform(pose);
    b.lastPose = pose;
    b.version = t.Version();
    b.poseInputs.valid = false;
    b.poseInputs.Same(t, BodyCenter(b));
    Moved(b.main);
    AddToWorld(r, b.owner->layer & 31, trigger);
    // Sleeping is off: a body that came to rest reacts at once to a moved neighbour.
    r.forceActivationState(DISABLE_DEACTIVATION);
    r.setGravity(b.gravity && !b.kinematic ? ToBt(gravity_) : btVector3(0, 0, 0));
    b.inWorld = true;
    b.countedAsTrigger = trigger;
    b.countedAsSimulated = !b.kinematic;
    if (b.countedAsSimulated) ++simulatedInWorld_;
}

void PhysicsEngine::ExtractBody(BodyProxy& b) {
    if (!b.inWorld) return;
    RemoveFromWorld(*b.bt, b.countedAsTrigger);
    if (b.countedAsSimulated) --simulatedInWorld_;
    b.countedAsSimulated = false;
    // The main collider's shape may be rebuilt while the body is out: never keep a stale pointer.
    b.bt->setCollisionShape(b.empty.get());
    b.bt->setUserPointer(nullptr);
    b.inWorld = false;
}

void PhysicsEngine::ApplySettings(BodyProxy& b) {
    btRigidBody& r = *b.bt;
    int flags = r.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    UpdateMass(b);
    r.setCollisionFlags(b.kinematic ? flags | kMovedByTransform : flags);
    r.setLinearFactor(LinearFactorOf(b.constraints));
    r.setAngularFactor(AngularFactorOf(b.constraints));
    r.setDamping(0, 0);  // drag is applied by the engine each step (see Step)
}

void PhysicsEngine::UpdateMass(BodyProxy& b) {
    btRigidBody& r = *b.bt;
    if (b.kinematic) {
        r.setMassProps(0, btVector3(0, 0, 0));
        return;
    }
    float mass = std::max(b.mass, 1e-4f);
    btVector3 inertia(0.1f * mass, 0.1f * mass, 0.1f * mass);  // a shapeless body: a small ball
    const btCollisionShape* shape = r.getCollisionShape();
    if (shape && shape != b.empty.get()) shape->calculateLocalInertia(mass, inertia);
    r.setMassProps(mass, inertia);
    r.updateInertiaTensor();
}

// ---------------------------------------------------------------- the step

bool PoseInputs::Compare(const Transform& t, Vec3 c, uint64_t version) {
    poseVersion = version;
    const bool centredNow = c.x == 0 && c.y == 0 && c.z == 0;
    const Transform* p = t.Parent();
    const uint64_t pv = p ? p->Version() : 0;
    const Vec3 lp = t.LocalPosition(), ls = t.LocalScale();
    const Quat lr = t.LocalRotation();
    if (valid && p == parent && pv == parentVersion && SameBits(lp, position) && SameBits(lr, rotation) &&
        SameBits(c, center) && (centredNow || SameBits(ls, scale)))
        return true;
    valid = true;
    centred = centredNow;
    parent = p;
    parentVersion = pv;
    position = lp;
    rotation = lr;
    scale = ls;
    center = c;
    return false;
}

bool PhysicsEngine::SyncFields(ColliderProxy& p, bool layerChanged) {
    SceneObject& owner = *p.owner;
    p.fieldsChanged = false;
    // The fields are described over a copy of the last ones, so a collider that kept them
    // leaves the bytes as they were: one comparison of words says so.
    ColliderShapeParams& cur = shapeScratch_;
    std::memcpy(static_cast<void*>(&cur), &p.params, sizeof cur);
    p.collider->DescribeShape(cur);
    bool triggerChanged = p.collider->IsTrigger() != p.trigger;
    if (triggerChanged || layerChanged || (!SameBits(cur, p.params) && cur != p.params)) {
        bool structural = triggerChanged || layerChanged || NeedsNewShape(p.params, cur);
        if (!structural) {
            bool wasDegenerate = p.degenerate;
            p.params = cur;
            p.degenerate = !p.shape || !ShapeFactory::Fit(*p.shape, cur, p.scale);
            Moved(&p);
            structural = wasDegenerate != p.degenerate;
            if (!structural) {
                p.version = 0;  // the pose (centre) and bounds are taken below
                p.poseInputs.valid = false;
                if (p.body) {
                    p.body->version = 0;
                    p.body->poseInputs.valid = false;
                    if (p.body->Dynamic()) UpdateMass(*p.body);
                }
            }
        }
        if (structural) {
            Refresh(owner);
            return false;
        }
    }
    return true;
}

bool PhysicsEngine::SyncCollider(ColliderProxy& p, uint64_t& v, uint64_t& poseVersion) {
    SceneObject& owner = *p.owner;
    // Setters flag edits of the fields; the object's layer and a mesh's own version have no
    // flag, so they are compared every step (the mesh's through the fields).
    const bool layerChanged = (owner.layer & 31) != p.layer;
    if ((p.fieldsChanged || layerChanged || p.meshShape) && !SyncFields(p, layerChanged))
        return false;
    Transform& t = *p.transform;
    Vec3 s;
    v = t.Version(poseVersion, s);
    if (v == p.version) return true;
    p.version = v;
    if (t.Parent() != p.parentSeen) {  // re-parented: the body it moves with may differ
        Refresh(owner);
        return false;
    }
    bool resized = false;
    if (!SameScale(s, p.scale)) {
        p.scale = s;
        resized = true;
        bool wasDegenerate = p.degenerate;
        p.degenerate = !p.shape || !ShapeFactory::Fit(*p.shape, p.params, s);
        Moved(&p);
        if (wasDegenerate != p.degenerate) {
            Refresh(owner);
            return false;
        }
        if (p.body && p.body->Dynamic() && p.body->inWorld) UpdateMass(*p.body);
        // The carrying body's pose may not change, but its bounds do; the step refreshes
        // the bounds of everything that moves by itself.
        if (p.body && p.body->inWorld && !boundsFollowInStep_ && p.body->main == &p)
            bt_->world.updateSingleAabb(p.body->bt.get());
    }
    if (p.ownInWorld) {
        const bool moved = !p.poseInputs.Same(t, p.params.center);
        if (moved) {
            btTransform pose = ShapeFactory::PoseOf(t, p.params.center);
            p.own->setWorldTransform(pose);
            Moved(&p);
            // A kinematic part keeps its previous pose as the start of its motion this step.
            if (!p.kinematicPart) p.own->setInterpolationWorldTransform(pose);
        }
        if ((moved || resized) && (!p.kinematicPart || !boundsFollowInStep_))
            bt_->world.updateSingleAabb(p.own.get());
    }
    return true;
}

bool PhysicsEngine::SyncSettings(BodyProxy& b) {
    RigidBody& rb = *b.rigidBody;
    b.settingsChanged = false;
    if (MovesByTransform(rb) != b.kinematic) {
        if (b.kinematic) {
            b.bt->setLinearVelocity(btVector3(0, 0, 0));
            b.bt->setAngularVelocity(btVector3(0, 0, 0));
        }
        b.kinematic = MovesByTransform(rb);
        Refresh(*b.owner);  // flags change, and a mesh switches between hull and triangles
        return false;
    }
    if (rb.Mass() != b.mass) {
        b.mass = rb.Mass();
        UpdateMass(b);
    }
    if (rb.UseGravity() != b.gravity) {
        b.gravity = rb.UseGravity();
        b.bt->setGravity(b.gravity && !b.kinematic ? ToBt(gravity_) : btVector3(0, 0, 0));
    }
    if (rb.Constraints() != b.constraints) {
        b.constraints = rb.Constraints();
        btVector3 lf = LinearFactorOf(b.constraints), af = AngularFactorOf(b.constraints);
        b.bt->setLinearFactor(lf);
        b.bt->setAngularFactor(af);
        b.bt->setLinearVelocity(b.bt->getLinearVelocity() * lf);
        b.bt->setAngularVelocity(b.bt->getAngularVelocity() * af);
    }
    return true;
}

void PhysicsEngine::SyncBody(BodyProxy& b) {
    // Setters flag edits of the settings; a body nobody touched compares nothing.
    if (b.settingsChanged && !SyncSettings(b)) return;
    if (!b.inWorld) return;
    uint64_t poseVersion = 0;
    Transform& t = b.owner->GetTransform();
    const uint64_t v = t.Version(poseVersion);
    SyncPose(b, t, BodyCenter(b), v, poseVersion);
}

void PhysicsEngine::SyncPose(BodyProxy& b, const Transform& t, Vec3 center, uint64_t v, uint64_t poseVersion) {
    if (v == b.version) return;
    b.version = v;
    if (b.poseInputs.Same(t, center, poseVersion)) return;
    btTransform pose = ShapeFactory::PoseOf(t, center);
    b.bt->setWorldTransform(pose);
    Moved(b.main);
    // Kinematic: the previous pose stays the start of this step's motion, which gives the body
    // the velocity it pushes with. Simulated: code moved it, so it jumps there.
    if (!b.kinematic) {
        b.bt->setInterpolationWorldTransform(pose);
        b.lastPose = pose;
    }
    if (!boundsFollowInStep_) bt_->world.updateSingleAabb(b.bt.get());
}

namespace {

// How far ahead of the collider being synced its proxy and then the objects it points to are
// fetched: a proxy's lines arrive in time for the pointers in them to be read a few colliders
// later, and those objects in time for their own sync.
constexpr size_t kProxiesAhead = 8;
constexpr size_t kObjectsAhead = 4;

void Prefetch(const void* at, int lines) {
    for (int i = 0; i < lines; ++i) __builtin_prefetch(static_cast<const char*>(at) + 64 * i);
}

void PrefetchObjects(const ColliderProxy& p) {
    __builtin_prefetch(&p.owner->layer);
    Prefetch(p.transform, 2);  // its versions, scale and parent, wherever they fall
    if (p.body) __builtin_prefetch(p.body);
    if (p.shape) __builtin_prefetch(p.shape.get());
}

}  // namespace

// Colliders first, then bodies. In the step's own sync a body's pose update takes no bounds and
// touches nothing the other colliders' syncs read, so a body whose settings nobody touched takes
// its pose right after its main collider, from the same look at the transform.
void PhysicsEngine::Sync() {
    ++syncPass_;
    size_t synced = 0;  // bodies that took their pose with their main collider
    const size_t count = colliders_.size();
    for (size_t i = 0; i < count; ++i) {
        // What a sync reads of a collider lies in several objects apart in memory (its proxy,
        // its object's layer, its transform, its body, its shape), each a wait on memory when
        // read in turn: they are asked for some colliders ahead, the proxies first.
        if (i + kProxiesAhead < count) Prefetch(colliders_[i + kProxiesAhead], 2);
        if (i + kObjectsAhead < count) PrefetchObjects(*colliders_[i + kObjectsAhead]);
        ColliderProxy& p = *colliders_[i];
        uint64_t v = 0, poseVersion = 0;
        if (!SyncCollider(p, v, poseVersion)) continue;  // refreshed: its body is synced below
        BodyProxy* b = p.body;
        if (!b || !boundsFollowInStep_ || b->settingsChanged || !b->inWorld) continue;
        SyncPose(*b, *p.transform, p.params.center, v, poseVersion);
        synced += b->syncPass != syncPass_;  // a refresh may have made a later collider its main
        b->syncPass = syncPass_;
    }
    // No sync registers or unregisters a body, so when each listed one was synced, none is left.
    if (synced == bodies_.size()) return;
    for (size_t i = 0; i < bodies_.size(); ++i)
        if (bodies_[i]->syncPass != syncPass_) SyncBody(*bodies_[i]);
}

bool PhysicsEngine::WriteBack() {
    bool moved = false;
    if (simulatedInWorld_ == 0) return false;
    for (BodyProxy* b : bodies_) {
        if (!b->inWorld || b->kinematic) continue;
        const btTransform& pose = b->bt->getWorldTransform();
        if (pose == b->lastPose) continue;  // frozen or resting bodies leave their transform alone
        b->lastPose = pose;
        b->poseInputs.valid = false;  // the transform now holds the simulated pose
        Moved(b->main);
        moved = true;
        Transform& t = b->owner->GetTransform();
        Quat r = FromBt(pose.getRotation()).Normalized();
        Vec3 scale = b->main ? b->main->scale : t.LossyScale();
        Vec3 position = FromBt(pose.getOrigin()) - r * Scale(BodyCenter(*b), scale);
        t.SetPositionAndRotation(position, r);
        b->version = t.Version();
        if (b->main) b->main->version = b->version;
    }
    return moved;
}

void PhysicsEngine::Step(float dt) {
    if (!(dt > 0)) return;
    // The per-body passes run only when some body needs them: a move requested, a force added
    // (to any body: a kinematic one's is dropped here too), a simulated body in the world.
    if (movesPending_) {
        movesPending_ = false;
        for (BodyProxy* b : bodies_) {
            if (!b->movePosition && !b->moveRotation) continue;
            Transform& t = b->owner->GetTransform();
            if (b->movePosition) t.SetPosition(b->targetPosition);
            if (b->moveRotation) t.SetRotation(b->targetRotation);
            b->movePosition = b->moveRotation = false;
        }
    }
    // The step itself refreshes the bounds of everything that is not static.
    boundsFollowInStep_ = true;
    Sync();
    boundsFollowInStep_ = false;
    const bool forces = forcesPending_ || simulatedInWorld_ > 0;
    forcesPending_ = false;
    for (size_t i = 0; forces && i < bodies_.size(); ++i) {
        BodyProxy* b = bodies_[i];
        btVector3 force = b->pendingForce;
        b->pendingForce.setZero();
        if (!b->inWorld || b->kinematic) continue;
        btRigidBody& r = *b->bt;
        if (!force.isZero()) r.applyCentralForce(force);
        // Drag as 1 / (1 + drag * step): exact for any drag, unlike Bullet's power-law damping.
        const RigidBody& rb = *b->rigidBody;
        if (rb.Drag() > 0) r.setLinearVelocity(r.getLinearVelocity() / (1.0f + rb.Drag() * dt));
        if (rb.AngularDrag() > 0)
            r.setAngularVelocity(r.getAngularVelocity() / (1.0f + rb.AngularDrag() * dt));
    }
    bt_->world.stepSimulation(dt, 0, dt);
    const bool moved = WriteBack();

    contactsLastStep_ = 0;
    if (triggersInWorld_ <= 0) return;
    // Trigger contacts are taken at the poses the step ended with: kinematic parts and children
    // follow their moved transforms, simulated bodies' bounds follow their new poses. No code
    // ran since the first sync, so only what the step moved can be out of date.
    if (moved) Sync();
    for (size_t i = 0; simulatedInWorld_ > 0 && i < bodies_.size(); ++i) {
        BodyProxy* b = bodies_[i];
        if (b->inWorld && !b->kinematic) bt_->world.updateSingleAabb(b->bt.get());
    }
    // No second broad-phase pass: moving a bound already adds its new pairs, and a second pass
    // would age the proxies moved every step into the static tree and back, allocating nodes.
    FindTriggerContacts();
    DispatchContacts();
}

// ---------------------------------------------------------------- trigger contacts

// Real shape contact: the pair's narrow-phase algorithm run afresh at the current poses; some
// point at distance 0 or less means the shapes touch. Every trigger pair is tested at every
// pass, and nothing else writes its points, so a pair whose two shapes kept their poses and
// sizes since the last pass still holds that pass's points: they are read as they are.
bool PhysicsEngine::Touching(btBroadphasePair& pair, bool unmoved) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    btManifoldArray& manifolds = bt_->manifolds;
    if (!pair.m_algorithm || !unmoved) {
        btCollisionObjectWrapper w0(nullptr, o0->getCollisionShape(), o0, o0->getWorldTransform(),
                                    -1, -1);
        btCollisionObjectWrapper w1(nullptr, o1->getCollisionShape(), o1, o1->getWorldTransform(),
                                    -1, -1);
        if (!pair.m_algorithm)
            pair.m_algorithm =
                bt_->dispatcher.findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        if (!pair.m_algorithm) return false;
        manifolds.resize(0);
        pair.m_algorithm->getAllContactManifolds(manifolds);
        // Points kept from the last step could outlive a separation: start from none.
        for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
        btManifoldResult result(&w0, &w1);
        pair.m_algorithm->processCollision(&w0, &w1, bt_->world.getDispatchInfo(), &result);
    }
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i)
        for (int j = 0; j < manifolds[i]->getNumContacts(); ++j)
            if (manifolds[i]->getContactPoint(j).getDistance() <= 0) return true;
    return false;
}

void PhysicsEngine::TakeHearing(ColliderProxy& p) const {
    if (p.hearsPass == triggerPass_) return;
    p.hearsPass = triggerPass_;
    const uint32_t layers = HeardLayers(*p.owner);
    // Pairs on layers newly heard were not tested while nobody heard them.
    if (layers & ~p.hearsLayers) p.movedBeforePass = triggerPass_;
    p.hearsLayers = layers;
}

void PhysicsEngine::FindTriggerContacts() {
    contacts_.clear();
    ++triggerPass_;
    btBroadphasePairArray& pairs = bt_->world.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        btBroadphasePair& pair = pairs[i];
        auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (o0->hasContactResponse() && o1->hasContactResponse()) continue;
        auto* a = static_cast<ColliderProxy*>(o0->getUserPointer());
        auto* b = static_cast<ColliderProxy*>(o1->getUserPointer());
        if (!a || !b) continue;
        // Pairs where neither object hears a contact with the other's layer are not tested, and
        // get no narrow-phase algorithm or contact points: in a kitchen of resting pieces nearly
        // every trigger pair is one of these, and the mixer acts on four layers of the many it
        // sweeps through. A collider whose object starts to hear a layer counts as moved: its
        // pairs were not tested while nobody heard. The second side's hearing is taken only
        // when the first's does not settle it (the mixer's, taken at its first pair, settles all
        // of its pairs with the bones); a pair left untested took both sides at that pass, so a
        // side whose hearing grew since is marked moved at the next pass that takes it.
        ColliderProxy* first = a;
        ColliderProxy* second = b;
        if (b->hearsPass == triggerPass_ && a->hearsPass != triggerPass_) std::swap(first, second);
        TakeHearing(*first);
        if (!((first->hearsLayers >> second->layer) & 1u)) {
            TakeHearing(*second);
            if (!((second->hearsLayers >> first->layer) & 1u)) continue;
        }
        const bool unmoved =
            a->movedBeforePass < triggerPass_ && b->movedBeforePass < triggerPass_;
        if (!Touching(pair, unmoved)) continue;
        ContactPair c;
        c.a = a->collider;
        c.b = b->collider;
        c.idA = a->collider->InstanceId();
        c.idB = b->collider->InstanceId();
        if (c.idB < c.idA) {
            std::swap(c.a, c.b);
            std::swap(c.idA, c.idB);
        }
        contacts_.push_back(c);
    }
    // The pair cache's order is the library's; report in creation order of the colliders.
    std::sort(contacts_.begin(), contacts_.end(), [](const ContactPair& x, const ContactPair& y) {
        return x.idA != y.idA ? x.idA < y.idA : x.idB < y.idB;
    });
    contactsLastStep_ = static_cast<int>(contacts_.size());
}

// Handlers may disable, deactivate or destroy anything, so each side is checked again before
// it is told.
void PhysicsEngine::DispatchContacts() {
    for (size_t i = 0; i < contacts_.size(); ++i) {
        Collider* a = contacts_[i].a.Get();
        Collider* b = contacts_[i].b.Get();
        if (!Live(a) || !Live(b)) continue;
        NotifyObject(a->GetSceneObject(), *b);
        if (!Live(a) || !Live(b)) continue;
        NotifyObject(b->GetSceneObject(), *a);
    }
}

// ---------------------------------------------------------------- settings

void PhysicsEngine::SetGravity(Vec3 g) {
    gravity_ = g;
    bt_->world.setGravity(ToBt(g));
    for (BodyProxy* b : bodies_)
        if (b->gravity && !b->kinematic) b->bt->setGravity(ToBt(g));
}

void PhysicsEngine::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Warning("SetLayerCollision: layers are 0 to 31 (got " + std::to_string(a) + ", " +
                     std::to_string(b) + ")");
        return;
    }
    if (LayerCollision(a, b) == collide) return;
    if (collide) {
        layerMasks_[a] |= 1u << b;
        layerMasks_[b] |= 1u << a;
    } else {
        layerMasks_[a] &= ~(1u << b);
        layerMasks_[b] &= ~(1u << a);
    }
    // The broad phase filters pairs when they form: objects on the two layers go in again.
    refreshOwners_.clear();
    for (ColliderProxy* p : colliders_)
        if (p->layer == a || p->layer == b) refreshOwners_.push_back(p->owner);
    std::sort(refreshOwners_.begin(), refreshOwners_.end());
    refreshOwners_.erase(std::unique(refreshOwners_.begin(), refreshOwners_.end()),
                         refreshOwners_.end());
    for (SceneObject* o : refreshOwners_) Refresh(*o);
}

bool PhysicsEngine::LayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (layerMasks_[a] >> b) & 1u;
}

int PhysicsEngine::ContactCachesHeld() const {
    return bt_->dispatcher.getNumManifolds();
}

int PhysicsEngine::CollidersInWorld() const {
    int n = 0;
    for (const ColliderProxy* p : colliders_)
        if (p->InWorld()) ++n;
    return n;
}

// ---------------------------------------------------------------- ray casts

void PhysicsEngine::FillHit(const ColliderProxy& p, const btVector3& from, const btVector3& dir,
                            float distance, const btVector3& normal, int triangle,
                            RaycastHit& hit) const {
    hit.distance = distance;
    btVector3 point = from + dir * distance;
    hit.point = FromBt(point);
    btVector3 n = normal;
    hit.collider = p.collider;
    hit.triangleIndex = -1;
    hit.textureCoord = {};
    const MeshShapeData* mesh = p.mesh.get();
    if (triangle >= 0 && mesh && !p.hull && triangle < mesh->TriangleCount()) {
        hit.triangleIndex = triangle;
        const btTransform& pose = p.Carrier()->getWorldTransform();
        const int* idx = &mesh->indices[static_cast<size_t>(triangle) * 3];
        btVector3 s = ToBt(p.scale);
        btVector3 v[3];
        for (int k = 0; k < 3; ++k) {
            const float* pos = &mesh->positions[static_cast<size_t>(idx[k]) * 3];
            v[k] = pose * (btVector3(pos[0], pos[1], pos[2]) * s);
        }
        // The triangle's own normal: exact under any scale, where the library's is unscaled.
        btVector3 face = (v[1] - v[0]).cross(v[2] - v[0]);
        if (face.length2() > 0) n = face;
        if (!mesh->uvs.empty()) {
            btVector3 e0 = v[1] - v[0], e1 = v[2] - v[0], e2 = point - v[0];
            float d00 = e0.dot(e0), d01 = e0.dot(e1), d11 = e1.dot(e1), d20 = e2.dot(e0),
                  d21 = e2.dot(e1);
            float denom = d00 * d11 - d01 * d01;
            const Vec2& t0 = mesh->uvs[static_cast<size_t>(idx[0])];
            const Vec2& t1 = mesh->uvs[static_cast<size_t>(idx[1])];
            const Vec2& t2 = mesh->uvs[static_cast<size_t>(idx[2])];
            if (std::fabs(denom) > 1e-20f) {
                float bv = (d11 * d20 - d01 * d21) / denom;
                float bw = (d00 * d21 - d01 * d20) / denom;
                hit.textureCoord = t0 * (1.0f - bv - bw) + t1 * bv + t2 * bw;
            } else {
                hit.textureCoord = t0;  // a degenerate triangle has no inside to interpolate
            }
        }
    }
    if (n.length2() > 0) n.normalize();
    if (n.dot(dir) > 0) n = -n;
    hit.normal = FromBt(n);
}

bool PhysicsEngine::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, bool hitTriggers,
                            RaycastHit& hit) {
    btVector3 dir = ToBt(ray.direction);
    float length = dir.length();
    if (!(length > 1e-12f) || !(maxDistance > 0)) return false;
    dir /= length;
    maxDistance = std::min(maxDistance, kMaxRayDistance);
    Sync();
    btVector3 from = ToBt(ray.origin);
    RayCandidates cb(from, dir, maxDistance);
    cb.mask = layerMask;
    cb.triggers = hitTriggers;
    bt_->broadphase.rayTest(from, from + dir * maxDistance, cb);
    if (!cb.nearest.object) return false;
    FillHit(*ProxyOf(cb.nearest.object), from, dir, cb.nearest.hit.t, cb.nearest.hit.normal,
            cb.nearest.hit.triangle, hit);
    return true;
}

int PhysicsEngine::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask,
                              bool hitTriggers, std::vector<RaycastHit>& hits) {
    hits.clear();
    btVector3 dir = ToBt(ray.direction);
    float length = dir.length();
    if (!(length > 1e-12f) || !(maxDistance > 0)) return 0;
    dir /= length;
    maxDistance = std::min(maxDistance, kMaxRayDistance);
    Sync();
    btVector3 from = ToBt(ray.origin);
    std::vector<RayRecord>& records = bt_->rays;
    records.clear();
    RayCandidates cb(from, dir, maxDistance);
    cb.mask = layerMask;
    cb.triggers = hitTriggers;
    cb.all = &records;
    bt_->broadphase.rayTest(from, from + dir * maxDistance, cb);
    std::sort(records.begin(), records.end(), [](const RayRecord& a, const RayRecord& b) {
        if (a.hit.t != b.hit.t) return a.hit.t < b.hit.t;
        return ProxyOf(a.object)->collider->InstanceId() <
               ProxyOf(b.object)->collider->InstanceId();
    });
    for (const RayRecord& r : records) {
        RaycastHit hit;
        FillHit(*ProxyOf(r.object), from, dir, r.hit.t, r.hit.normal, r.hit.triangle, hit);
        hits.push_back(hit);
    }
    return static_cast<int>(hits.size());
}

}  // namespace physics_detail
}  // namespace knead
