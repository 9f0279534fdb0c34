// A material: shader name, named colours, floats and textures, keywords and a transparency flag.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/base/Math.h"
#include "engine/render/PropertyTable.h"

namespace knead {

class Texture;

class Material : public Asset {
  public:
    Material() = default;
    explicit Material(std::string materialName, std::string shaderName = "Standard")
        : name(std::move(materialName)), shader(std::move(shaderName)) {}

    std::string name;
    std::string shader = "Standard";  // Standard | Dough | Unlit | UI | Particle
    bool transparent = false;
    // Drawn from both sides: thin sheets and glass whose inside shows. Every other material's
    // back faces are culled.
    bool doubleSided = false;

    // A colour the material does not have reads as opaque white (the shaders' neutral tint), a
    // float as 0, a texture as null.
    void SetColor(const std::string& prop, Color c) { colors_.Set(prop, c); }
    Color GetColor(const std::string& prop) const;
    void SetFloat(const std::string& prop, float v) { floats_.Set(prop, v); }
    float GetFloat(const std::string& prop) const;
    void SetTexture(const std::string& prop, std::shared_ptr<Texture> t) {
        textures_.Set(prop, std::move(t));
    }
    std::shared_ptr<Texture> GetTexture(const std::string& prop) const;
    bool HasProperty(const std::string& prop) const;
    bool HasColor(const std::string& prop) const { return colors_.Has(prop); }
    bool HasFloat(const std::string& prop) const { return floats_.Has(prop); }
    bool HasTexture(const std::string& prop) const { return textures_.Has(prop); }

    void EnableKeyword(const std::string& k);
    void DisableKeyword(const std::string& k);
    bool IsKeywordEnabled(const std::string& k) const;
    const std::vector<std::string>& Keywords() const { return keywords_; }

    Color MainColor() const { return GetColor("_Color"); }
    void SetMainColor(Color c) { SetColor("_Color", c); }
    std::shared_ptr<Texture> MainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }

    // A copy with every property and keyword (textures are shared, not copied), made at run
    // time: it has no asset path.
    std::shared_ptr<Material> Clone(const std::string& newName) const;
    // Takes every property, keyword and flag of `other`, keeping its own name. Copying into a
    // material that already holds the same properties reuses its storage (no allocation).
    void CopyPropertiesFrom(const Material& other);

    const PropertyTable<Color>& Colors() const { return colors_; }
    const PropertyTable<float>& Floats() const { return floats_; }
    const PropertyTable<std::shared_ptr<Texture>>& Textures() const { return textures_; }

    // Instance id of the renderer that made this material as its per-renderer copy; 0 for
    // every other material.
    uint32_t InstanceOwner() const { return instanceOwner_; }

  private:
    friend class Renderer;
    PropertyTable<Color> colors_;
    PropertyTable<float> floats_;
    PropertyTable<std::shared_ptr<Texture>> textures_;
    std::vector<std::string> keywords_;
    uint32_t instanceOwner_ = 0;
};

// materials/NAME.mat.json (docs/rendering-model.md); its textures load through the store.
template <>
struct AssetTraits<Material> {
    static std::shared_ptr<Material> Load(const std::string& fullPath, const std::string& path);
};

// Reads a material document already parsed; `source` names it in error messages. Null and one
// error when the document is malformed.
std::shared_ptr<Material> MaterialFromJson(const Json& doc, const std::string& source,
                                           const std::string& defaultName);

}  // namespace knead
