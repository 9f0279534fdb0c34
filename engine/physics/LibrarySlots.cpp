// Blocks of adjacent slots for the physics library's bodies and shapes.
#include "engine/physics/LibrarySlots.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace knead {
namespace physics_detail {

namespace {

size_t RoundUp(size_t n, size_t to) {
    return (n + to - 1) / to * to;
}

}  // namespace

SlotPool::SlotPool(size_t slotSize, size_t alignment, size_t slotsPerBlock)
    : slotSize_(RoundUp(std::max<size_t>(slotSize, 1), alignment)),
      alignment_(alignment),
      perBlock_(std::max<size_t>(slotsPerBlock, 1)) {}

SlotPool::~SlotPool() {
    for (void* block : blocks_) ::operator delete(block, std::align_val_t(alignment_));
}

void* SlotPool::Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.empty()) {
        auto* block = static_cast<unsigned char*>(
            ::operator new(slotSize_ * perBlock_, std::align_val_t(alignment_)));
        blocks_.push_back(block);
        free_.reserve(blocks_.size() * perBlock_);
        // Handed out from the block's start on.
        for (size_t i = perBlock_; i-- > 0;) free_.push_back(block + i * slotSize_);
    }
    void* slot = free_.back();
    free_.pop_back();
    return slot;
}

void SlotPool::Give(void* slot) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(slot);  // reserved for every slot when its block was made
}

size_t SlotPool::InUse() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return blocks_.size() * perBlock_ - free_.size();
}

// A body takes whole cache lines, so each body's fields fall on the lines the library's passes
// expect; shapes are packed (a sphere is a line and a bit).
SlotPool& BodySlots() {
    static SlotPool* pool = new SlotPool(sizeof(btRigidBody), 64, 64);
    return *pool;
}

SlotPool& ShapeSlots() {
    static SlotPool* pool =
        new SlotPool(std::max({sizeof(btSphereShape), sizeof(btBoxShape), sizeof(btCapsuleShape)}), 16, 128);
    return *pool;
}

}  // namespace physics_detail
}  // namespace knead
