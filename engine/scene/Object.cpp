// The object slot table. Ids are slot indexes + 1; a slot's generation changes when it is freed.
#include "engine/scene/Object.h"

#include <vector>

namespace knead {

namespace {
// Lets weak handles notice dead objects without touching them: the constructor takes a slot and
// copies its generation, the destructor empties the slot and raises the generation, and Find
// compares the two. The first object gets id 1, generation 1; once it is gone, a new object may
// reuse id 1 with generation 2, so the old pair finds nothing.
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
struct Table {
    std::vector<Slot> slots;
    std::vector<uint32_t> freeList;
    uint32_t live = 0;
};
Table& GetTable() {
    static Table t;
    return t;
}
}  // namespace

Object::Object() {
    Table& t = GetTable();
    uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    // Taken after the push_back, which may move the slots.
    Slot& s = t.slots[index];
    s.object = this;
    id_ = index + 1;
    generation_ = s.generation;
    ++t.live;
}

Object::~Object() {
    Table& t = GetTable();
    uint32_t index = id_ - 1;
    if (index < t.slots.size() && t.slots[index].object == this) {
        t.slots[index].object = nullptr;
        ++t.slots[index].generation;
        t.freeList.push_back(index);
        --t.live;
    }
}

Object* ObjectRegistry::Find(uint32_t id, uint32_t generation) {
    Table& t = GetTable();
    // Id 0 wraps to the largest uint32_t and fails the bounds test, so it finds nothing.
    uint32_t index = id - 1;
    if (index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[index];
    return s.generation == generation ? s.object : nullptr;
}

uint32_t ObjectRegistry::LiveCount() { return GetTable().live; }

}  // namespace knead
