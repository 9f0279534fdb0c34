// Preference store: typed values in memory, prefs.json on disk, corrupt files kept aside.
#include "engine/io/PrefStore.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/DataFolderLock.h"

namespace knead {

namespace {

using Json = nlohmann::json;

// Keeps typed preferences in a map under one mutex and converts them to and from JSON, where each
// key maps to an object with a single type tag, such as {"int": 5}. Open binds a file and fills
// the map through ParsePrefsText. Setters clean their text and change only memory, and Save
// serialises the map and replaces the file atomically. A file that cannot be used is moved aside,
// or else saving is blocked until the store is opened again or closed. The static functions at the
// end forward to one shared store.
constexpr const char* kIntTag = "int";
constexpr const char* kFloatTag = "float";
constexpr const char* kTextTag = "text";

// JSON strings must be UTF-8; nlohmann throws on anything else when writing. Replacing bad
// bytes when a value is set keeps the in-memory value equal to what a reload will give.
std::string ToValidUtf8(const std::string& text, bool* changed) {
    *changed = false;
    // The dump is run only for its check: it throws type_error on invalid UTF-8, and its output is
    // discarded.
    try {
        (void)Json(text).dump();
        return text;
    } catch (const Json::type_error&) {
        *changed = true;
        // Dumping with replacement and parsing the result back removes the quotes and escapes
        // again, so "a" followed by the byte 0xFF becomes "a" followed by U+FFFD.
        std::string quoted = Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
        return Json::parse(quoted).get<std::string>();
    }
}

bool EntryFromJson(const Json& entry, std::variant<int, float, std::string>& out) {
    // Exactly one tag is required, so {"int": 1, "float": 2} is refused rather than one of the two
    // being picked.
    if (!entry.is_object() || entry.size() != 1) return false;
    auto first = entry.begin();  // not items(): its proxy would die before the loop body
    const std::string tag = first.key();
    const Json& value = first.value();
    if (tag == kIntTag) {
        if (!value.is_number_integer()) return false;
        // The parser stores non-negative integers as unsigned and negative ones as signed. Each
        // branch checks the range in its own type before narrowing: 3000000000 is refused here,
        // while -5 takes the other branch.
        if (value.is_number_unsigned()) {
            auto u = value.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
            out = static_cast<int>(u);
        } else {
            auto i = value.get<std::int64_t>();
            if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
                return false;
            }
            out = static_cast<int>(i);
        }
        return true;
    }
    if (tag == kFloatTag) {
        // Integers are accepted too, so {"float": 3} loads as 3.0. The int tag is stricter and
        // refuses 3.0.
        if (!value.is_number()) return false;
        double d = value.get<double>();
        // Converting a double outside float's range is undefined, so such a value is refused.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
        out = static_cast<float>(d);
        return true;
    }
    if (tag == kTextTag) {
        if (!value.is_string()) return false;
        out = value.get<std::string>();
        return true;
    }
    return false;
}

using ValueMap = std::map<std::string, std::variant<int, float, std::string>>;

// Parses a whole prefs.json text; on failure `problem` completes "<file> ..." for the log.
bool ParsePrefsText(std::string_view text, ValueMap& out, std::string& problem) {
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::exception& e) {
        problem = std::string("is not valid JSON (") + e.what() + ")";
        return false;
    }
    if (!doc.is_object()) {
        problem = "does not hold a JSON object";
        return false;
    }
    // Entries collect in a local map that replaces `out` only after the last one passes. One bad
    // entry therefore rejects the whole text and leaves the caller's values as they were.
    ValueMap loaded;
    for (const auto& [key, entry] : doc.items()) {
        std::variant<int, float, std::string> value;
        if (!EntryFromJson(entry, value)) {
            problem = "has a wrong entry for key \"" + key +
                      "\" (expected {\"int\": n}, {\"float\": x} or {\"text\": \"...\"})";
            return false;
        }
        loaded.emplace(key, std::move(value));
    }
    out = std::move(loaded);
    return true;
}

}  // namespace

bool PrefStore::Open(const std::string& filePath) {
    namespace fs = std::filesystem;
    // Held until the load ends, so other threads never see the store half opened.
    std::lock_guard<std::mutex> lock(mutex_);
    values_.clear();
    filePath_ = filePath;
    saveBlocked_ = false;

    // An unfinished save is stale only when no running game holds the folder: another
    // instance's temporary file may be a save in flight.
    std::string folder = fs::path(filePath).parent_path().string();
    // A bare file name has an empty parent path, which means the current folder.
    if (folder.empty()) folder = ".";
    int removed = 0;
    // When another process holds the folder, the lambda does not run: `removed` stays 0 and
    // `cleaned` is false, which selects the second message below.
    bool cleaned = DataFolderLock::WhileNoOtherHolder(folder, [&] { removed = RemoveStaleTempFiles(filePath); });
    if (removed > 0) {
        Log::Debug("Prefs: removed " + std::to_string(removed) + " unfinished save(s) beside " +
                   filePath);
    } else if (!cleaned) {
        Log::Debug("Prefs: " + folder + " is held by another running game; its temporary files are left alone");
    }

    std::string problem;
    std::string readError;
    std::optional<std::string> text = ReadFile(filePath, &readError);
    if (text) {
        // On failure the map is still empty from the clear above, because the parser leaves it
        // alone.
        if (ParsePrefsText(*text, values_, problem)) return true;
    } else {
        std::error_code ec;
        // symlink_status does not follow links, so a link whose target is missing still counts as
        // existing and is moved aside instead of passing for a first run.
        if (!fs::exists(fs::symlink_status(filePath, ec))) return true;  // first run: empty store
        problem = "cannot be read (" + readError + ")";
    }

    // Keep the unreadable file: the next Save() would otherwise replace the only copy.
    std::string corruptPath = filePath + std::string(kCorruptSuffix);
    std::error_code renameError;
    // The rename replaces any earlier file with the .corrupt name, so only the latest bad file is
    // kept.
    fs::rename(filePath, corruptPath, renameError);
    if (!renameError) {
        Log::Warning("Prefs: " + filePath + " " + problem + "; kept it as " + corruptPath +
                     " and started with empty preferences");
    } else {
        saveBlocked_ = true;
        Log::Error("Prefs: " + filePath + " " + problem + "; could not move it to " + corruptPath +
                   " (" + renameError.message() +
                   "), so preferences will not be saved over it; started with empty preferences");
    }
    return false;
}

// Changes that were not saved are dropped; nothing is written here.
void PrefStore::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    values_.clear();
    filePath_.clear();
    saveBlocked_ = false;
}

std::string PrefStore::FilePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return filePath_;
}

int PrefStore::GetInt(const std::string& key, int def) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    // get_if gives null when the key holds another type. There is no conversion: after
    // SetFloat("x", 1.5), GetInt("x", 7) returns 7.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : def;
}

float PrefStore::GetFloat(const std::string& key, float def) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string PrefStore::GetString(const std::string& key, const std::string& def) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

void PrefStore::SetInt(const std::string& key, int value) {
    SetValue(key, value);
}

void PrefStore::SetFloat(const std::string& key, float value) {
    // The JSON library writes NaN and infinities as null, which EntryFromJson refuses, so one such
    // value would make the next Open reject the whole file. The key keeps its previous value.
    if (!std::isfinite(value)) {
        Log::Warning("Prefs: refused a non-finite float for key \"" + key + "\"");
        return;
    }
    SetValue(key, value);
}

void PrefStore::SetString(const std::string& key, const std::string& value) {
    bool changed = false;
    std::string text = ToValidUtf8(value, &changed);
    if (changed) {
        // The key is cleaned here only for the message; SetValue cleans it again before storing.
        Log::Warning("Prefs: the text for key \"" + ToValidUtf8(key, &changed) +
                     "\" is not UTF-8; stored it with the bad bytes replaced");
    }
    SetValue(key, std::move(text));
}

// The shared end of the typed setters. It takes the mutex itself, so a caller must not already
// hold it.
void PrefStore::SetValue(const std::string& key, Value value) {
    bool changed = false;
    std::string name = ToValidUtf8(key, &changed);
    if (changed) {
        Log::Warning("Prefs: key \"" + name +
                     "\" is not UTF-8; stored it with the bad bytes replaced");
    }
    std::lock_guard<std::mutex> lock(mutex_);
    values_[name] = std::move(value);
}

bool PrefStore::HasKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_.count(key) != 0;
}

void PrefStore::DeleteKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_.erase(key);
}

void PrefStore::DeleteAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    values_.clear();
}

std::vector<std::string> PrefStore::Keys() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    // The map is ordered, so the keys come out sorted by byte value.
    for (const auto& entry : values_) keys.push_back(entry.first);
    return keys;
}

bool PrefStore::Save() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The name is empty before the first Open and after Close.
    if (filePath_.empty()) {
        Log::Error("Prefs: cannot save: no preference file is open");
        return false;
    }
    if (saveBlocked_) {
        Log::Error("Prefs: not saving to " + filePath_ +
                   ": the unreadable file there could not be moved aside and would be lost");
        return false;
    }
    std::filesystem::path folder = std::filesystem::path(filePath_).parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        // The error is not checked here: if the folder is still missing, WriteFileAtomic cannot
        // create its temporary file and reports that.
        std::filesystem::create_directories(folder, ec);
    }
    std::string error;
    // The mutex is already held and is not recursive, so calling ToJsonText() here would deadlock.
    // Setters in other threads wait until the write is finished.
    if (!WriteFileAtomic(filePath_, ToJsonTextLocked(), &error)) {
        Log::Error("Prefs: cannot save " + filePath_ + ": " + error);
        return false;
    }
    return true;
}

std::string PrefStore::ToJsonText() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ToJsonTextLocked();
}

// The caller must hold mutex_.
std::string PrefStore::ToJsonTextLocked() const {
    Json doc = Json::object();
    for (const auto& [key, value] : values_) {
        if (const int* i = std::get_if<int>(&value)) {
            // The double braces build an object with one member, {"int": 5}; single braces would
            // give the array ["int", 5].
            doc[key] = {{kIntTag, *i}};
        } else if (const float* f = std::get_if<float>(&value)) {
            // Widening is exact, so reading the double back gives the same float.
            doc[key] = {{kFloatTag, static_cast<double>(*f)}};
        } else {
            doc[key] = {{kTextTag, std::get<std::string>(value)}};
        }
    }
    // Keys and texts were made valid UTF-8 when set; replacing is only a last guard.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool PrefStore::LoadJsonText(std::string_view text, std::string* error) {
    std::string problem;
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the values are replaced, and only on success; the bound file and the save block stay as
    // they are, and nothing reaches the disk until Save().
    if (ParsePrefsText(text, values_, problem)) return true;
    if (error) *error = "the text " + problem;
    return false;
}

// ---- the process-wide store ----

PrefStore& Prefs::Store() {
    // Built on first use, which C++ makes thread-safe, so it also works for calls made during
    // static initialisation. It has no file until Open.
    static PrefStore store;
    return store;
}

bool Prefs::Open(const std::string& filePath) {
    return Store().Open(filePath);
}
void Prefs::Close() {
    Store().Close();
}
int Prefs::GetInt(const std::string& key, int def) {
    return Store().GetInt(key, def);
}
void Prefs::SetInt(const std::string& key, int v) {
    Store().SetInt(key, v);
}
float Prefs::GetFloat(const std::string& key, float def) {
    return Store().GetFloat(key, def);
}
void Prefs::SetFloat(const std::string& key, float v) {
    Store().SetFloat(key, v);
}
std::string Prefs::GetString(const std::string& key, const std::string& def) {
    return Store().GetString(key, def);
}
void Prefs::SetString(const std::string& key, const std::string& v) {
    Store().SetString(key, v);
}
bool Prefs::HasKey(const std::string& key) {
    return Store().HasKey(key);
}
void Prefs::DeleteKey(const std::string& key) {
    Store().DeleteKey(key);
}
void Prefs::DeleteAll() {
    Store().DeleteAll();
}
// Call this before Close or exit to keep changes, since neither one saves.
bool Prefs::Save() {
    return Store().Save();
}

}  // namespace knead
