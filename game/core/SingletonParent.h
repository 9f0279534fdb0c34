// Base of the scene singletons: one live instance per class, guarded against a second one.
#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/base/Log.h"

namespace knead {

class SingletonParent : public Component {
protected:
    // Returns the instance to keep: this object when `instance` is empty, otherwise the
    // existing one, after logging the duplicate. The new object is not destroyed.
    SingletonParent* Guard(SingletonParent* instance);

    // Runs the guard for a derived class's class-wide instance; true when this object won.
    template <class T>
    bool ClaimInstance(Ref<T>& instance) {
        SingletonParent* kept = Guard(instance.Get());
        instance = static_cast<T*>(kept);
        return kept == this;
    }
};

}  // namespace knead
