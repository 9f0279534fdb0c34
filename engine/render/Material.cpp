// Material properties, cloning and the material file reader.
#include "engine/render/Material.h"

#include <algorithm>

#include "engine/scene/Fields.h"
#include "engine/base/Log.h"
#include "engine/assets/Texture.h"

namespace knead {

// Looks up and copies a material's named properties, and builds a material from a JSON document.
// Lookups fall back to a neutral value instead of failing, so a caller that must tell a missing
// property from a default one has to ask HasProperty. Loading goes from the file through
// ReadJsonFile to MaterialFromJson, which checks the values of the keys it knows before it fetches
// a texture. A malformed value ends in a logged error and a null result, while an unknown key or
// shader only draws a warning.
Color Material::GetColor(const std::string& prop) const {
    const Color* c = colors_.Find(prop);
    return c ? *c : Color::White();
}

float Material::GetFloat(const std::string& prop) const {
    const float* v = floats_.Find(prop);
    return v ? *v : 0.0f;
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& prop) const {
    // The result is null both for an absent property and for one set to no texture.
    const auto* t = textures_.Find(prop);
    return t ? *t : nullptr;
}

bool Material::HasProperty(const std::string& prop) const {
    // The three tables are separate, so one name can be a colour, a float and a texture at once.
    return colors_.Has(prop) || floats_.Has(prop) || textures_.Has(prop);
}

void Material::EnableKeyword(const std::string& k) {
    // Keeps each keyword once, in the order they were first enabled.
    if (!IsKeywordEnabled(k)) keywords_.push_back(k);
}

void Material::DisableKeyword(const std::string& k) {
    // remove closes the gaps in order and erase drops the tail; a keyword that is not enabled
    // changes nothing.
    keywords_.erase(std::remove(keywords_.begin(), keywords_.end(), k), keywords_.end());
}

bool Material::IsKeywordEnabled(const std::string& k) const {
    return std::find(keywords_.begin(), keywords_.end(), k) != keywords_.end();
}

std::shared_ptr<Material> Material::Clone(const std::string& newName) const {
    auto m = std::make_shared<Material>(newName, shader);
    m->CopyPropertiesFrom(*this);
    return m;
}

// Leaves instanceOwner_ alone as well as the name, so a renderer's own copy stays marked as its
// own, and a clone of such a copy starts with 0.
void Material::CopyPropertiesFrom(const Material& other) {
    if (&other == this) return;
    shader = other.shader;
    transparent = other.transparent;
    doubleSided = other.doubleSided;
    colors_ = other.colors_;
    floats_ = other.floats_;
    textures_ = other.textures_;
    keywords_ = other.keywords_;
}

namespace {

const char* const kKnownShaders[] = {"Standard", "Dough", "Unlit", "UI", "Particle"};

// Cuts at the first dot after the last slash, so a double extension goes as a whole:
// "materials/crust.mat.json" gives "crust". A name without a dot is kept entire.
std::string StemOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    return file.substr(0, file.find('.'));
}

}  // namespace

std::shared_ptr<Material> MaterialFromJson(const Json& doc, const std::string& source,
                                           const std::string& defaultName) {
    // Logs the reason and gives back the null that the caller returns, so each check can end the
    // load in one statement.
    auto fail = [&source](const std::string& what) {
        Log::Error(source + ": malformed material (" + what + ")");
        return std::shared_ptr<Material>();
    };
    if (!doc.is_object()) return fail("the document is not a JSON object");

    // Keys the document leaves out keep the defaults set here. A later failure drops this
    // half-filled material, since nothing else holds it yet.
    auto m = std::make_shared<Material>(defaultName);
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        if (key == "name") {
            if (!v.is_string()) return fail("\"name\" is not a text");
            m->name = v.get<std::string>();
        } else if (key == "shader") {
            if (!v.is_string() || v.get<std::string>().empty())
                return fail("\"shader\" is not a shader name");
            m->shader = v.get<std::string>();
        } else if (key == "transparent") {
            if (!v.is_boolean()) return fail("\"transparent\" is not true or false");
            m->transparent = v.get<bool>();
        } else if (key == "doubleSided") {
            if (!v.is_boolean()) return fail("\"doubleSided\" is not true or false");
            m->doubleSided = v.get<bool>();
        } else if (key == "colors") {
            if (!v.is_object()) return fail("\"colors\" is not an object");
            for (auto c = v.begin(); c != v.end(); ++c) {
                Color col;
                if (!ReadColor(c.value(), col))
                    return fail("colour \"" + c.key() +
                                "\" is not [r,g,b], [r,g,b,a] or \"#RRGGBB\"");
                m->SetColor(c.key(), col);
            }
        } else if (key == "floats") {
            if (!v.is_object()) return fail("\"floats\" is not an object");
            for (auto f = v.begin(); f != v.end(); ++f) {
                float number = 0;
                if (!f.value().is_number())
                    return fail("float \"" + f.key() + "\" is not a number");
                // The number is read as a double and narrowed here; when the narrowing is refused,
                // the whole material fails.
                if (!FloatFromJson(f.value().get<double>(), number))
                    return fail("float \"" + f.key() + "\" is out of range");
                m->SetFloat(f.key(), number);
            }
        } else if (key == "textures") {
            if (!v.is_object()) return fail("\"textures\" is not an object");
            for (auto t = v.begin(); t != v.end(); ++t) {
                if (t.value().is_null()) {
                    // A JSON null is a valid way to say "no texture", unlike other values that are
                    // not paths.
                    m->SetTexture(t.key(), nullptr);
                    continue;
                }
                if (!t.value().is_string())
                    return fail("texture \"" + t.key() + "\" is not a path");
            }
        } else if (key == "keywords") {
            if (!v.is_array()) return fail("\"keywords\" is not a list");
            for (const Json& k : v) {
                if (!k.is_string()) return fail("a keyword is not a text");
                // EnableKeyword skips repeats, so a keyword listed twice is kept once.
                m->EnableKeyword(k.get<std::string>());
            }
        } else {
            Log::Warning(source + ": unknown material key \"" + key + "\" ignored");
        }
    }
    // Textures load only once the whole document has proved sound, so a malformed material does
    // not leave half its pictures loaded. A missing picture is reported by the store on its own
    // and leaves the slot empty.
    if (doc.contains("textures"))
        for (auto t = doc["textures"].begin(); t != doc["textures"].end(); ++t)
            if (t.value().is_string())
                m->SetTexture(t.key(), AssetStore::Load<Texture>(t.value().get<std::string>()));

    // The unlisted name stays on the material, and loading still succeeds.
    if (std::find(std::begin(kKnownShaders), std::end(kKnownShaders), m->shader) ==
        std::end(kKnownShaders))
        Log::Warning(source + ": unknown shader \"" + m->shader +
                     "\"; the Standard shader draws it");
    return m;
}

std::shared_ptr<Material> AssetTraits<Material>::Load(const std::string& fullPath,
                                                      const std::string& path) {
    Json doc;
    if (!ReadJsonFile(fullPath, doc)) return nullptr;
    // The full path names the file in messages; the asset path's stem becomes the name when the
    // document gives none.
    return MaterialFromJson(doc, fullPath, StemOf(path));
}

}  // namespace knead
