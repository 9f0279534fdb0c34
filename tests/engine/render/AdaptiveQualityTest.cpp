// Adaptive quality against a stand-in frame clock: a device whose frame cost follows the
// settings (the scene's pixels, multisampling, the shadow map), driven frame by frame.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/AdaptiveQuality.h"

using namespace knead;

namespace {

// What a frame costs a device at these settings: `pixelMs` for the full-scale scene, twice that
// multisampled four times, and the shadow pass by its map's size.
struct StandInDevice {
    double pixelMs = 50;
    double shadowMs = 8;
    double Cost(const QualitySettings& q) const {
        double ms = pixelMs * q.renderScale * q.renderScale * (q.msaaSamples > 0 ? 2.0 : 1.0);
        if (q.shadows) ms += shadowMs * (q.shadowMapSize / 1024.0) * (q.shadowMapSize / 1024.0);
        return ms + 2;  // the simulation and the UI
    }
};

// Runs `seconds` of frames: each lasts what it costs (at least a 60 Hz period). Returns the
// number of changes; `settledAt` is when the last one came.
int Play(AdaptiveQuality& aq, const StandInDevice& device, double& clock, double seconds, double* settledAt = nullptr) {
    int changes = 0;
    const double end = clock + seconds;
    while (clock < end) {
        const double ms = device.Cost(aq.Current());
        clock += std::max(ms, 1000.0 / 60) / 1000.0;
        if (aq.AddFrame(ms, clock)) {
            ++changes;
            if (settledAt) *settledAt = clock;
        }
    }
    return changes;
}

QualitySettings High() {
    QualitySettings q;
    q.renderScale = 1;
    q.msaaSamples = 4;
    q.shadowMapSize = 2048;
    return q;
}

TEST(AdaptiveQuality, TheLadderStepsOneThingAtATime) {
    AdaptiveQuality aq(High());
    ASSERT_EQ(aq.StepCount(), 9u);
    EXPECT_EQ(aq.StepSettings(1).msaaSamples, 0);
    EXPECT_FLOAT_EQ(aq.StepSettings(1).renderScale, 1.0f);
    EXPECT_FLOAT_EQ(aq.StepSettings(5).renderScale, 0.5f);
    EXPECT_EQ(aq.StepSettings(5).shadowMapSize, 2048);
    EXPECT_EQ(aq.StepSettings(7).shadowMapSize, 512);
    EXPECT_TRUE(aq.StepSettings(7).shadows);
    EXPECT_FALSE(aq.StepSettings(8).shadows);
    // Low starts lower: no multisampling to drop, a scale of 0.75.
    QualitySettings low;
    low.renderScale = 0.75f;
    low.shadowMapSize = 1024;
    EXPECT_EQ(AdaptiveQuality(low).StepCount(), 1u + 2 + 1 + 1);
}

// Started at high on a device that holds 33 ms only near a scale of 0.6 without multisampling,
// it steps down within a few seconds, stays there without going back and forth, and steps back up when the
// scene gets lighter.
TEST(AdaptiveQuality, StepsDownUntilTheBudgetHoldsAndBackUpWithHeadroom) {
    AdaptiveQuality aq(High());
    StandInDevice device;
    double clock = 0, settledAt = 0;
    Play(aq, device, clock, 20, &settledAt);
    EXPECT_LT(device.Cost(aq.Current()), 33.3) << "step " << aq.Step();
    EXPECT_LT(settledAt, 8.0) << "settled within a few seconds";
    EXPECT_GE(aq.Step(), 2u);
    EXPECT_LT(aq.Step(), aq.StepCount() - 1) << "no further down than needed";
    // Held for a minute: a step up that fails is tried less and less often.
    const size_t held = aq.Step();
    const int changes = Play(aq, device, clock, 60);
    EXPECT_LE(changes, 6) << "no back and forth";
    EXPECT_GE(aq.Step(), held - 1);
    EXPECT_LT(device.Cost(aq.Current()), 33.3);
    // A lighter scene: back to the top, one step at a time.
    device.pixelMs = 8;
    device.shadowMs = 2;
    Play(aq, device, clock, 90);
    EXPECT_EQ(aq.Step(), 0u);
}

TEST(AdaptiveQuality, ADeviceWithinBudgetKeepsItsQuality) {
    AdaptiveQuality aq(High());
    StandInDevice device;
    device.pixelMs = 10;  // 30 ms at high
    device.shadowMs = 2;
    double clock = 0;
    EXPECT_EQ(Play(aq, device, clock, 30), 0);
    EXPECT_EQ(aq.Step(), 0u);
}

// A few slow frames (a window opening, a burst of particles) are not a slow device.
TEST(AdaptiveQuality, ShortStallsChangeNothing) {
    AdaptiveQuality aq(High());
    double clock = 0;
    for (int i = 0; i < 600; ++i) {
        const double ms = (i % 60) < 20 ? 80.0 : 16.0;  // a third of each second late
        clock += std::max(ms, 1000.0 / 60) / 1000.0;
        EXPECT_FALSE(aq.AddFrame(ms, clock)) << "frame " << i;
    }
}

// The lowest step is the floor however slow the device.
TEST(AdaptiveQuality, StopsAtTheLowestStep) {
    AdaptiveQuality aq(High());
    StandInDevice device;
    device.pixelMs = 400;
    double clock = 0;
    Play(aq, device, clock, 60);
    EXPECT_EQ(aq.Step(), aq.StepCount() - 1);
    EXPECT_FALSE(aq.Current().shadows);
}

}  // namespace

namespace {

// Frames before a load say nothing about those after it: late frames just before it and a
// second of them after it are not two seconds of a slow device.
TEST(AdaptiveQuality, ALoadStartsTheJudgementAfresh) {
    AdaptiveQuality aq(High());
    double clock = 0;
    auto late = [&](double seconds) {
        bool changed = false;
        for (double end = clock + seconds; clock < end;) {
            clock += 0.05;
            changed |= aq.AddFrame(50, clock);
        }
        return changed;
    };
    EXPECT_FALSE(late(1.9));
    aq.Restart(clock);
    EXPECT_FALSE(late(1.9));
    EXPECT_TRUE(late(0.2));
    EXPECT_EQ(aq.Step(), 1u);
}

}  // namespace
