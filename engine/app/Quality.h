// The rendering quality a run uses (the levels themselves are in engine/render/RenderQuality.h).
#pragma once

#include "engine/render/RenderQuality.h"

namespace knead {

struct Options;

// The level of this run: --quality, then "quality" in settings.json (or KNEAD_QUALITY), then
// the device's default. An unknown name in the settings is a warning and falls through.
QualityLevel ChosenQuality(const Options& options);

}  // namespace knead
