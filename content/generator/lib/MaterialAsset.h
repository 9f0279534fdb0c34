// A material asset (materials/NAME.mat.json) and the library of every material generated.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Json.h"
#include "engine/base/Math.h"

namespace knead::content {

class ContentContext;

struct MaterialAsset {
    std::string name;
    std::string shader = "Standard";  // Standard | Dough | Unlit | UI | Particle
    std::vector<std::pair<std::string, Color>> colors;
    std::vector<std::pair<std::string, float>> floats;
    std::vector<std::pair<std::string, std::string>> textures;
    std::vector<std::string> keywords;
    bool transparent = false;
    bool doubleSided = false;  // drawn from both sides (thin sheets, glass seen through)

    MaterialAsset() = default;
    MaterialAsset(std::string name_, std::string shader_ = "Standard")
        : name(std::move(name_)), shader(std::move(shader_)) {}

    MaterialAsset& SetColor(const std::string& key, Color c);
    MaterialAsset& SetFloat(const std::string& key, float v);
    MaterialAsset& SetTexture(const std::string& key, const std::string& path);
    MaterialAsset& AddKeyword(const std::string& k);
    MaterialAsset& SetTransparent(bool t = true);
    MaterialAsset& SetDoubleSided(bool d = true);

    // Drawn with a normal map (the _NORMALMAP keyword): its meshes need tangents.
    bool NormalMapped() const;
    // "_Color", or white when the material has none.
    Color MainColor() const;
    // "materials/<name>.mat.json"
    std::string Path() const { return PathOf(name); }
    static std::string PathOf(const std::string& name) { return "materials/" + name + ".mat.json"; }
    Json ToJson() const;
};

// Materials written so far, by name; meshes look their colours up here.
class MaterialLibrary {
  public:
    // Writes the material file and remembers it. A second material of the same name replaces
    // the first (logged).
    static bool Write(ContentContext& ctx, const MaterialAsset& material);
    static const MaterialAsset* Find(const std::string& name);
    static const std::map<std::string, MaterialAsset>& All();

  private:
    static std::map<std::string, MaterialAsset>& Store();
};

}  // namespace knead::content
