// Property-block lookups.
#include "engine/render/PropertyBlock.h"

#include "engine/assets/Texture.h"

namespace knead {

// Lookups copy the stored value out, and a missing name gives a fixed fallback. A texture stored
// as null therefore reads the same as a missing one, and only HasTexture separates them.
Color PropertyBlock::GetColor(const std::string& prop) const {
    const Color* c = colors_.Find(prop);
    return c ? *c : Color::Clear();
}

float PropertyBlock::GetFloat(const std::string& prop) const {
    const float* v = floats_.Find(prop);
    return v ? *v : 0.0f;
}

std::shared_ptr<Texture> PropertyBlock::GetTexture(const std::string& prop) const {
    const auto* t = textures_.Find(prop);
    return t ? *t : nullptr;
}

void PropertyBlock::Clear() {
    colors_.Clear();
    floats_.Clear();
    textures_.Clear();
}

}  // namespace knead
