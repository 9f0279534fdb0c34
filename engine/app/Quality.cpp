// How a run picks its quality level.
#include "engine/app/Quality.h"

#include "engine/app/CommandLine.h"
#include "engine/app/Settings.h"
#include "engine/base/Log.h"

namespace knead {

// Tries the command line first, where a name that cannot be parsed is passed over without a
// warning, while a bad one from the settings is logged before the device's default is used.
QualityLevel ChosenQuality(const Options& options) {
    QualityLevel level;
    if (!options.quality.empty() && ParseQuality(options.quality, level)) return level;
    std::string setting = Setting("quality");
    if (!setting.empty()) {
        if (ParseQuality(setting, level)) return level;
        Log::Warning("Settings: quality \"" + setting + "\" is not low, medium or high; using the default");
    }
    return DefaultQuality(ThisDevice());
}

}  // namespace knead
