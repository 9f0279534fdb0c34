// How a run picks its quality level.
#include "engine/app/Quality.h"

#include "engine/app/CommandLine.h"
#include "engine/app/Settings.h"
#include "engine/base/Log.h"

namespace knead {

namespace {
bool Fixed(std::string& name) {
    if (name.rfind("fixed-", 0) != 0) return false;
    name = name.substr(6);
    return true;
}
}  // namespace

QualityLevel ChosenQuality(const Options& options) {
    QualityLevel level;
    std::string option = options.quality;
    Fixed(option);
    if (!option.empty() && ParseQuality(option, level)) return level;
    std::string setting = Setting("quality");
    Fixed(setting);
    if (!setting.empty()) {
        if (ParseQuality(setting, level)) return level;
        Log::Warning("Settings: quality \"" + setting + "\" is not low, medium or high; using the default");
    }
    return DefaultQuality(ThisDevice());
}

bool AdaptiveQualityOn(const Options& options) {
    std::string option = options.quality;
    if (Fixed(option)) return false;
    if (options.quality.empty()) {
        std::string setting = Setting("quality");
        if (Fixed(setting)) return false;
    }
    if (Setting("adaptive_quality") == "off") return false;
    return options.screenshotFile.empty() && options.recordFile.empty() && options.replayFile.empty();
}

}  // namespace knead
