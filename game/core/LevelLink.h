// How a room below the level reaches the level without knowing it: the room declares a small
// interface of what it asks (deriving it from LevelLink<Itself>), the level implements it and
// provides itself once, and the room calls Current(), which is null while there is no level.
#pragma once

namespace knead {

template <class Face>
class LevelLink {
public:
    using Provider = Face* (*)();

    static Face* Current() { return provider_ ? provider_() : nullptr; }
    // Set by the level's own room; the provider answers null while no level exists.
    static void Provide(Provider provider) { provider_ = provider; }

protected:
    ~LevelLink() = default;

private:
    static inline Provider provider_ = nullptr;
};

}  // namespace knead
