// Objects with stable ids and generations, and the weak handle Ref<T> that goes empty when its
// target is destroyed.
#pragma once

#include <cstdint>
#include <type_traits>

namespace knead {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t InstanceId() const { return id_; }
    uint32_t Generation() const { return generation_; }

private:
    uint32_t id_ = 0;
    uint32_t generation_ = 0;
};

// Slot table behind every Ref: id -> live object of the matching generation.
class ObjectRegistry {
public:
    static Object* Find(uint32_t id, uint32_t generation);
    static uint32_t LiveCount();
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {  // NOLINT: implicit on purpose, refs read like pointers
        if (target) {
            const Object* o = static_cast<const Object*>(target);
            id_ = o->InstanceId();
            generation_ = o->Generation();
        }
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const {
        if (id_ == 0) return nullptr;
        Object* o = ObjectRegistry::Find(id_, generation_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator!=(const Ref& o) const { return !(*this == o); }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator!=(const T* p) const { return Get() != p; }
    void Reset() { id_ = generation_ = 0; }
    uint32_t Id() const { return id_; }
    uint32_t GenerationValue() const { return generation_; }

private:
    uint32_t id_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace knead
