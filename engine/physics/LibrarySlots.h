// Storage for the physics library's bodies and primitive shapes, handed out from blocks of
// adjacent slots instead of one heap block each (internal to engine/physics). The library walks
// its bodies several times a step in the order they came into the world; bodies made one after
// another (a dough's bones) then lie one after another in memory, where the processor's prefetch
// finds them, rather than scattered among the scene's other objects.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace knead {
namespace physics_detail {

class SlotPool {
  public:
    // Slots of at least `slotSize` bytes, each aligned to `alignment` (a power of two), made
    // `slotsPerBlock` at a time. Blocks are kept for later objects once made.
    SlotPool(size_t slotSize, size_t alignment, size_t slotsPerBlock);
    ~SlotPool();
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    void* Take();
    void Give(void* slot);
    size_t SlotSize() const { return slotSize_; }
    // Slots handed out and not given back.
    size_t InUse() const;

  private:
    mutable std::mutex mutex_;
    size_t slotSize_;
    size_t alignment_;
    size_t perBlock_;
    std::vector<void*> blocks_;
    std::vector<void*> free_;  // the next slot to hand out last
};

// The pools of the whole process (never destroyed, so a world that outlives static destruction
// still frees into a live pool).
SlotPool& BodySlots();
SlotPool& ShapeSlots();

// Frees an object made in a pool, or deletes a heap object (no pool).
struct SlotDeleter {
    SlotPool* pool = nullptr;
    template <class T>
    void operator()(T* object) const {
        if (!pool) {
            delete object;
            return;
        }
        object->~T();
        pool->Give(object);
    }
};

template <class T>
using SlotPtr = std::unique_ptr<T, SlotDeleter>;

template <class T, class... Args>
SlotPtr<T> MakeInSlot(SlotPool& pool, Args&&... args) {
    static_assert(alignof(T) <= 16, "slots are aligned for the library's 16-byte types");
    if (sizeof(T) > pool.SlotSize()) return SlotPtr<T>(new T(std::forward<Args>(args)...));
    void* slot = pool.Take();
    try {
        return SlotPtr<T>(new (slot) T(std::forward<Args>(args)...), SlotDeleter{&pool});
    } catch (...) {
        pool.Give(slot);
        throw;
    }
}

}  // namespace physics_detail
}  // namespace knead
