// The base of every component: enabled flag, owner, life-cycle callbacks and timed routines.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "engine/scene/Fields.h"
#include "engine/scene/Object.h"
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineHost.h"

namespace knead {

class SceneObject;
class Transform;
class Collider;
class World;

class Component : public Object, public RoutineHost {
public:
    Component() = default;
    ~Component() override;

    SceneObject& GetSceneObject() const { return *owner_; }
    Transform& GetTransform() const;
    const std::string& Name() const;

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its scene object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    const char* TypeName() const;
    // Destroyed at the end of this frame (itself or its scene object).
    bool IsDestroyPending() const { return destroyPending_; }

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // Lists the component's fields and animation-event handlers, once.
    virtual void Reflect(Fields& fields) { (void)fields; }

    // Life cycle (each optional).
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnFirstFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnTriggerContact(Collider& other) { (void)other; }
    virtual void OnAppPause(bool paused) { (void)paused; }
    virtual void OnQuit() {}
    virtual void OnDestroy() {}

    // Timed routines hosted on this component. Starting runs the routine to its first wait.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    // Fires an animation event on this component; true when it declares the handler.
    bool DispatchEvent(const char* handler, const EventArgs& args);

    // True for engine parts that take no per-frame callbacks (transforms, renderers' data).
    virtual bool IsPassive() const { return false; }

    // False when the component's type keeps the empty OnTriggerContact above, so it can hear no
    // trigger contact: the physics world tests only pairs with an object that has a component
    // able to hear. Taken from the type when the component is made (AddComponent, scene files,
    // clones); true for a component made any other way.
    bool HearsTriggerContacts() const { return hearsTriggerContacts_; }
    // The layers (bit n for layer n) of the colliders whose trigger contacts this component acts
    // on; all by default. The physics world does not test a pair that no component of either
    // object hears by the other's layer. When one side hears, both objects are told as usual, so
    // a component may still be told of a layer it left out and must ignore it.
    virtual uint32_t TriggerContactLayers() const { return 0xFFFFFFFFu; }
    // Whether T, or a base of it below Component, declares its own OnTriggerContact.
    template <class T>
    static constexpr bool DeclaresTriggerContact() {
        return !std::is_same_v<decltype(&T::OnTriggerContact), void (Component::*)(Collider&)>;
    }

private:
    friend class SceneObject;
    friend class World;
    template <class T>
    friend struct ComponentRegistrar;
    SceneObject* owner_ = nullptr;
    bool hearsTriggerContacts_ = true;
    bool enabled_ = true;
    bool created_ = false;     // creation callback done
    bool enabledLive_ = false; // last reported enabled-and-active state
    bool started_ = false;     // first-frame callback done
    bool destroyPending_ = false;
    bool queuedForStart_ = false;
};

}  // namespace knead
