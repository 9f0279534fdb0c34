// How a room of the game reaches a room above it without including it: the lower room declares
// a small interface of what it asks (deriving it from RoomLink<Itself>), the room above
// implements it and provides itself once, and the lower room calls Current(), which is null
// while there is nothing above to answer (no level, no interface manager).
#pragma once

namespace knead {

template <class Face>
class RoomLink {
public:
    using Provider = Face* (*)();

    static Face* Current() { return provider_ ? provider_() : nullptr; }
    // Set by the implementing room; the provider answers null while its object does not exist.
    static void Provide(Provider provider) { provider_ = provider; }

protected:
    ~RoomLink() = default;

private:
    static inline Provider provider_ = nullptr;
};

}  // namespace knead
