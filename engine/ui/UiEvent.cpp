// UI event listeners and designer-set calls.
#include "engine/ui/UiEvent.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"

namespace knead {

namespace {
UiEvent::ListenerId g_nextListenerId = 1;

void CallPersistent(const PersistentCall& call) {
    Component* target = call.target.Get();
    if (!target || call.handler.empty()) return;
    EventArgs args;
    if (target->DispatchEvent(call.handler.c_str(), args)) return;
    // A reference to an object reads as its transform: try every component on it.
    for (const auto& c : target->GetSceneObject().Components())
        if (c.get() != target && c->DispatchEvent(call.handler.c_str(), args)) return;
}
}  // namespace

UiEvent::ListenerId UiEvent::AddListener(Listener listener) {
    ListenerId id = g_nextListenerId++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

bool UiEvent::RemoveListener(ListenerId id) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [id](const Entry& e) { return e.id == id; });
    if (it == listeners_.end()) return false;
    listeners_.erase(it);
    return true;
}

void UiEvent::RemoveAllListeners() {
    listeners_.clear();
}

void UiEvent::Invoke() {
    for (size_t i = 0; i < persistentCalls.size(); ++i) CallPersistent(persistentCalls[i]);
    if (listeners_.empty()) return;
    // A listener may add or remove listeners (a window re-binding its buttons), so run from a
    // snapshot of ids and call a copy of each function: the list may reallocate mid-call.
    std::vector<ListenerId> ids;
    ids.reserve(listeners_.size());
    for (const Entry& e : listeners_) ids.push_back(e.id);
    for (ListenerId id : ids) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [id](const Entry& e) { return e.id == id; });
        if (it == listeners_.end() || !it->fn) continue;
        Listener fn = it->fn;
        fn();
    }
}

}  // namespace knead
