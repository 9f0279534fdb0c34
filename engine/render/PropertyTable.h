// A small ordered table of named values, the storage of material and property-block properties.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace knead {

// Properties are few (a handful per material), so a vector searched linearly beats a map and
// keeps the order they were first set in, which the backend and dumps rely on.
template <class V>
class PropertyTable {
  public:
    using Entry = std::pair<std::string, V>;

    void Set(const std::string& name, V value) {
        for (Entry& e : entries_)
            if (e.first == name) {
                e.second = std::move(value);
                return;
            }
        entries_.emplace_back(name, std::move(value));
    }
    const V* Find(const std::string& name) const {
        for (const Entry& e : entries_)
            if (e.first == name) return &e.second;
        return nullptr;
    }
    bool Has(const std::string& name) const { return Find(name) != nullptr; }
    bool Remove(const std::string& name) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == name) {
                entries_.erase(it);
                return true;
            }
        return false;
    }
    void Clear() { entries_.clear(); }
    bool Empty() const { return entries_.empty(); }
    const std::vector<Entry>& Entries() const { return entries_; }

  private:
    std::vector<Entry> entries_;
};

}  // namespace knead
