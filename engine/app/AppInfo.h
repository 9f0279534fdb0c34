// Facts about this run of the app: version text, target frame rate, data folder, device id.
#pragma once

#include <string>

namespace knead {

// The version text fixed at build time (KNEAD_VERSION_TEXT).
std::string AppVersion();

// The frame rate the app loop aims for; 60 until set. Zero or less means "no cap" (the loop
// then follows the display's refresh, or runs flat out when headless).
void SetTargetFrameRate(int fps);
int TargetFrameRate();

// The player's data folder, created on first use. Resolution: SetDataDir() (the app passes
// --data-dir), else the KNEAD_DATA_DIR environment variable, else the platform's per-user data
// folder ($XDG_DATA_HOME/knead or ~/.local/share/knead on Linux). Set it at start-up, before
// other threads read it.
const std::string& DataDir();
// A non-empty folder overrides the resolution above (made absolute); an empty one forgets the
// override so that the next DataDir() resolves again.
void SetDataDir(const std::string& dir);
// Where only the system knows the per-user folder (Android's internal storage), the backend
// installs this before the first DataDir().
using PlatformDataDirProvider = std::string (*)();
void SetPlatformDataDirProvider(PlatformDataDirProvider provider);

// A random UUID v4, made once and kept in the file "device_id" in the data folder; made anew
// if that file is missing or does not hold one. Not derived from any hardware identifier.
std::string DeviceUniqueIdentifier();

// True when `text` is a UUID v4 in its 36-character form (either letter case).
bool IsUuidV4(const std::string& text);
// A fresh random UUID v4 in lower case, from the system's random source.
std::string NewUuidV4();

}  // namespace knead
