// A scene object: name, layer, active flag, transform and components.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace knead {

// Defines the unit a scene is made of: an object that owns its components and finds them by type,
// on itself, below or above. Searches test each component with dynamic_cast and move between
// objects through the transforms, whose links form the tree. The world is a friend and shares the
// private state, while new components come in through Attach. The templates at the end also give
// Component the same searches, forwarded to its owner.
class World;

class SceneObject : public Object {
public:
    explicit SceneObject(std::string name = "SceneObject");
    ~SceneObject() override;

    std::string name;
    int layer = 0;  // 0..31
    std::string tag;

    Transform& GetTransform() { return *transform_; }
    const Transform& GetTransform() const { return *transform_; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Adds a component; its creation and enable calls run at once when the object is active.
    template <class T>
    T* AddComponent() {
        T* c = new T();
        // Set before Attach, which may hand the component to the world at once.
        c->hearsTriggerContacts_ = Component::DeclaresTriggerContact<T>();
        Attach(c);
        return c;
    }
    Component* AddComponent(const std::string& typeName);

    // Returns the first match in the order of adding. A base class matches too, so asking for
    // Component itself gives the transform.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // Appends to out without clearing it, which lets the search through children gather everything
    // in one vector.
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const;

    // Adding or removing a component changes this vector, so a loop over it must not do either;
    // GetComponents gives a separate list of pointers.
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Keeps this object (moved to the root) when a scene is loaded.
    void DontDestroyOnLoad();
    bool SurvivesSceneLoad() const { return survives_; }
    bool IsDestroyPending() const { return destroyPending_; }

    // Needs an object that already belongs to a world, as the pointer is not tested.
    World& GetWorld() const { return *world_; }

private:
    friend class World;
    friend class Component;
    friend class Transform;
    void Attach(Component* c);
    void RemoveComponent(Component* c);

    World* world_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;  // [0] is the transform
    // Not owning: points at components_[0], which the constructor creates, so GetTransform needs
    // no null test.
    Transform* transform_ = nullptr;
    // This is the object's own switch, set by SetActive. The flag below is the one the searches
    // test, and it starts false even though this one starts true.
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool survives_ = false;
    bool destroyPending_ = false;
    bool loading_ = false;  // being built by a scene load or clone: no callbacks yet
};

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    // Depth first, the object itself before its children. An inactive object is passed over, but
    // its children are still visited and judged by their own flags.
    if (includeInactive || activeInHierarchy_)
        if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->Children())
        if (T* t = child->GetSceneObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    // Here an inactive object ends the search of its whole branch, children included.
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents(out);
    for (Transform* child : transform_->Children())
        child->GetSceneObject().GetComponentsInChildren(out, includeInactive);
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    // Starts at this object and climbs to the root, so its own component wins over a parent's.
    // Active flags are not considered.
    for (const Transform* t = transform_; t; t = t->Parent())
        if (T* c = t->GetSceneObject().GetComponent<T>()) return c;
    return nullptr;
}

// Defined here because the body needs the complete SceneObject. The owner is set only when the
// component is attached, so a component's constructor cannot use these searches.
template <class T>
T* Component::GetComponent() const { return owner_->GetComponent<T>(); }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const { return owner_->GetComponentInParent<T>(); }

}  // namespace knead
