// The frame pacer's schedule: early frames wait for their deadline, late ones start the next
// frame at once and never pay a second period.
#include <gtest/gtest.h>

#include <vector>

#include "engine/backends/sdl/FramePacer.h"

namespace knead {
namespace {

constexpr double kPeriod = 1.0 / 60.0;

// Runs frames of the given lengths back to back from t = 0 and gives the wall time they take,
// waits included.
double RunFrames(FramePacer& pacer, const std::vector<double>& work) {
    double t = 0;
    for (double w : work) {
        t += w;
        double wait = pacer.WaitAfterFrame(t, kPeriod);
        EXPECT_GE(wait, 0.0);
        EXPECT_LE(wait, kPeriod + 1e-12);
        t += wait;
    }
    return t;
}

TEST(FramePacer, FramesOverBudgetRunAtTheirOwnLength) {
    // 17.8 ms and 22.9 ms of drawing at 60 frames a second: each frame must take its own time.
    for (double work : {0.0178, 0.0229, 0.040}) {
        FramePacer pacer;
        std::vector<double> frames(120, work);
        EXPECT_NEAR(RunFrames(pacer, frames), 120 * work, 1e-9) << work;
    }
}

TEST(FramePacer, EarlyFramesKeepTheRate) {
    FramePacer pacer;
    std::vector<double> frames(120, 0.005);
    // The first frame sets the schedule; every later one ends on its deadline.
    EXPECT_NEAR(RunFrames(pacer, frames), 0.005 + 119 * kPeriod, 1e-9);
}

TEST(FramePacer, ALateFrameIsNotMadeUpByShortWaits) {
    FramePacer pacer;
    EXPECT_EQ(pacer.WaitAfterFrame(0.0, kPeriod), 0.0);
    EXPECT_NEAR(pacer.WaitAfterFrame(0.004, kPeriod), kPeriod - 0.004, 1e-12);
    // The next frame ends 50 ms later, three periods late: no wait...
    double t = kPeriod + 0.050;
    EXPECT_EQ(pacer.WaitAfterFrame(t, kPeriod), 0.0);
    // ...and the one after waits a whole period from there, not a burst to catch up.
    EXPECT_NEAR(pacer.WaitAfterFrame(t + 0.002, kPeriod), kPeriod - 0.002, 1e-12);
}

TEST(FramePacer, NoRateAndResetMeanNoWait) {
    FramePacer pacer;
    pacer.WaitAfterFrame(0.0, kPeriod);
    EXPECT_EQ(pacer.WaitAfterFrame(0.001, 0.0), 0.0);
    pacer.WaitAfterFrame(1.0, kPeriod);
    pacer.Reset();
    EXPECT_EQ(pacer.WaitAfterFrame(1.001, kPeriod), 0.0);  // counted as a first frame again
}

}  // namespace
}  // namespace knead
