// Adaptive quality: on a device that cannot hold the frame budget of its quality, the renderer's
// settings step down (multisampling off, then the render scale in eighths to a half, then the
// shadow map's size to 512, then no shadows) until it does, and step back up when there is
// headroom. The decision reads only the frame times it is given and their clock, so tests drive
// it with a stand-in clock. One step at a time, at most one a second: a change of scale or map
// size is one frame's work, not a visible hitch.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/render/RenderQuality.h"

namespace knead {

class AdaptiveQuality {
public:
    struct Config {
        double budgetMs = 33.3;     // a frame over this is late
        double downSeconds = 2.0;   // most frames late for this long: a step down
        double settleSeconds = 1.0; // after a step down, late frames for this long: the next one
        double upSeconds = 4.0;     // every frame under headroom × budget for this long: a step up
        double headroom = 0.6;
        double backOffSeconds = 60; // the most a step up waits after it failed (doubling from upSeconds)
    };

    explicit AdaptiveQuality(const QualitySettings& start) : AdaptiveQuality(start, Config{}) {}
    AdaptiveQuality(const QualitySettings& start, const Config& config);

    // One frame's work in milliseconds, ending at `now` seconds; true when the settings changed
    // (read Current()). A frame that loaded a scene should not be given.
    bool AddFrame(double frameMs, double now);

    // A load began or ended (a scene load, a loading screen): the frames before it say nothing
    // about the frames after it, so a whole window is judged afresh from `now`.
    void Restart(double now) {
        samples_.clear();
        changedAt_ = now;
    }

    const QualitySettings& Current() const { return ladder_[step_]; }
    // 0 is the starting quality, higher is lower.
    size_t Step() const { return step_; }
    size_t StepCount() const { return ladder_.size(); }
    const QualitySettings& StepSettings(size_t step) const { return ladder_[step]; }

private:
    struct Sample {
        double ms, at;
    };
    bool Change(size_t step, double now);

    Config config_;
    std::vector<QualitySettings> ladder_;
    std::vector<Sample> samples_;  // the frames since the last change, oldest first
    size_t step_ = 0;
    double changedAt_ = -1;
    bool lastWasDown_ = false;
    double upWait_ = 0;          // seconds of headroom before the next step up
    size_t lastUpFrom_ = 0;      // the step the last step up left
    double lastUpAt_ = -1e9;
};

}  // namespace knead
