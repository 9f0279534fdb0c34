// Scene object basics; activation and destruction are the world's job.
#include "engine/scene/SceneObject.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/scene/World.h"

namespace knead {

// Builds an object around its transform and owns its components from then on. Changes are stored
// here first and then passed to the world, if there is one, which runs the resulting callbacks.
// The transform is put in place by the constructor, so it does not pass through Attach and is the
// first component from the start.
SceneObject::SceneObject(std::string n) : name(std::move(n)) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->owner_ = this;
    t->hearsTriggerContacts_ = false;
    components_.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    // Components go before the object so their Refs empty first.
    while (components_.size() > 1) components_.pop_back();
    // The transform goes last, so it still exists while the other components are destroyed.
    components_.clear();
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // During loading, or before the object has a world, only the flag changes.
    if (world_ && !loading_) world_->OnObjectActiveChanged(this);
}

// Takes ownership of c. The owner is set and the component stored before the world hears of it, so
// callbacks can already find both.
void SceneObject::Attach(Component* c) {
    c->owner_ = this;
    components_.emplace_back(c);
    if (world_) world_->OnComponentAttached(c);
}

Component* SceneObject::AddComponent(const std::string& typeName) {
    Component* c = TypeRegistry::Create(typeName);
    if (!c) {
        Log::Error("Unknown component type \"" + typeName + "\"");
        return nullptr;
    }
    Attach(c);
    return c;
}

// Erasing the entry destroys the component, so c dangles afterwards; a pointer not in the list is
// ignored.
void SceneObject::RemoveComponent(Component* c) {
    auto it = std::find_if(components_.begin(), components_.end(), [c](const auto& p) { return p.get() == c; });
    if (it != components_.end()) components_.erase(it);
}

void SceneObject::DontDestroyOnLoad() {
    if (transform_->Parent()) transform_->SetParent(nullptr, true);
    survives_ = true;
}

}  // namespace knead
