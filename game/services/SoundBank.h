// A named bank of interchangeable clips; the game asks for a random one by the bank's name.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Fields.h"
#include "game/services/SoundClip.h"

namespace knead {

struct SoundBank {
    // Matched without regard to case.
    std::string Name;
    std::vector<SoundClip> Clips;

    void Reflect(Fields& f) { f("Name", Name)("Clips", Clips); }
};

}  // namespace knead
