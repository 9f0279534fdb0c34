// The rendering quality a run uses (the levels themselves are in engine/render/RenderQuality.h).
#pragma once

#include "engine/render/RenderQuality.h"

namespace knead {

struct Options;

// The level of this run: --quality, then "quality" in settings.json (or KNEAD_QUALITY), then
// the device's default. An unknown name in the settings is a warning and falls through.
// "fixed-LEVEL" (option or setting) is LEVEL.
QualityLevel ChosenQuality(const Options& options);
// Whether the run adapts its quality to the frame times (engine/render/AdaptiveQuality.h): yes,
// unless the quality is fixed (--quality fixed-LEVEL, or the setting when no option is given),
// "adaptive_quality" is "off", or the run takes screenshots or records or replays input (its
// pictures must not depend on the machine's speed).
bool AdaptiveQualityOn(const Options& options);

}  // namespace knead
