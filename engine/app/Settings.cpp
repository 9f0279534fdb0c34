// Per-build settings: environment, then settings.json in the data folder, then the build value.
#include "engine/app/Settings.h"

#include <knead/BuildConfig.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/io/AtomicFile.h"
#include "engine/app/AppInfo.h"

namespace knead {

namespace {

// Looks up named texts in three places, driven by one table that pairs each name with its
// environment variable and its build value. Find decides whether a name is known, for callers of
// Setting and for keys in the file alike. Setting asks the environment first, without the lock,
// then takes the mutex and reads the parsed file through FileValuesLocked. That map stays cached
// for one data folder until ReloadSettings drops it or the folder changes.
struct SettingInfo {
    const char* name;
    const char* environment;
    const char* buildValue;
};

constexpr SettingInfo kSettings[] = {
    {"analytics_key", "KNEAD_ANALYTICS_KEY", KNEAD_BUILD_ANALYTICS_KEY},
    {"analytics_server", "KNEAD_ANALYTICS_SERVER", KNEAD_BUILD_ANALYTICS_SERVER},
    {"game_analytics_key", "KNEAD_GAME_ANALYTICS_KEY", KNEAD_BUILD_GAME_ANALYTICS_KEY},
    {"game_analytics_server", "KNEAD_GAME_ANALYTICS_SERVER", KNEAD_BUILD_GAME_ANALYTICS_SERVER},
    {"terms_url", "KNEAD_TERMS_URL", KNEAD_BUILD_TERMS_URL},
    {"privacy_url", "KNEAD_PRIVACY_URL", KNEAD_BUILD_PRIVACY_URL},
    // "low", "medium" or "high"; empty leaves the device's default (engine/app/Quality.h).
    {"quality", "KNEAD_QUALITY", ""},
    // "off" keeps the quality where it started (engine/render/AdaptiveQuality.h).
    {"adaptive_quality", "KNEAD_ADAPTIVE_QUALITY", ""},
};

// Guards the three variables below; FileValuesLocked expects the caller to hold it and returns a
// reference into the shared map, so use the result before letting go.
std::mutex g_mutex;
bool g_fileLoaded = false;
std::string g_fileDir;  // the data folder the cached file came from
std::map<std::string, std::string> g_fileValues;

const SettingInfo* Find(const std::string& name) {
    for (const SettingInfo& info : kSettings) {
        if (name == info.name) return &info;
    }
    return nullptr;
}

// Reads settings.json once per data folder; a broken file is reported and ignored as a whole.
const std::map<std::string, std::string>& FileValuesLocked() {
    const std::string& dir = DataDir();
    if (g_fileLoaded && g_fileDir == dir) return g_fileValues;
    // Marked as loaded before the read, so a missing or broken file is not read and warned about
    // again on every Setting call.
    g_fileLoaded = true;
    g_fileDir = dir;
    g_fileValues.clear();

    std::string path = (std::filesystem::path(dir) / "settings.json").string();
    std::string readError;
    std::optional<std::string> text = ReadFile(path, &readError);
    if (!text) {
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link counts as a file that cannot be
        // read and is reported, while a plain missing file stays quiet.
        if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
            Log::Warning("Settings: " + readError + "; using the other sources");
        }
        return g_fileValues;
    }
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::exception& e) {
        Log::Warning("Settings: " + path + " is not valid JSON (" + e.what() + "); ignoring it");
        return g_fileValues;
    }
    if (!doc.is_object()) {
        Log::Warning("Settings: " + path + " does not hold a JSON object; ignoring it");
        return g_fileValues;
    }
    // A bad entry drops only itself. The warnings give the key and leave out the value, which may
    // be secret.
    for (const auto& [key, value] : doc.items()) {
        if (!Find(key)) {
            Log::Warning("Settings: " + path + ": unknown setting \"" + key + "\" ignored");
        } else if (!value.is_string()) {
            Log::Warning("Settings: " + path + ": \"" + key + "\" must be a text; ignored");
        } else {
            g_fileValues[key] = value.get<std::string>();
        }
    }
    return g_fileValues;
}

}  // namespace

std::string Setting(const std::string& name) {
    const SettingInfo* info = Find(name);
    if (!info) {
        Log::Warning("Settings: unknown setting \"" + name + "\"");
        return {};
    }
    if (const char* env = std::getenv(info->environment)) return env;
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto& fileValues = FileValuesLocked();
    auto it = fileValues.find(name);
    // The copy is made while the lock is still held.
    if (it != fileValues.end()) return it->second;
    return info->buildValue;
}

void ReloadSettings() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_fileLoaded = false;
    g_fileValues.clear();
}

}  // namespace knead
