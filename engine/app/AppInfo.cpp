// App facts: build version, frame-rate target, data-folder resolution and the device id file.
#include "engine/app/AppInfo.h"

#include <knead/BuildConfig.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/io/AtomicFile.h"

#if !defined(_WIN32) && !defined(__ANDROID__)
#include <pwd.h>
#include <unistd.h>
#endif

namespace knead {

namespace {

// Answers questions about the app from process-wide state. The data folder is resolved on demand
// and cached; DeviceUniqueIdentifier builds on it, reading the id file there or making and writing
// a new id. Both take g_mutex at the public entry and share DataDirLocked beneath it. SetDataDir
// only drops the resolved flag, so the next reader does the work. The frame rate is an atomic and
// the provider a plain pointer, both outside the lock.
std::atomic<int> g_targetFrameRate{60};
PlatformDataDirProvider g_platformDataDir = nullptr;

std::mutex g_mutex;  // guards everything below
std::string g_dataDirOverride;
std::string g_dataDir;
bool g_dataDirResolved = false;
std::string g_deviceId;
std::string g_deviceIdDir;  // the data folder g_deviceId was read from

constexpr const char* kDeviceIdFile = "device_id";

// An unset variable and an empty one both come back as empty text, which the callers treat as not
// given.
std::string EnvText(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
    std::string home = EnvText("HOME");
#if !defined(_WIN32) && !defined(__ANDROID__)
    if (home.empty()) {
        // The strings in entry point into buffer, so the path is copied to home before the buffer
        // goes out of scope. A user without an entry gives 0 with found left null, hence the extra
        // test.
        std::array<char, 4096> buffer{};
        passwd entry{};
        passwd* found = nullptr;
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir) {
            home = found->pw_dir;
        }
    }
#endif
    return home;
}

std::string PlatformDataDir() {
#if defined(__ANDROID__)
    // The app's internal storage, known only to the backend that talks to the system.
    return g_platformDataDir ? g_platformDataDir() : std::string();
#elif defined(_WIN32)
    std::string appData = EnvText("APPDATA");
    return appData.empty() ? std::string() : appData + "\\knead";
#elif defined(__APPLE__)
    std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/Library/Application Support/knead";
#else
    // The XDG rules ignore a relative XDG_DATA_HOME.
    std::string xdg = EnvText("XDG_DATA_HOME");
    if (!xdg.empty() && xdg[0] == '/') return xdg + "/knead";
    std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.local/share/knead";
#endif
}

// Fixes the path against the current working directory, so a later change of directory does not
// move it, and folds dots: "/srv/a/../b" becomes "/srv/b". On an error the text is returned as
// given.
std::string Absolute(const std::string& dir) {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(dir, ec);
    return ec ? dir : path.lexically_normal().string();
}

// The caller must hold g_mutex. The first non-empty source wins, and the result is cached until
// SetDataDir. A folder that cannot be created is still cached and returned, so the warning is not
// repeated on each call.
const std::string& DataDirLocked() {
    if (g_dataDirResolved) return g_dataDir;
    std::string dir = g_dataDirOverride;
    if (dir.empty()) dir = EnvText("KNEAD_DATA_DIR");
    if (dir.empty()) dir = PlatformDataDir();
    if (dir.empty()) {
        dir = "knead-data";
        Log::Warning("AppInfo: found no per-user data folder; using ./knead-data");
    }
    dir = Absolute(dir);
    // Strip a trailing separator so that joined paths read cleanly ("a/b/" -> "a/b").
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) Log::Warning("AppInfo: cannot create the data folder " + dir + ": " + ec.message());
    g_dataDir = dir;
    g_dataDirResolved = true;
    return g_dataDir;
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The id file is written with a closing newline, which has to go before the exact 36-character
// test.
std::string Trimmed(const std::string& text) {
    const char* space = " \t\r\n";
    size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

std::string Lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

std::string AppVersion() {
    return KNEAD_VERSION_TEXT;
}

void SetTargetFrameRate(int fps) {
    g_targetFrameRate.store(fps);
}
int TargetFrameRate() {
    return g_targetFrameRate.load();
}

const std::string& DataDir() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return DataDirLocked();
}

void SetPlatformDataDirProvider(PlatformDataDirProvider provider) { g_platformDataDir = provider; }

void SetDataDir(const std::string& dir) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_dataDirOverride = dir;
    // The cached device id needs no reset here: it is stored with its folder, and
    // DeviceUniqueIdentifier compares the two.
    g_dataDirResolved = false;
}

bool IsUuidV4(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !IsHex(text[i])) return false;
    }
    // Character 14 opens the third group and holds the version. Character 19 opens the fourth; the
    // variant fixes its top two bits to 10, which leaves 8, 9, a or b.
    char variant = text[19];
    return text[14] == '4' && (variant == '8' || variant == '9' || variant == 'a' ||
                               variant == 'b' || variant == 'A' || variant == 'B');
}

std::string NewUuidV4() {
    std::array<std::uint8_t, 16> bytes{};
    try {
        std::random_device device;
        for (size_t i = 0; i < bytes.size(); i += 4) {
            std::uint32_t r = device();
            for (size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
        }
    } catch (const std::exception& e) {
        // No system random source: an id mixed from the clock and an address is still unique
        // enough to tell devices apart, which is all it is used for.
        Log::Warning(std::string("AppInfo: no system random source (") + e.what() +
                     "); the device id is made from the clock");
        std::uint64_t seed = static_cast<std::uint64_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count());
        seed ^= reinterpret_cast<std::uintptr_t>(&bytes);
        std::mt19937_64 mix(seed);
        for (size_t i = 0; i < bytes.size(); i += 8) {
            std::uint64_t r = mix();
            for (size_t k = 0; k < 8; ++k) bytes[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
        }
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

std::string DeviceUniqueIdentifier() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Uses DataDirLocked because DataDir() would lock g_mutex a second time on this thread, which
    // std::mutex does not allow.
    const std::string& dir = DataDirLocked();
    if (!g_deviceId.empty() && g_deviceIdDir == dir) return g_deviceId;

    std::string path = (std::filesystem::path(dir) / kDeviceIdFile).string();
    std::string readError;
    if (std::optional<std::string> text = ReadFile(path, &readError)) {
        std::string id = Trimmed(*text);
        if (IsUuidV4(id)) {
            // Kept in lower case to match what NewUuidV4 makes; the file itself is left as it is.
            g_deviceId = Lowered(id);
            g_deviceIdDir = dir;
            return g_deviceId;
        }
        Log::Warning("AppInfo: " + path + " does not hold a device id; making a new one");
    } else {
        std::error_code ec;
        // A missing file is the normal first run and stays quiet. symlink_status does not follow
        // links, so a link to nowhere counts as present and is reported.
        if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
            Log::Warning("AppInfo: " + readError + "; making a new device id");
        }
    }

    std::string id = NewUuidV4();
    std::string writeError;
    if (!WriteFileAtomic(path, id + "\n", &writeError)) {
        Log::Warning("AppInfo: cannot keep the device id (" + writeError +
                     "); it will differ next run");
    }
    // Cached even when the write failed, so the id stays the same for this run while the folder
    // does.
    g_deviceId = id;
    g_deviceIdDir = dir;
    return g_deviceId;
}

}  // namespace knead
