// settings.json in the data folder, read for every setting name.
#include "FuzzSupport.h"
#include "engine/app/AppInfo.h"
#include "engine/app/Settings.h"

// Replaces settings.json in the scratch folder with the input, rereads the settings and looks up a
// fixed list of names.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = [] {
        knead::fuzz::Quiet();
        // Cleared once per process, so values inherited from the shell cannot affect the lookups.
        for (const char* v : {"KNEAD_ANALYTICS_KEY", "KNEAD_ANALYTICS_SERVER", "KNEAD_GAME_ANALYTICS_KEY",
                              "KNEAD_GAME_ANALYTICS_SERVER", "KNEAD_TERMS_URL", "KNEAD_PRIVACY_URL", "KNEAD_QUALITY"})
            unsetenv(v);
        knead::SetDataDir(knead::fuzz::Scratch());
        return true;
    }();
    (void)init;
    knead::fuzz::WriteFile(knead::fuzz::Scratch() + "/settings.json", data, size);
    // One process handles many inputs, so the new file must be reread before the lookups.
    knead::ReloadSettings();
    for (const char* name : {"analytics_key", "analytics_server", "game_analytics_key", "game_analytics_server",
                             "terms_url", "privacy_url", "quality"})
        (void)knead::Setting(name);
    return 0;
}
