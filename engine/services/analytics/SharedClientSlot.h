// The process-wide slot behind each analytics client's Instance()/SetInstance(): made on first
// use as the shipped default, replaceable by tests.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace knead {

template <class Client, class Default>
class SharedClientSlot {
public:
    static std::shared_ptr<Client> Get() {
        std::lock_guard<std::mutex> lock(Mutex());
        auto& slot = Slot();
        if (!slot) slot = std::make_shared<Default>();
        return slot;
    }
    // Null restores a fresh default on the next Get(). Returns the previous client.
    static std::shared_ptr<Client> Set(std::shared_ptr<Client> client) {
        std::lock_guard<std::mutex> lock(Mutex());
        auto& slot = Slot();
        auto previous = std::move(slot);
        slot = std::move(client);
        return previous;
    }

private:
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::shared_ptr<Client>& Slot() {
        static std::shared_ptr<Client> slot;
        return slot;
    }
};

}  // namespace knead
