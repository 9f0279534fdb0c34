// The player's typed preference store (integers, floats, texts) kept in one JSON file.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace knead {

// One store bound to one file (normally prefs.json in the data folder). Getters of a key that
// is absent or holds another type return the default; setters replace whatever the key held.
// Changes stay in memory until Save(). Thread-safe.
class PrefStore {
  public:
    PrefStore() = default;
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // Forgets the current contents, binds the store to `filePath` and loads it. A missing file is
    // a fresh, empty store (true). A file that holds less than it should (not JSON, entries of
    // the wrong form, a key twice) keeps every entry that can be read; the file as it was is
    // first copied to "<filePath>.corrupt-N" (numbered, the newest kDamagedCopiesKept kept),
    // with one warning, and Open returns false. If no copy can be made, Save() refuses to
    // overwrite the file. A file that exists but cannot be read (permissions, an I/O error) is
    // not damage: the store runs on defaults, says so, and Save() leaves the file alone.
    bool Open(const std::string& filePath);
    // For callers that find damage inside a value (a save record with a bad field): keeps the
    // file as it was read by Open() as the next numbered copy, once per Open, and returns its
    // path (empty when there was no file, or the copy failed; then saving is refused).
    std::string KeepDamagedCopy();
    // Forgets the contents and the file; Save() fails until the next Open().
    void Close();
    std::string FilePath() const;

    int GetInt(const std::string& key, int def = 0) const;
    void SetInt(const std::string& key, int value);
    float GetFloat(const std::string& key, float def = 0) const;
    // Infinities and NaN have no JSON form; they are refused with a warning.
    void SetFloat(const std::string& key, float value);
    std::string GetString(const std::string& key, const std::string& def = "") const;
    // JSON holds UTF-8 only: bytes that are not UTF-8 are stored as U+FFFD, with a warning.
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    // Whether the key holds a text (not an int or a float).
    bool HoldsText(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    std::vector<std::string> Keys() const;

    // Writes the file atomically: after a crash at any moment the file holds the previous or
    // the new contents, whole. Returns false and logs an error on failure.
    bool Save();

    // The exact bytes Save() writes.
    std::string ToJsonText() const;
    // Replaces the contents with those of a prefs.json text; on an error the contents are
    // unchanged and `error` says what is wrong.
    bool LoadJsonText(std::string_view text, std::string* error);

    static constexpr std::string_view kCorruptSuffix = ".corrupt";
    static constexpr int kDamagedCopiesKept = 5;

  private:
    using Value = std::variant<int, float, std::string>;

    void SetValue(const std::string& key, Value value);
    std::string ToJsonTextLocked() const;
    std::string KeepCopyLocked(const std::string& bytes, std::string& error);

    mutable std::mutex mutex_;
    std::map<std::string, Value> values_;
    std::string filePath_;
    // Set when an unreadable file could not be moved aside: saving would destroy its only copy.
    bool saveBlocked_ = false;
    bool saveBlockReported_ = false;
    std::optional<std::string> openedText_;  // the file as Open() read it
    std::string keptCopy_;                    // the copy made of it this Open, if any
};

// The process-wide store that game code uses.
class Prefs {
  public:
    static bool Open(const std::string& filePath);
    static void Close();
    static int GetInt(const std::string& key, int def = 0);
    static void SetInt(const std::string& key, int v);
    static float GetFloat(const std::string& key, float def = 0);
    static void SetFloat(const std::string& key, float v);
    static std::string GetString(const std::string& key, const std::string& def = "");
    static void SetString(const std::string& key, const std::string& v);
    static bool HasKey(const std::string& key);
    static bool HoldsText(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static bool Save();

    static PrefStore& Store();
};

}  // namespace knead
