// Per-build settings (analytics keys and servers, legal page addresses) with run-time overrides.
#pragma once

#include <string>

namespace knead {

// The value of a per-build setting. Names: "analytics_key", "analytics_server",
// "game_analytics_key", "game_analytics_server", "terms_url", "privacy_url", "quality", "adaptive_quality".
// The first source that has the setting wins, even when its value is empty (so a tester can
// blank a built-in value): the environment (KNEAD_ANALYTICS_KEY, KNEAD_ANALYTICS_SERVER,
// KNEAD_GAME_ANALYTICS_KEY, KNEAD_GAME_ANALYTICS_SERVER, KNEAD_TERMS_URL, KNEAD_PRIVACY_URL,
// KNEAD_QUALITY, KNEAD_ADAPTIVE_QUALITY),
// then settings.json in the data folder (an object of texts keyed by the names above), then the
// value fixed at build time. An unknown name gives an empty text and a warning.
// Values may be keys: never log them.
std::string Setting(const std::string& name);

// Forgets the settings.json read so far; the next Setting() reads it again.
void ReloadSettings();

}  // namespace knead
