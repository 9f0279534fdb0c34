// The world: every scene object, the frame loop, scene loading, instantiation, destruction,
// the routine scheduler and the engine systems.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/scene/EngineSystem.h"
#include "engine/base/Json.h"
#include "engine/scene/SceneObject.h"
#include "engine/routine/RoutineScheduler.h"

namespace knead {

class Template;

struct TimeState {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    double time = 0;
    double unscaledTime = 0;
    double accumulator = 0;
    int64_t frameCount = 0;
    bool inPhysicsStep = false;
};

class World {
public:
    // A new world becomes the current one; the previous current world is restored when it dies.
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static bool HasCurrent();

    // ---- objects ----
    SceneObject* CreateObject(const std::string& name = "SceneObject", Transform* parent = nullptr);
    // Deferred to the end of the frame; children go too.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    // Immediate destruction, for tools and tests (never from inside a callback of the object).
    void DestroyImmediate(SceneObject* object);

    // Deep copy with references inside the tree remapped to the copy. Creation and enable calls
    // of an active copy run before it returns.
    SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
    SceneObject* Instantiate(const SceneObject& original, Vec3 position, const Quat& rotation,
                             Transform* parent = nullptr);
    SceneObject* Instantiate(const Template& tmpl, Transform* parent = nullptr);

    // Active objects by name (roots first, then depth-first), or null.
    SceneObject* Find(const std::string& name) const;
    // Every live object in creation order.
    const std::vector<SceneObject*>& Objects() const { return objects_; }
    std::vector<SceneObject*> RootObjects() const;
    template <class T>
    T* FindComponent(bool includeInactive = false) const {
        for (SceneObject* o : objects_)
            if (includeInactive || o->ActiveInHierarchy())
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (SceneObject* o : objects_)
            if (includeInactive || o->ActiveInHierarchy()) o->GetComponents(out);
        return out;
    }

    // ---- scenes ----
    // Asks for a scene load at the end of this frame (content/scenes/NAME.scene.json).
    void LoadScene(const std::string& name);
    // Loads at once (start-up and tests); false and one clear error when the file is bad.
    bool LoadSceneNow(const std::string& name);
    // Loads a scene document already in memory (tests build scenes in code).
    bool LoadSceneFromJson(const Json& doc, const std::string& name);
    // Adds the objects of a document to the current scene without unloading anything.
    std::vector<SceneObject*> AddObjectsFromJson(const Json& doc, const std::string& source);
    const std::string& ActiveSceneName() const { return activeScene_; }
    // Scene loads so far: changes with every load, also of the scene already shown.
    uint64_t SceneLoads() const { return sceneLoads_; }
    bool IsSceneLoadPending() const { return !pendingScene_.empty(); }
    Json DumpScene() const;

    // ---- frame loop ----
    // One frame of the loop with this frame time in seconds (unscaled).
    void RunFrame(float dt);
    void SetAppPaused(bool paused);
    bool AppPaused() const { return paused_; }
    // Quit callbacks on every component, then the systems.
    void Quit();
    bool QuitCalled() const { return quitCalled_; }

    TimeState& Time() { return time_; }
    const TimeState& Time() const { return time_; }
    RoutineScheduler& Routines() { return routines_; }

    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    // ---- systems ----
    template <class T>
    T& System() {
        auto it = systems_.find(std::type_index(typeid(T)));
        if (it != systems_.end()) return static_cast<T&>(*it->second);
        auto sys = std::make_unique<T>();
        T& ref = *sys;
        AddSystem(std::type_index(typeid(T)), std::move(sys));
        return ref;
    }
    template <class T>
    T* FindSystem() const {
        auto it = systems_.find(std::type_index(typeid(T)));
        return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // ---- used by objects and components ----
    void OnObjectActiveChanged(SceneObject* object);
    void OnComponentEnabledChanged(Component* c);
    void OnComponentAttached(Component* c);
    void Register(SceneObject* o);

    // Counts of the last frame, for tests and benchmarks.
    int PhysicsStepsLastFrame() const { return physicsStepsLastFrame_; }

private:
    void AddSystem(std::type_index type, std::unique_ptr<EngineSystem> sys);
    template <class F>
    void ForEachSystem(F&& call);
    void RefreshActive(SceneObject* o, bool parentActive);
    void ApplyComponentState(Component* c);
    void RunFirstFrameCalls();
    void ProcessDestructions();
    void DestroyNow(SceneObject* o);
    void DestroyTree(SceneObject* o);
    void CompactAfterDestroy();
    Json DumpTree(const SceneObject& root, FieldContext& ctx) const;
    SceneObject* InstantiateInternal(const SceneObject& original, Transform* parent, const Vec3* pos,
                                     const Quat* rot);
    void DestroyComponentNow(Component* c);
    void UnloadForSceneLoad();
    void ActivateLoaded(const std::vector<SceneObject*>& objs);
    // `checked`: the caller has already passed `doc` through CheckSceneDocument.
    std::vector<SceneObject*> BuildFromJson(const Json& doc, const std::string& source, Transform* parent,
                                            FieldContext* cloneCtx, bool checked = false);
    void LoadCheckedScene(const Json& doc, const std::string& name);
    // The parsed and checked document of the scene file at `path` (kept from the last read while
    // the file's time and size stay the same), or null after logging why it cannot be loaded.
    std::shared_ptr<const Json> SceneDocument(const std::string& path);

    std::vector<SceneObject*> objects_;
    std::vector<Component*> components_;  // behaviour components in creation order
    std::vector<Component*> startQueue_, startWork_;
    std::vector<Ref<SceneObject>> destroyQueue_, destroyWork_;
    std::vector<Ref<Component>> destroyComponents_, destroyComponentsWork_;
    std::unordered_map<std::type_index, std::unique_ptr<EngineSystem>> systems_;
    std::vector<EngineSystem*> systemOrder_;
    std::vector<EngineSystem*> pendingSystems_;
    int systemLoopDepth_ = 0;
    RoutineScheduler routines_;
    TimeState time_;
    std::string activeScene_;
    uint64_t sceneLoads_ = 0;
    std::string pendingScene_;
    struct CachedSceneDocument {
        std::string path;
        std::filesystem::file_time_type stamp{};
        uintmax_t size = 0;
        std::shared_ptr<const Json> doc;
    } sceneDoc_;
    int targetFrameRate_ = 60;
    int physicsStepsLastFrame_ = 0;
    bool paused_ = false;
    bool quitCalled_ = false;
    bool componentsDirty_ = false;
    // Above zero while a frame runs its callbacks (for the contract checks).
    int frameDepth_ = 0;
    struct FrameScope {
        explicit FrameScope(int& depth) : depth_(depth) { ++depth_; }
        ~FrameScope() { --depth_; }
        FrameScope(const FrameScope&) = delete;
        FrameScope& operator=(const FrameScope&) = delete;
        int& depth_;
    };
    std::vector<Component*> dead_;
    World* previous_ = nullptr;
};

// A scene object tree stored as a file (content/templates/NAME.json).
class Template : public Asset {
public:
    Json document;
    std::string Name() const;
};

template <>
struct AssetTraits<Template> {
    static std::shared_ptr<Template> Load(const std::string& fullPath, const std::string& path);
};

// Records loaded from content/data/NAME.json through their Reflect list.
class DataAsset : public Asset {
public:
    virtual void Reflect(Fields& fields) { (void)fields; }
};

template <class T>
struct AssetTraits<T, std::enable_if_t<std::is_base_of_v<DataAsset, T>>> {
    static std::shared_ptr<T> Load(const std::string& fullPath, const std::string& path) {
        Json j;
        if (!ReadJsonFile(fullPath, j)) return nullptr;
        auto asset = std::make_shared<T>();
        FieldContext ctx;
        ctx.source = path;
        Fields f = Fields::Reader(j, ctx);
        asset->Reflect(f);
        return asset;
    }
};

// Convenience for components: the current world's operations.
inline void Destroy(SceneObject* o) { World::Current().Destroy(o); }
inline void Destroy(Component* c) { World::Current().Destroy(c); }
inline SceneObject* Instantiate(const SceneObject& o, Transform* parent = nullptr) {
    return World::Current().Instantiate(o, parent);
}

}  // namespace knead
