// A material asset and the library of every material generated.
#include "lib/MaterialAsset.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "lib/ContentContext.h"
#include "lib/JsonUtil.h"

namespace knead::content {

namespace {

// Builds material descriptions through chained setters, turns them into JSON and keeps a copy of
// each one written in a shared map. The setters for colours, floats and textures share one helper
// that replaces the value of an existing key in place and appends a new one, so a key occurs once
// per list. Writing a material stores it first and then hands its text to the context, so later
// lookups by name see the latest definition.
template <typename T>
void Put(std::vector<std::pair<std::string, T>>& list, const std::string& key, T value) {
    for (auto& kv : list) {
        if (kv.first == key) {
            kv.second = std::move(value);
            return;
        }
    }
    list.emplace_back(key, std::move(value));
}

}  // namespace

MaterialAsset& MaterialAsset::SetColor(const std::string& key, Color c) {
    Put(colors, key, c);
    return *this;
}
MaterialAsset& MaterialAsset::SetFloat(const std::string& key, float v) {
    Put(floats, key, v);
    return *this;
}
MaterialAsset& MaterialAsset::SetTexture(const std::string& key, const std::string& path) {
    Put(textures, key, path);
    return *this;
}
// Appends without looking for duplicates, unlike the keyed setters.
MaterialAsset& MaterialAsset::AddKeyword(const std::string& k) {
    keywords.push_back(k);
    return *this;
}
MaterialAsset& MaterialAsset::SetTransparent(bool t) {
    transparent = t;
    return *this;
}
MaterialAsset& MaterialAsset::SetDoubleSided(bool d) {
    doubleSided = d;
    return *this;
}

bool MaterialAsset::NormalMapped() const {
    return std::find(keywords.begin(), keywords.end(), "_NORMALMAP") != keywords.end();
}

Color MaterialAsset::MainColor() const {
    for (const auto& kv : colors) {
        if (kv.first == "_Color") return kv.second;
    }
    return Color::White();
}

Json MaterialAsset::ToJson() const {
    Json j = Json::object();
    j["name"] = name;
    j["shader"] = shader;
    Json c = Json::object();
    for (const auto& kv : colors) c[kv.first] = content::ToJson(kv.second);
    j["colors"] = c;
    Json f = Json::object();
    // Four decimals: 0.123456 is written as 0.1235.
    for (const auto& kv : floats) f[kv.first] = Tidy(kv.second, 4);
    j["floats"] = f;
    Json t = Json::object();
    for (const auto& kv : textures) t[kv.first] = kv.second;
    j["textures"] = t;
    j["keywords"] = keywords;
    j["transparent"] = transparent;
    // Only where set, so one-sided materials' files read as before.
    if (doubleSided) j["doubleSided"] = true;
    return j;
}

std::map<std::string, MaterialAsset>& MaterialLibrary::Store() {
    static std::map<std::string, MaterialAsset> store;
    return store;
}

bool MaterialLibrary::Write(ContentContext& ctx, const MaterialAsset& material) {
    if (Store().count(material.name))
        Log::Warning("content: material " + material.name + " defined twice");
    // Stored before the write, so Find returns the material whatever WriteText reports.
    Store()[material.name] = material;
    return ctx.WriteText(material.Path(), material.ToJson().dump(2) + "\n");
}

// Null when no material of that name was written. Map entries do not move, so the pointer stays
// good as others are added; rewriting the same name changes the material it points to.
const MaterialAsset* MaterialLibrary::Find(const std::string& name) {
    auto it = Store().find(name);
    return it == Store().end() ? nullptr : &it->second;
}

const std::map<std::string, MaterialAsset>& MaterialLibrary::All() {
    return Store();
}

}  // namespace knead::content
