// Strict readers for the animation JSON files.
#include "engine/anim/AnimJsonReader.h"

#include <cmath>
#include <cstring>

#include "engine/scene/Fields.h"

namespace knead {

// Throws Error with the place and the reason. The readers below and the clip code report bad data
// through it, and AnimationClip::FromJson catches it. It does not return, so the code after a
// failed check can rely on the value being good.
void AnimJsonReader::Fail(const std::string& where, const std::string& what) {
    throw Error{where, what};
}

// Builds the path shown in errors. An empty where means the document root, so "length" stays
// "length", while "curves[2]" with "path" gives "curves[2].path".
std::string AnimJsonReader::Key(const std::string& where, const char* key) {
    return where.empty() ? std::string(key) : where + "." + key;
}

std::string AnimJsonReader::Index(const std::string& where, size_t index) {
    return where + "[" + std::to_string(index) + "]";
}

void AnimJsonReader::RequireObject(const Json& j, const std::string& where) {
    if (!j.is_object()) Fail(where, "expected a JSON object");
}

// Call RequireObject first, since it.key() needs an object. Without this check a misspelt optional
// key would go unnoticed and its reader would return the fallback.
void AnimJsonReader::AllowKeys(const Json& obj, std::initializer_list<const char*> allowed,
                               const std::string& where) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const std::string& k = it.key();
        // An empty key is not a comment, so it goes on to the lookup like a normal key.
        if (!k.empty() && k[0] == '_') continue;
        bool known = false;
        for (const char* a : allowed)
            if (k == a) known = true;
        if (!known) Fail(Key(where, k.c_str()), "unknown key");
    }
}

const Json& AnimJsonReader::Array(const Json& obj, const char* key, const std::string& where) {
    // Static because a reference is returned and must outlive the call. When the key is present
    // the reference points into obj, so obj must outlive its use.
    static const Json empty = Json::array();
    auto it = obj.find(key);
    if (it == obj.end()) return empty;
    if (!it->is_array()) Fail(Key(where, key), "expected an array");
    return *it;
}

namespace {
float FiniteNumber(const Json& j, const std::string& where) {
    if (!j.is_number()) AnimJsonReader::Fail(where, "expected a number");
    double d = j.get<double>();
    float f = 0;
    // The number must be finite as a double and must also be accepted by FloatFromJson, so f is
    // returned only after both have passed.
    if (!std::isfinite(d) || !FloatFromJson(d, f)) AnimJsonReader::Fail(where, "expected a finite number");
    return f;
}
}  // namespace

float AnimJsonReader::Number(const Json& obj, const char* key, float fallback,
                             const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    return FiniteNumber(*it, Key(where, key));
}

float AnimJsonReader::RequiredNumber(const Json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) Fail(Key(where, key), "missing");
    return FiniteNumber(*it, Key(where, key));
}

int AnimJsonReader::Integer(const Json& obj, const char* key, int fallback,
                            const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    int v = 0;
    FieldContext ctx;
    // The codec rejects both wrong types and bad ranges; ctx.readProblem only chooses which of the
    // two messages is given.
    if (!FieldCodec<int>::Read(*it, v, ctx))
        Fail(Key(where, key), ctx.readProblem ? "is out of range" : "expected a whole number");
    return v;
}

bool AnimJsonReader::Bool(const Json& obj, const char* key, bool fallback,
                          const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_boolean()) Fail(Key(where, key), "expected true or false");
    return it->get<bool>();
}

std::string AnimJsonReader::String(const Json& obj, const char* key, const std::string& fallback,
                                   const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_string()) Fail(Key(where, key), "expected a text");
    return it->get<std::string>();
}

std::string AnimJsonReader::RequiredString(const Json& obj, const char* key,
                                           const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) Fail(Key(where, key), "missing");
    // The type test comes first because get_ref needs a text value.
    if (!it->is_string() || it->get_ref<const std::string&>().empty())
        Fail(Key(where, key), "expected a non-empty text");
    return it->get<std::string>();
}

// The caller's out must have room for maxCount floats. A lone number counts as 1 even when
// maxCount is larger, so callers that need an exact count compare the result. If a later element
// fails, the earlier ones have already been written.
int AnimJsonReader::Floats(const Json& value, float* out, int maxCount, const std::string& where) {
    if (value.is_number()) {
        out[0] = FiniteNumber(value, where);
        return 1;
    }
    if (!value.is_array() || value.empty() || static_cast<int>(value.size()) > maxCount)
        Fail(where, maxCount == 1 ? "expected a number"
                                  : "expected a number or an array of 1 to " +
                                        std::to_string(maxCount) + " numbers");
    for (size_t i = 0; i < value.size(); ++i) out[i] = FiniteNumber(value[i], Index(where, i));
    return static_cast<int>(value.size());
}

Color AnimJsonReader::ColorValue(const Json& value, const std::string& where) {
    Color c;
    if (!ReadColor(value, c)) Fail(where, "expected a colour ([r,g,b], [r,g,b,a] or \"#RRGGBB\")");
    return c;
}

}  // namespace knead
