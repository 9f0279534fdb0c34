// The quality ladder and when to move along it.
#include "engine/render/AdaptiveQuality.h"

#include <algorithm>

namespace knead {

AdaptiveQuality::AdaptiveQuality(const QualitySettings& start, const Config& config) : config_(config) {
    upWait_ = config_.upSeconds;
    QualitySettings s = start;
    ladder_.push_back(s);
    if (s.msaaSamples > 0) {
        s.msaaSamples = 0;
        ladder_.push_back(s);
    }
    while (s.renderScale > 0.5f + 1e-4f) {
        s.renderScale = std::max(0.5f, s.renderScale - 0.125f);
        ladder_.push_back(s);
    }
    if (s.shadows) {
        while (s.shadowMapSize > 512) {
            s.shadowMapSize = std::max(512, s.shadowMapSize / 2);
            ladder_.push_back(s);
        }
        s.shadows = false;
        ladder_.push_back(s);
    }
    samples_.reserve(1024);
}

bool AdaptiveQuality::Change(size_t step, double now) {
    if (step > step_) {
        // A step down soon after a step up from here: that step was too much; wait longer before
        // trying it again.
        if (step == lastUpFrom_ && now - lastUpAt_ < config_.upSeconds + config_.downSeconds)
            upWait_ = std::min(upWait_ * 2, config_.backOffSeconds);
    } else {
        lastUpFrom_ = step_;
        lastUpAt_ = now;
    }
    lastWasDown_ = step > step_;
    step_ = step;
    changedAt_ = now;
    samples_.clear();
    return true;
}

bool AdaptiveQuality::AddFrame(double frameMs, double now) {
    if (changedAt_ < 0) changedAt_ = now;
    // Room for a window of frames at any rate: the oldest go once the window is covered.
    const double keep = std::max(config_.downSeconds, std::max(config_.upSeconds, upWait_));
    size_t drop = 0;
    while (drop < samples_.size() && now - samples_[drop].at > keep) ++drop;
    if (drop > 0 || samples_.size() == samples_.capacity())
        samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(std::max<size_t>(drop, 1)));
    samples_.push_back({frameMs, now});
    const double since = now - changedAt_;

    // Down: at least half the frames of the last downSeconds late (the median over budget); right
    // after a step down, settleSeconds of them, so a slow device gets there within seconds.
    const double downWindow = lastWasDown_ ? config_.settleSeconds : config_.downSeconds;
    if (since >= downWindow && step_ + 1 < ladder_.size()) {
        int late = 0, counted = 0;
        for (const Sample& s : samples_) {
            if (now - s.at > downWindow) continue;
            ++counted;
            late += s.ms > config_.budgetMs;
        }
        if (counted > 0 && late * 2 >= counted) return Change(step_ + 1, now);
    }
    // Up: every frame of the wait under headroom.
    if (step_ > 0 && since >= upWait_) {
        bool easy = true;
        for (const Sample& s : samples_)
            if (now - s.at <= upWait_ && s.ms > config_.budgetMs * config_.headroom) easy = false;
        if (easy) return Change(step_ - 1, now);
    }
    // A long stay without trouble forgets earlier failures.
    if (since > config_.backOffSeconds) upWait_ = config_.upSeconds;
    return false;
}

}  // namespace knead
