// The frame loop, activation, destruction, scene loading and instantiation.
#include "engine/scene/World.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/Contract.h"
#include "engine/base/Log.h"
#include "engine/scene/SceneFileCheck.h"
#include "engine/scene/TypeRegistry.h"

namespace knead {

namespace {
// Runs the game world: it steps components and engine systems through a fixed order each frame,
// and builds, copies and destroys object trees. Scenes, templates and clones share one path:
// BuildFromJson creates objects under loading_, then ActivateLoaded runs their hooks.
// ApplyComponentState decides when OnCreate, OnEnable and OnDisable run and fills the queue for
// OnFirstFrame. Destroy only marks and queues; ProcessDestructions deletes near the frame's end,
// so raw component pointers stay usable during the frame's loops. Worlds nest through previous_
// and must be destroyed in reverse order of creation.
World* g_current = nullptr;

// Reads references by file id; when cloning, "local" ids map inside the copy and "ext" ids
// point at live objects outside it.
class LoadContext : public FieldContext {
public:
    // Both tables are borrowed from BuildFromJson and must outlive the reading of fields.
    // DecodeRef needs ids to be set, while assets may be null.
    std::unordered_map<int64_t, Object*>* ids = nullptr;
    std::vector<std::shared_ptr<void>>* assets = nullptr;

    Object* DecodeRef(const Json& j) override {
        // A value above INT64_MAX would turn negative when converted to int64_t and could match a
        // wrong id.
        if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
            readProblem = "names an id out of range";
            return nullptr;
        }
        if (j.is_number_integer()) {
            auto it = ids->find(j.get<int64_t>());
            if (it == ids->end()) {
                Log::Error(source + ": reference to unknown id " + std::to_string(j.get<int64_t>()));
                return nullptr;
            }
            return it->second;
        }
        if (j.is_object()) {
            auto local = j.find("local");
            if (local != j.end()) {
                if (!local->is_number_integer() || (local->is_number_unsigned() && local->get<uint64_t>() > INT64_MAX)) {
                    readProblem = "has a \"local\" reference that is not a whole number";
                    return nullptr;
                }
                auto it = ids->find(local->get<int64_t>());
                // DumpTree gives an unregistered component a local id but leaves it out of the
                // document, so a miss here gives null without an error.
                return it == ids->end() ? nullptr : it->second;
            }
            auto ext = j.find("ext");
            if (ext != j.end()) {
                // Both halves of a live object's identity, each a 32-bit whole number.
                auto gen = j.find("gen");
                auto isId = [](const Json& x) { return x.is_number_unsigned() && x.get<uint64_t>() <= UINT32_MAX; };
                if (gen == j.end() || !isId(*ext) || !isId(*gen)) {
                    readProblem = "has an \"ext\" reference without a valid \"ext\" and \"gen\"";
                    return nullptr;
                }
                return ObjectRegistry::Find(ext->get<uint32_t>(), gen->get<uint32_t>());
            }
        }
        readProblem = "is not a reference";
        return nullptr;
    }
    std::shared_ptr<void> DecodeAssetHandle(const Json& j) override {
        if (assets && j.is_object()) {
            auto a = j.find("asset");
            if (a != j.end() && a->is_number_unsigned() && a->get<uint64_t>() < assets->size())
                return (*assets)[a->get<uint64_t>()];
        }
        return nullptr;
    }
};

// Writes a tree for cloning: references inside it as local ids, assets by identity.
class CloneContext : public FieldContext {
public:
    std::unordered_map<const Object*, int64_t> local;
    std::vector<std::shared_ptr<void>> assets;

    Json EncodeRef(const Object* target) override {
        if (!target) return nullptr;
        auto it = local.find(target);
        if (it != local.end()) return Json{{"local", it->second}};
        return Json{{"ext", target->InstanceId()}, {"gen", target->Generation()}};
    }
    Json EncodeAsset(const std::shared_ptr<void>& asset, const Asset*) override {
        if (!asset) return nullptr;
        // The JSON holds only an index, so this vector must live until the copy is built. An asset
        // used twice gets two entries.
        assets.push_back(asset);
        return Json{{"asset", assets.size() - 1}};
    }
};

// Lists parents before their children. BuildFromJson and ActivateLoaded need that order, and
// DestroyTree walks it backwards to delete children first.
void CollectTree(const SceneObject& o, std::vector<const SceneObject*>& out) {
    out.push_back(&o);
    for (Transform* c : o.GetTransform().Children()) CollectTree(c->GetSceneObject(), out);
}
}  // namespace

World::World() {
    previous_ = g_current;
    g_current = this;
    RoutineScheduler::SetCurrent(&routines_);
    routines_.SetClock(&time_.frameCount, &time_.time);
    components_.reserve(1024);
    startQueue_.reserve(256);
    startWork_.reserve(256);
}

World::~World() {
    routines_.StopAll();
    std::vector<SceneObject*> roots = RootObjects();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) DestroyTree(*it);
    objects_.clear();
    CompactAfterDestroy();
    // Systems go after the objects, because DestroyTree still calls OnObjectsLeaving on them; the
    // list of raw pointers is emptied before their owner.
    systemOrder_.clear();
    systems_.clear();
    g_current = previous_;
    RoutineScheduler::SetCurrent(previous_ ? &previous_->routines_ : nullptr);
}

World& World::Current() {
    if (!g_current) {
        // Constructing a World makes it current, so later calls return through g_current.
        static World* fallback = new World();  // tools that never made a world
        return *fallback;
    }
    return *g_current;
}

bool World::HasCurrent() { return g_current != nullptr; }

void World::AddSystem(std::type_index type, std::unique_ptr<EngineSystem> sys) {
    EngineSystem* raw = sys.get();
    systems_[type] = std::move(sys);
    // A system made inside a hook (say the first audio source enabled by a click) joins once
    // the hook's loop is over, so the loop never sees its list change.
    if (systemLoopDepth_ > 0) {
        pendingSystems_.push_back(raw);
        return;
    }
    systemOrder_.push_back(raw);
    // Stable, so systems with equal Order run in the order they were added.
    std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                     [](EngineSystem* a, EngineSystem* b) { return a->Order() < b->Order(); });
}

// Loops nest when a hook triggers another one, say by deactivating an object; only the outermost
// merges the waiting systems. A system added during OnInput is therefore in the list for the next
// loop of the same frame.
template <class F>
void World::ForEachSystem(F&& call) {
    ++systemLoopDepth_;
    for (size_t i = 0, n = systemOrder_.size(); i < n; ++i) call(systemOrder_[i]);
    if (--systemLoopDepth_ == 0 && !pendingSystems_.empty()) {
        std::vector<EngineSystem*> added;
        added.swap(pendingSystems_);
        for (EngineSystem* s : added) systemOrder_.push_back(s);
        std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                         [](EngineSystem* a, EngineSystem* b) { return a->Order() < b->Order(); });
    }
}

// ---------------------------------------------------------------- objects

void World::Register(SceneObject* o) {
    o->world_ = this;
    objects_.push_back(o);
}

SceneObject* World::CreateObject(const std::string& name, Transform* parent) {
    auto* o = new SceneObject(name);
    // Keeps SetParent from calling OnObjectActiveChanged on an unfinished object; the active flag
    // is computed directly below instead.
    o->loading_ = true;
    Register(o);
    if (parent) o->GetTransform().SetParent(parent, false);
    o->loading_ = false;
    o->activeInHierarchy_ = o->activeSelf_ && (!parent || parent->GetSceneObject().ActiveInHierarchy());
    return o;
}

std::vector<SceneObject*> World::RootObjects() const {
    std::vector<SceneObject*> out;
    for (SceneObject* o : objects_)
        if (!o->GetTransform().Parent()) out.push_back(o);
    return out;
}

// The first match in creation order wins; inactive objects and those waiting for destruction are
// passed over.
SceneObject* World::Find(const std::string& name) const {
    for (SceneObject* o : objects_)
        if (o->ActiveInHierarchy() && !o->destroyPending_ && o->name == name) return o;
    return nullptr;
}

// Passive components stay out of components_ and so get no frame, pause or quit calls, but
// ApplyComponentState still gives them OnCreate, OnEnable and OnDisable.
void World::OnComponentAttached(Component* c) {
    if (!c->IsPassive()) components_.push_back(c);
    SceneObject* o = c->owner_;
    if (!o->loading_ && o->activeInHierarchy_) ApplyComponentState(c);
}

void World::OnComponentEnabledChanged(Component* c) {
    if (!c->owner_->loading_) ApplyComponentState(c);
}

// Brings a component in line with its flags and its object's activity; a repeated call does
// nothing when the state already matches. OnCreate runs once, when the object is first active,
// even if the component is disabled. Such a component gets neither OnEnable nor a place in
// startQueue_ until it is enabled.
void World::ApplyComponentState(Component* c) {
    SceneObject* o = c->owner_;
    if (o->activeInHierarchy_ && !c->created_ && !c->destroyPending_) {
        // Set before the hook, so a nested call from inside OnCreate cannot run it again.
        c->created_ = true;
        c->OnCreate();
    }
    // Computed after OnCreate, which may have disabled or destroyed the component.
    bool live = c->enabled_ && o->activeInHierarchy_ && !c->destroyPending_ && c->created_;
    if (live == c->enabledLive_) return;
    // Recorded before the hook: if OnEnable disables the component, the nested call sees it as
    // live and runs OnDisable. The outer call may still queue it, and RunFirstFrameCalls then
    // skips it.
    c->enabledLive_ = live;
    if (live) {
        c->OnEnable();
        if (!c->started_ && !c->queuedForStart_ && !c->IsPassive()) {
            c->queuedForStart_ = true;
            startQueue_.push_back(c);
        }
    } else {
        c->OnDisable();
    }
}

void World::OnObjectActiveChanged(SceneObject* o) {
    Transform* p = o->GetTransform().Parent();
    const bool parentActive = p ? p->GetSceneObject().activeInHierarchy_ : true;
    // Systems hear of the leaving tree while its flags still say active and before OnDisable runs.
    if (o->activeInHierarchy_ && !(o->activeSelf_ && parentActive))
        ForEachSystem([o](EngineSystem* s) { s->OnObjectsLeaving(*o); });
    RefreshActive(o, parentActive);
}

void World::RefreshActive(SceneObject* o, bool parentActive) {
    bool now = o->activeSelf_ && parentActive;
    bool changed = now != o->activeInHierarchy_;
    o->activeInHierarchy_ = now;
    if (changed) {
        if (!now)
            for (const auto& c : o->components_) routines_.StopAllOf(c.get());
        // Indexed with a fresh size each round, because a hook may attach components and move the
        // vector's storage.
        for (size_t i = 0; i < o->components_.size(); ++i) ApplyComponentState(o->components_[i].get());
    }
    const auto& children = o->GetTransform().Children();
    for (size_t i = 0; i < children.size(); ++i) {
        SceneObject& child = children[i]->GetSceneObject();
        // A child whose own activeSelf_ is off stays inactive either way, so its subtree is
        // skipped.
        if (child.activeInHierarchy_ != (child.activeSelf_ && o->activeInHierarchy_))
            RefreshActive(&child, o->activeInHierarchy_);
    }
}

// ---------------------------------------------------------------- destruction

void World::Destroy(SceneObject* o) {
    // Descendants of a queued tree are marked too, so destroying one of them again does nothing.
    if (!o || o->destroyPending_) return;
    std::vector<const SceneObject*> tree;
    CollectTree(*o, tree);
    for (const SceneObject* x : tree) {
        auto* so = const_cast<SceneObject*>(x);
        so->destroyPending_ = true;
        for (const auto& c : so->components_) c->destroyPending_ = true;
    }
    // Queued as a Ref because the object may be gone before its turn, for example when
    // DestroyImmediate removes its parent between frames.
    destroyQueue_.push_back(Ref<SceneObject>(o));
}

void World::Destroy(Component* c) {
    if (!c) return;
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("A transform cannot be destroyed; destroy its scene object instead");
        return;
    }
    if (c->destroyPending_) return;
    // Marked at once, so physics and events stop seeing it for the rest of the frame.
    c->destroyPending_ = true;
    destroyComponents_.push_back(Ref<Component>(c));
}

void World::DestroyImmediate(SceneObject* o) {
    if (!o) return;
    // The frame's loops hold raw component pointers, which a deletion in the middle of a loop
    // would leave dangling.
    KNEAD_CONTRACT(frameDepth_ == 0,
                   "DestroyImmediate inside a frame's callbacks; use Destroy, which waits for the "
                   "frame's end");
    DestroyNow(o);
    CompactAfterDestroy();
}

// Works in passes: OnDisable for what is live, OnDestroy for what was created, then deletion,
// children before parents. It leaves objects_ alone, so the caller must drop the dead entries
// there and run CompactAfterDestroy for the component lists.
void World::DestroyTree(SceneObject* o) {
    // Callbacks first for the whole tree (a child's OnDestroy may still look at its parent).
    std::vector<const SceneObject*> tree;
    CollectTree(*o, tree);
    if (o->activeInHierarchy_) ForEachSystem([o](EngineSystem* s) { s->OnObjectsLeaving(*o); });
    for (const SceneObject* cso : tree) {
        auto* so = const_cast<SceneObject*>(cso);
        so->destroyPending_ = true;
        for (const auto& c : so->components_) {
            routines_.StopAllOf(c.get());
            c->destroyPending_ = true;
            if (c->enabledLive_) {
                // Cleared first, so a state change made inside OnDisable does not call it a second
                // time.
                c->enabledLive_ = false;
                c->OnDisable();
            }
        }
    }
    for (const SceneObject* cso : tree)
        for (const auto& c : cso->components_)
            if (c->created_) {
                c->OnDestroy();
                // Stopped once more, since OnDisable or OnDestroy may have started routines on a
                // component about to be deleted.
                routines_.StopAllOf(c.get());
            }
    if (Transform* p = o->GetTransform().Parent()) p->RemoveChild(&o->GetTransform());
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        auto* so = const_cast<SceneObject*>(*it);
        for (const auto& c : so->components_) dead_.push_back(c.get());
        so->GetTransform().children_.clear();
        so->GetTransform().parent_ = nullptr;
        so->world_ = nullptr;
        delete so;
    }
    componentsDirty_ = true;
}

void World::DestroyComponentNow(Component* c) {
    routines_.StopAllOf(c);
    c->destroyPending_ = true;
    if (c->enabledLive_) {
        c->enabledLive_ = false;
        c->OnDisable();
    }
    if (c->created_) c->OnDestroy();
    routines_.StopAllOf(c);
    // Noted before the removal below frees the component; its address stays in components_ until
    // CompactAfterDestroy.
    dead_.push_back(c);
    c->owner_->RemoveComponent(c);  // deletes it
    componentsDirty_ = true;
}

// Sweeps each list once for the whole batch, so destroying 200 components costs one pass per list.
// The dead pointers are only compared by address, since the components behind them are already
// deleted.
void World::CompactAfterDestroy() {
    if (!componentsDirty_) return;
    componentsDirty_ = false;
    if (dead_.empty()) return;
    std::unordered_set<Component*> dead(dead_.begin(), dead_.end());
    auto isDead = [&dead](Component* c) { return c == nullptr || dead.count(c) > 0; };
    components_.erase(std::remove_if(components_.begin(), components_.end(), isDead), components_.end());
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), isDead), startQueue_.end());
    dead_.clear();
}

void World::ProcessDestructions() {
    // Hooks may destroy more while this runs, so the queues are swapped out and looked at again.
    // An object destroyed from another one's OnDestroy is thus normally gone in the same frame.
    for (int guard = 0; guard < 16 && (!destroyQueue_.empty() || !destroyComponents_.empty()); ++guard) {
        ForEachSystem([](EngineSystem* s) { s->OnDestructionsDue(); });
        destroyComponentsWork_.clear();
        destroyComponentsWork_.swap(destroyComponents_);
        for (auto& r : destroyComponentsWork_)
            if (Component* c = r.Get())
                if (c->owner_ && c->owner_->world_) DestroyComponentNow(c);
        destroyWork_.clear();
        // Swapped only after the component hooks ran, so objects they destroyed are handled in
        // this pass.
        destroyWork_.swap(destroyQueue_);
        for (auto& r : destroyWork_)
            if (SceneObject* o = r.Get()) DestroyNow(o);
        CompactAfterDestroy();
    }
    KNEAD_CONTRACT(destroyQueue_.empty() && destroyComponents_.empty(),
                   "destruction callbacks kept destroying more for 16 passes; the rest waits for the "
                   "next frame's end");
}

void World::DestroyNow(SceneObject* o) {
    // Deleted objects must leave objects_ before anything reads it again.
    std::vector<const SceneObject*> tree;
    CollectTree(*o, tree);
    // Collected before the deletion; afterwards these pointers serve only for comparison.
    std::unordered_set<const SceneObject*> gone(tree.begin(), tree.end());
    DestroyTree(o);
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [&gone](SceneObject* x) { return gone.count(x) > 0; }),
                   objects_.end());
}

// ---------------------------------------------------------------- frame loop

void World::RunFirstFrameCalls() {
    // OnFirstFrame may enable further components, which land in startQueue_ and get their call in
    // the next pass. A chain of three, each enabling the next, finishes within this frame, before
    // the physics steps and OnFrame.
    for (int pass = 0; pass < 8 && !startQueue_.empty(); ++pass) {
        startWork_.clear();
        startWork_.swap(startQueue_);
        for (size_t i = 0; i < startWork_.size(); ++i) {
            Component* c = startWork_[i];
            if (!c || c->started_) continue;
            // Cleared before the skip below, so ApplyComponentState can queue the component again.
            c->queuedForStart_ = false;
            if (!c->enabledLive_ || c->destroyPending_) continue;  // queued again when enabled
            c->started_ = true;
            c->OnFirstFrame();
        }
        startWork_.clear();
    }
    KNEAD_CONTRACT(startQueue_.empty(),
                   "first-frame calls kept enabling new components for 8 passes; the rest start on "
                   "the next frame");
}

// The count is taken up front, so components attached by a hook wait for a later loop, and access
// by index survives growth of the vector. The started_ test holds back a component until its
// OnFirstFrame has run: one first enabled during OnFrame starts in the next frame.
#define KNEAD_FOR_LIVE_COMPONENTS(call)                                          \
    for (size_t i = 0, n = components_.size(); i < n; ++i) {                     \
        Component* c = components_[i];                                           \
        if (c && c->started_ && c->enabledLive_ && !c->destroyPending_) c->call; \
    }

void World::RunFrame(float dt) {
    TimeState& t = time_;
    if (dt < 0) dt = 0;
    t.unscaledDeltaTime = dt;
    // The cap comes before the scale and applies to game time only. With dt 0.5, a maximum of 0.1
    // and a scale of 0.5, deltaTime is 0.05 while unscaledDeltaTime stays 0.5.
    t.deltaTime = std::min(dt, t.maximumDeltaTime) * t.timeScale;
    t.frameCount++;
    t.time += t.deltaTime;
    t.unscaledTime += dt;

    FrameScope inFrame(frameDepth_);
    ForEachSystem([](EngineSystem* s) { s->OnInput(); });  // 1
    RunFirstFrameCalls();                                // 2

    // 3: fixed steps, at most maximumDeltaTime of them per frame.
    t.accumulator += t.deltaTime;
    int steps = 0;
    // A maximum of 0.1 with steps of 0.02 gives 5; the 1e-4 keeps a quotient rounded to just under
    // 5 from being cut to 4. At least one step stays possible when the step is longer than the
    // maximum.
    const int maxSteps = std::max(1, static_cast<int>(t.maximumDeltaTime / t.fixedDeltaTime + 1e-4));
    // The remainder carries over: 0.05 with steps of 0.02 runs two and keeps 0.01 for the next
    // frame. The 1e-7 admits a total that rounding left just short of a step.
    while (t.accumulator + 1e-7 >= t.fixedDeltaTime) {
        if (steps >= maxSteps) {
            // Time owed beyond the limit is dropped, so a slow frame cannot pile up steps for
            // later ones. A deltaTime of 0.2 at timeScale 2 owes ten steps of 0.02; with a limit
            // of 5, the other five never run.
            t.accumulator = 0;
            break;
        }
        t.accumulator -= t.fixedDeltaTime;
        // While set, Time::DeltaTime returns the fixed step to components, systems and resumed
        // routines alike.
        t.inPhysicsStep = true;
        KNEAD_FOR_LIVE_COMPONENTS(OnPhysicsStep());
        ForEachSystem([&t](EngineSystem* s) { s->OnPhysicsStep(t.fixedDeltaTime); });
        routines_.ResumePhysicsWaiters();
        t.inPhysicsStep = false;
        ++steps;
    }
    // The 1e-7 tolerance can leave the last subtraction slightly below zero.
    if (t.accumulator < 0) t.accumulator = 0;
    physicsStepsLastFrame_ = steps;

    KNEAD_FOR_LIVE_COMPONENTS(OnFrame());                                // 4
    ForEachSystem([&t](EngineSystem* s) { s->OnAfterFrame(t.deltaTime); });
    routines_.ResumeFrameWaiters(t.frameCount, t.time);                  // 5
    ForEachSystem([&t](EngineSystem* s) { s->OnAnimate(t.deltaTime); });     // 6
    // Comes after routines and OnAnimate, so it sees what both changed in this frame.
    KNEAD_FOR_LIVE_COMPONENTS(OnLateFrame());                            // 7

    ProcessDestructions();  // 8
    if (!pendingScene_.empty()) {
        std::string name;
        // Taken out before loading, so a LoadScene call from a hook during the load is kept for
        // the next frame.
        name.swap(pendingScene_);
        LoadSceneNow(name);
    }
    ForEachSystem([](EngineSystem* s) { s->OnFrameEnd(); });
}

void World::SetAppPaused(bool paused) {
    paused_ = paused;
    // Reaches disabled components too, as long as OnCreate has run and their object is active.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && c->created_ && c->owner_->activeInHierarchy_ && !c->destroyPending_) c->OnAppPause(paused);
    }
    ForEachSystem([paused](EngineSystem* s) { s->OnAppPause(paused); });
}

void World::Quit() {
    if (quitCalled_) return;
    // Set first, so a Quit call from inside OnQuit returns at once.
    quitCalled_ = true;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && c->created_ && c->owner_->activeInHierarchy_ && !c->destroyPending_) c->OnQuit();
    }
    ForEachSystem([](EngineSystem* s) { s->OnQuit(); });
}

// ---------------------------------------------------------------- scenes

void World::LoadScene(const std::string& name) { pendingScene_ = name.empty() ? std::string(" ") : name; }

bool World::LoadSceneNow(const std::string& rawName) {
    std::string name = rawName == " " ? std::string() : rawName;
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
        Log::Error("Cannot load scene \"" + name + "\": not a scene name");
        return false;
    }
    const std::string file = "scenes/" + name + ".scene.json";
    AssetLoadWatch watch(file);
    std::shared_ptr<const Json> doc = SceneDocument(AssetStore::FullPath(file));
    if (!doc) {
        watch.Failed();
        return false;
    }
    LoadCheckedScene(*doc, name);
    return true;
}

std::shared_ptr<const Json> World::SceneDocument(const std::string& path) {
    // The next level loads the same scene again: parsing its document is most of a load, so the
    // checked document of the last scene read is kept while its file stays the same.
    std::error_code error;
    auto stamp = std::filesystem::last_write_time(path, error);
    uintmax_t size = error ? 0 : std::filesystem::file_size(path, error);
    bool known = !error;
    if (known && sceneDoc_.doc && sceneDoc_.path == path && sceneDoc_.stamp == stamp && sceneDoc_.size == size)
        return sceneDoc_.doc;
    auto doc = std::make_shared<Json>();
    if (!ReadJsonFile(path, *doc)) return nullptr;
    std::string problem;
    if (!CheckSceneDocument(*doc, path, problem)) {  // checked before the current scene goes
        Log::Error(problem);
        return nullptr;
    }
    sceneDoc_ = {};
    // Without a readable stamp and size a later change could not be noticed, so the document is
    // then returned but not kept.
    if (known) sceneDoc_ = {path, stamp, size, doc};
    return doc;
}

void World::UnloadForSceneLoad() {
    ForEachSystem([](EngineSystem* s) { s->OnSceneUnload(); });
    std::vector<SceneObject*> roots = RootObjects();
    std::unordered_set<const SceneObject*> gone;
    for (SceneObject* r : roots) {
        // Only the root's flag counts: a surviving root keeps its whole tree, and the flag on a
        // deeper object has no effect here.
        if (r->survives_) continue;
        std::vector<const SceneObject*> tree;
        CollectTree(*r, tree);
        gone.insert(tree.begin(), tree.end());
        DestroyTree(r);
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [&gone](SceneObject* x) { return gone.count(x) > 0; }),
                   objects_.end());
    CompactAfterDestroy();
    destroyQueue_.clear();
}

bool World::LoadSceneFromJson(const Json& doc, const std::string& name) {
    std::string problem;
    if (!CheckSceneDocument(doc, "scene " + name, problem)) {
        Log::Error(problem);
        return false;
    }
    LoadCheckedScene(doc, name);
    return true;
}

// Requires a checked doc, since the last argument makes BuildFromJson skip its own check. The old
// scene goes before the new objects exist, and the name is set before their hooks run.
void World::LoadCheckedScene(const Json& doc, const std::string& name) {
    UnloadForSceneLoad();
    activeScene_ = name;
    ++sceneLoads_;
    std::vector<SceneObject*> objs = BuildFromJson(doc, "scene " + name, nullptr, nullptr, true);
    ActivateLoaded(objs);
}

// Adds to the running scene without unloading; a document that fails the check gives an empty
// list.
std::vector<SceneObject*> World::AddObjectsFromJson(const Json& doc, const std::string& source) {
    std::vector<SceneObject*> objs = BuildFromJson(doc, source, nullptr, nullptr);
    ActivateLoaded(objs);
    return objs;
}

// The first pass creates objects and components and fills ids; the second reads fields, so a
// reference may name something listed later. Parents are looked up in the first pass, so a parent
// must come before its children. doc must stay unchanged until the return, because toRead points
// into it. loading_ holds back OnCreate and OnEnable, and callers follow up with ActivateLoaded.
std::vector<SceneObject*> World::BuildFromJson(const Json& doc, const std::string& source, Transform* parent,
                                               FieldContext* cloneCtx, bool checked) {
    std::vector<SceneObject*> created;
    std::string problem;
    if (!checked && !CheckSceneDocument(doc, source, problem)) {  // every type read below is checked here
        Log::Error(problem);
        return created;
    }
    std::unordered_map<int64_t, Object*> ids;
    std::vector<std::pair<Component*, const Json*>> toRead;
    for (const Json& e : doc["objects"]) {
        if (!e.is_object()) {
            Log::Error(source + ": an entry of \"objects\" is not an object");
            continue;
        }
        auto* o = new SceneObject(e.value("name", std::string("SceneObject")));
        o->loading_ = true;
        o->activeInHierarchy_ = false;
        Register(o);
        created.push_back(o);
        o->layer = std::clamp(e.value("layer", 0), 0, 31);
        o->tag = e.value("tag", std::string());
        o->activeSelf_ = e.value("active", true);
        int64_t id = e.value("id", int64_t(0));
        if (id != 0) ids[id] = o;
        if (e.contains("transform") && e["transform"].is_number_integer())
            ids[e["transform"].get<int64_t>()] = &o->GetTransform();
        int64_t parentId = e.value("parent", int64_t(0));
        Transform* p = nullptr;
        if (parentId != 0) {
            auto it = ids.find(parentId);
            if (it != ids.end())
                if (auto* ps = dynamic_cast<SceneObject*>(it->second)) p = &ps->GetTransform();
            if (!p) Log::Error(source + ": object \"" + o->name + "\" names an unknown parent " + std::to_string(parentId));
        } else if (parent && created.size() == 1) {
            // Only the first object goes under the given parent; later ones without a parent id
            // become roots.
            p = parent;
        }
        if (p) o->GetTransform().SetParent(p, false);
        Transform& t = o->GetTransform();
        Vec3 v;
        // Written straight to the fields, with one MarkDirty at the end instead of one per setter.
        // The values are relative to the parent set above.
        if (e.contains("position") && ReadFloats(e["position"], &v.x, 3)) t.localPosition_ = v;
        // When both are present, quat wins and the Euler angles in rotation are ignored.
        if (e.contains("quat")) {
            Quat q;
            if (ReadFloats(e["quat"], &q.x, 4)) t.localRotation_ = q.Normalized();
        } else if (e.contains("rotation") && ReadFloats(e["rotation"], &v.x, 3)) {
            t.localRotation_ = Euler(v);
        }
        if (e.contains("scale") && ReadFloats(e["scale"], &v.x, 3)) t.localScale_ = v;
        t.MarkDirty();
        if (e.contains("components")) {
            for (const Json& cj : e["components"]) {
                std::string type = cj.value("type", std::string());
                Component* c = TypeRegistry::Create(type);
                if (!c) {
                    Log::Error(source + ": object \"" + o->name + "\" has an unknown component type \"" + type + "\"");
                    continue;
                }
                // Set on the field before Attach, so a disabled component never counts as enabled.
                c->enabled_ = cj.value("enabled", true);
                o->Attach(c);
                int64_t cid = cj.value("id", int64_t(0));
                if (cid != 0) ids[cid] = c;
                if (cj.contains("fields")) toRead.emplace_back(c, &cj["fields"]);
            }
        }
    }
    LoadContext ctx;
    ctx.source = source;
    ctx.ids = &ids;
    std::vector<std::shared_ptr<void>> noAssets;
    auto* clone = dynamic_cast<CloneContext*>(cloneCtx);
    // Only a clone has live asset handles to pass on; with the empty table DecodeAssetHandle
    // returns null.
    ctx.assets = clone ? &clone->assets : &noAssets;
    for (auto& [c, fields] : toRead) {
        if (!fields->is_object()) {
            Log::Error(source + ": \"fields\" of a " + c->TypeName() + " is not an object");
            continue;
        }
        ctx.source = source + ": " + c->TypeName() + " on \"" + c->owner_->name + "\"";
        Fields f = Fields::Reader(*fields, ctx);
        c->Reflect(f);
    }
    // Cleared only now; earlier, a change of parent or enabled state could run hooks on objects
    // with half-read fields.
    for (SceneObject* o : created) o->loading_ = false;
    return created;
}

// Flags are set for the whole list before the first hook, so a hook that looks at another new
// object finds its activity decided. Parents come first in the list, so their flags are final when
// children read them.
void World::ActivateLoaded(const std::vector<SceneObject*>& objs) {
    for (SceneObject* o : objs) {
        Transform* p = o->GetTransform().Parent();
        o->activeInHierarchy_ = o->activeSelf_ && (!p || p->GetSceneObject().activeInHierarchy_);
    }
    for (SceneObject* o : objs) {
        // Tested again, because an earlier hook may have deactivated the object.
        if (!o->world_ || !o->activeInHierarchy_) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) ApplyComponentState(o->components_[i].get());
    }
}

// Writes the form BuildFromJson reads, parents first and the root's parent as 0. A CloneContext
// gets ids counted from 1; other contexts use instance ids.
Json World::DumpTree(const SceneObject& root, FieldContext& ctx) const {
    std::vector<const SceneObject*> tree;
    CollectTree(root, tree);
    auto* clone = dynamic_cast<CloneContext*>(&ctx);
    if (clone) {
        // Ids are given out before fields are written, so EncodeRef knows a later object as local.
        // A root with one further component takes 1, its transform 2, the component 3, and the
        // next object 4.
        int64_t next = 1;
        for (const SceneObject* o : tree) {
            clone->local[o] = next++;
            clone->local[&o->GetTransform()] = next++;
            for (size_t i = 1; i < o->components_.size(); ++i) clone->local[o->components_[i].get()] = next++;
        }
    }
    auto idOf = [&](const Object* x) -> int64_t {
        if (clone) return clone->local[x];
        return x->InstanceId();
    };
    Json objects = Json::array();
    for (const SceneObject* o : tree) {
        Json e = Json::object();
        e["id"] = idOf(o);
        e["name"] = o->name;
        const Transform& t = o->GetTransform();
        e["parent"] = (o == &root || !t.Parent()) ? 0 : idOf(&t.Parent()->GetSceneObject());
        e["active"] = o->activeSelf_;
        e["layer"] = o->layer;
        if (!o->tag.empty()) e["tag"] = o->tag;
        e["transform"] = idOf(&t);
        e["position"] = Json::array({t.localPosition_.x, t.localPosition_.y, t.localPosition_.z});
        e["quat"] = Json::array({t.localRotation_.x, t.localRotation_.y, t.localRotation_.z, t.localRotation_.w});
        e["scale"] = Json::array({t.localScale_.x, t.localScale_.y, t.localScale_.z});
        Json comps = Json::array();
        // Starts at 1 because slot 0 is the transform, already written as position, quat and
        // scale.
        for (size_t i = 1; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (!TypeRegistry::Has(c->TypeName())) {
                Log::Warning(std::string("Component type ") + c->TypeName() + " is not registered; left out of the copy");
                continue;
            }
            Json cj = Json::object();
            cj["type"] = c->TypeName();
            cj["id"] = idOf(c);
            cj["enabled"] = c->enabled_;
            Json fields = Json::object();
            Fields f = Fields::Writer(fields, ctx);
            c->Reflect(f);
            cj["fields"] = std::move(fields);
            comps.push_back(std::move(cj));
        }
        e["components"] = std::move(comps);
        objects.push_back(std::move(e));
    }
    return Json{{"objects", std::move(objects)}};
}

Json World::DumpScene() const {
    Json all = Json::array();
    // A plain context makes DumpTree use instance ids; clone numbering would restart at 1 for each
    // root and collide in the joined list.
    FieldContext ctx;
    for (SceneObject* r : RootObjects()) {
        Json part = DumpTree(*r, ctx);
        for (auto& e : part["objects"]) all.push_back(e);
    }
    return Json{{"name", activeScene_}, {"objects", std::move(all)}};
}

// Copies by writing the original to JSON and building from that, with the same ctx on both sides
// so that asset handles carry over.
SceneObject* World::InstantiateInternal(const SceneObject& original, Transform* parent, const Vec3* pos,
                                        const Quat* rot) {
    CloneContext ctx;
    ctx.source = "copy of \"" + original.name + "\"";
    Json doc = DumpTree(original, ctx);
    std::vector<SceneObject*> objs = BuildFromJson(doc, ctx.source, parent, &ctx);
    if (objs.empty()) return nullptr;
    SceneObject* root = objs.front();
    root->name = original.name + "(Clone)";
    if (pos || rot) {
        Transform& t = root->GetTransform();
        // World values, applied after parenting and before ActivateLoaded, so OnCreate already
        // sees the final pose.
        t.SetPositionAndRotation(pos ? *pos : t.Position(), rot ? *rot : t.Rotation());
    }
    ActivateLoaded(objs);
    return root;
}

SceneObject* World::Instantiate(const SceneObject& original, Transform* parent) {
    return InstantiateInternal(original, parent, nullptr, nullptr);
}

SceneObject* World::Instantiate(const SceneObject& original, Vec3 position, const Quat& rotation, Transform* parent) {
    return InstantiateInternal(original, parent, &position, &rotation);
}

SceneObject* World::Instantiate(const Template& tmpl, Transform* parent) {
    // The first object receives the parent and is returned, and it keeps its name without the
    // suffix a clone gets.
    std::vector<SceneObject*> objs = BuildFromJson(tmpl.document, "template " + tmpl.assetPath, parent, nullptr);
    if (objs.empty()) return nullptr;
    ActivateLoaded(objs);
    return objs.front();
}

// Reads the first entry, the object Instantiate returns; a missing or malformed entry gives an
// empty string.
std::string Template::Name() const {
    auto objects = document.find("objects");
    if (objects != document.end() && objects->is_array() && !objects->empty() && (*objects)[0].is_object()) {
        auto name = (*objects)[0].find("name");
        if (name != (*objects)[0].end() && name->is_string()) return name->get<std::string>();
    }
    return {};
}

std::shared_ptr<Template> AssetTraits<Template>::Load(const std::string& fullPath, const std::string& path) {
    auto t = std::make_shared<Template>();
    if (!ReadJsonFile(fullPath, t->document)) return nullptr;
    std::string problem;
    // Checked here so that a broken template is refused when the asset loads and not at its first
    // Instantiate.
    if (!CheckSceneDocument(t->document, fullPath, problem)) {
        Log::Error(problem);
        return nullptr;
    }
    return t;
}

}  // namespace knead
