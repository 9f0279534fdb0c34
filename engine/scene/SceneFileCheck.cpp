// The shape check of scene and template documents.
#include "engine/scene/SceneFileCheck.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace knead {

namespace {

// Walks a parsed document from the root to the "objects" entries to their components and stops at
// the first fault, leaving its message in the caller's string. Small predicates each judge one
// JSON value, and EntryCheck applies them key by key to one entry. Containers are tested before
// anything iterates them. Only the listed keys are examined: other keys, the contents of "fields"
// and whether an id or parent refers to anything are not looked at.
bool IsWholeNumber(const Json& j) {
    // Values above the int64_t maximum, such as 9223372036854775808, are held as unsigned and
    // refused here; negative numbers reach the next test and pass.
    if (j.is_number_unsigned()) return j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    return j.is_number_integer();
}

bool IsFloatArray(const Json& j, size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (const Json& x : j) {
        if (!x.is_number()) return false;
        double d = x.get<double>();
        // Keeps the later conversion to float within range: 1e39 is a valid double but is refused.
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    }
    return true;
}

// Checks one key of an entry; an absent key is always fine (the loader has a default).
class EntryCheck {
public:
    // The entry and the error string are held by reference and must outlive the check; the
    // location text is its own copy.
    EntryCheck(const Json& entry, std::string where, std::string& error)
        : entry_(entry), where_(std::move(where)), error_(error) {}

    bool ok() const { return ok_; }

    // After one failure the rest of the chain does nothing, so the first message survives. A key
    // that is present with a null value is tested like any other and fails these predicates.
    EntryCheck& Key(const char* key, bool (*valid)(const Json&), const char* expected) {
        if (!ok_) return *this;
        auto it = entry_.find(key);
        if (it != entry_.end() && !valid(*it)) {
            error_ = where_ + ": field \"" + key + "\" " + expected;
            ok_ = false;
        }
        return *this;
    }

private:
    const Json& entry_;
    std::string where_;
    std::string& error_;
    bool ok_ = true;
};

bool IsString(const Json& j) { return j.is_string(); }
bool IsBool(const Json& j) { return j.is_boolean(); }
bool IsObject(const Json& j) { return j.is_object(); }
// The number must be stored as an integer: 3 passes, 3.0 does not.
bool IsLayer(const Json& j) { return j.is_number_integer() && j.get<int64_t>() >= 0 && j.get<int64_t>() <= 31; }
bool IsVec3(const Json& j) { return IsFloatArray(j, 3); }
bool IsVec4(const Json& j) { return IsFloatArray(j, 4); }
bool IsComponentList(const Json& j) { return j.is_array(); }

}  // namespace

bool CheckSceneDocument(const Json& doc, const std::string& file, std::string& error) {
    if (!doc.is_object()) {
        error = file + ": not a JSON object";
        return false;
    }
    auto objects = doc.find("objects");
    if (objects == doc.end() || !objects->is_array()) {
        error = file + ": no \"objects\" list";
        return false;
    }
    for (size_t i = 0; i < objects->size(); ++i) {
        const Json& e = (*objects)[i];
        std::string where = file + ": entry " + std::to_string(i) + " of \"objects\"";
        if (!e.is_object()) {
            error = where + " is not a JSON object";
            return false;
        }
        // The name is looked up before its type has been checked, so a name that is not a text
        // leaves the location as the entry number, and the "name" check below then reports it.
        auto name = e.find("name");
        if (name != e.end() && name->is_string())
            where = file + ": object \"" + name->get<std::string>() + "\" (entry " + std::to_string(i) + ")";
        EntryCheck check(e, where, error);
        check.Key("name", IsString, "must be a text")
            .Key("tag", IsString, "must be a text")
            .Key("active", IsBool, "must be true or false")
            .Key("layer", IsLayer, "must be a whole number from 0 to 31")
            .Key("id", IsWholeNumber, "must be a whole number")
            .Key("parent", IsWholeNumber, "must be a whole number")
            .Key("transform", IsWholeNumber, "must be a whole number")
            .Key("position", IsVec3, "must be three numbers")
            .Key("rotation", IsVec3, "must be three numbers (degrees)")
            .Key("scale", IsVec3, "must be three numbers")
            .Key("quat", IsVec4, "must be four numbers")
            .Key("components", IsComponentList, "must be a list");
        // Must come before the component loop, which relies on "components" being a list if it is
        // present.
        if (!check.ok()) return false;
        auto comps = e.find("components");
        if (comps == e.end()) continue;
        for (size_t k = 0; k < comps->size(); ++k) {
            const Json& c = (*comps)[k];
            std::string cwhere = where + ", component " + std::to_string(k);
            if (!c.is_object()) {
                error = cwhere + " is not a JSON object";
                return false;
            }
            // Adds the type to the location when it is readable, giving for example "entry 2 of
            // "objects", component 1 (Door)" after the file name.
            auto type = c.find("type");
            if (type != c.end() && type->is_string()) cwhere += " (" + type->get<std::string>() + ")";
            EntryCheck ccheck(c, cwhere, error);
            ccheck.Key("type", IsString, "must be a text")
                .Key("enabled", IsBool, "must be true or false")
                .Key("id", IsWholeNumber, "must be a whole number")
                .Key("fields", IsObject, "must be a JSON object");
            if (!ccheck.ok()) return false;
        }
    }
    return true;
}

}  // namespace knead
