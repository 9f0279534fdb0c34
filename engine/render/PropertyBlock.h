// Per-renderer overrides of material properties, drawn on top of the material without
// changing it.
#pragma once

#include <memory>
#include <string>

#include "engine/base/Math.h"
#include "engine/render/PropertyTable.h"

namespace knead {

class Texture;

class PropertyBlock {
  public:
    void SetColor(const std::string& prop, Color c) { colors_.Set(prop, c); }
    void SetFloat(const std::string& prop, float v) { floats_.Set(prop, v); }
    void SetTexture(const std::string& prop, std::shared_ptr<Texture> t) {
        textures_.Set(prop, std::move(t));
    }

    // Missing entries read as clear black, 0 and null; ask Has…() to tell them apart.
    Color GetColor(const std::string& prop) const;
    float GetFloat(const std::string& prop) const;
    std::shared_ptr<Texture> GetTexture(const std::string& prop) const;

    bool HasColor(const std::string& prop) const { return colors_.Has(prop); }
    bool HasFloat(const std::string& prop) const { return floats_.Has(prop); }
    bool HasTexture(const std::string& prop) const { return textures_.Has(prop); }
    bool HasProperty(const std::string& prop) const {
        return HasColor(prop) || HasFloat(prop) || HasTexture(prop);
    }
    bool IsEmpty() const { return colors_.Empty() && floats_.Empty() && textures_.Empty(); }
    void Clear();

    const PropertyTable<Color>& Colors() const { return colors_; }
    const PropertyTable<float>& Floats() const { return floats_; }
    const PropertyTable<std::shared_ptr<Texture>>& Textures() const { return textures_; }

  private:
    PropertyTable<Color> colors_;
    PropertyTable<float> floats_;
    PropertyTable<std::shared_ptr<Texture>> textures_;
};

}  // namespace knead
