// A UI event (a button's click, a slider's change): listeners added and removed at run time,
// plus designer-set calls from the scene that name a handler on a component.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Fields.h"

namespace knead {

// A call stored in the scene: the handler name is dispatched like an animation event to the
// target component (or, when the target is an object, to its components in order until one
// declares the handler).
struct PersistentCall {
    Ref<Component> target;
    std::string handler;
    void Reflect(Fields& f) { f("target", target)("handler", handler); }
};

class UiEvent {
  public:
    using Listener = std::function<void()>;
    // Never 0; unique for the life of the process, so a stale id removes nothing.
    using ListenerId = uint64_t;

    ListenerId AddListener(Listener listener);
    // False when no listener has that id.
    bool RemoveListener(ListenerId id);
    // Removes the run-time listeners; the designer-set calls stay.
    void RemoveAllListeners();
    int ListenerCount() const { return static_cast<int>(listeners_.size()); }

    // Designer-set calls first, then the run-time listeners in the order they were added.
    // Listeners added during the call wait for the next one; listeners removed during it are
    // skipped if they have not run yet.
    void Invoke();

    std::vector<PersistentCall> persistentCalls;
    void Reflect(Fields& f) { f("calls", persistentCalls); }

  private:
    struct Entry {
        ListenerId id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
};

}  // namespace knead
