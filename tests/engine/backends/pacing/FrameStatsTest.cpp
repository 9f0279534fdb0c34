// The --frame-stats report: a scene's first frame (its load) is told apart from the stalls after it.
#include <gtest/gtest.h>

#include "engine/backends/sdl/FrameStats.h"

namespace knead {
namespace {

TEST(FrameStats, WorstFrameAfterEachSceneFirstIsNamedWithItsFrame) {
    FrameStats stats;
    const struct {
        double ms;
        const char* scene;
        bool load;
    } frames[] = {{900, "Loader", true}, {20, "Loader", false}, {700, "MAIN", true},  {30, "MAIN", false},
                  {80, "MAIN", false},   {25, "MAIN", false},   {600, "MAIN2", true}, {10, "MAIN2", false},
                  {400, "MAIN", false},  {60, "MAIN", false},   {300, "MAIN", true},  {20, "MAIN", false}};
    int64_t n = 0;
    for (const auto& f : frames) stats.Add(++n, f.ms, f.scene, f.load);
    const std::string report = stats.Report(123.4);
    // The loads (a scene's first frame, also when it comes back, and a scene loaded again while
    // it is shown, as between levels) are not stalls. A change of scene is a load even unflagged.
    EXPECT_NE(report.find("worst frame: 900.0 ms, frame 1 (scene Loader, its first frame)"), std::string::npos) << report;
    EXPECT_NE(report.find("scene MAIN: worst after its first frame 80.0 ms, frame 5; 2 of 5 frames over 50 ms"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("scene Loader: worst after its first frame 20.0 ms, frame 2; 0 of 1"), std::string::npos) << report;
    // The stalls are listed by frame number, loads left out.
    EXPECT_NE(report.find("frames over 50 ms: 5 (80.0) 10 (60.0)\n"), std::string::npos) << report;
    EXPECT_NE(report.find("peak memory: 123.4 MB"), std::string::npos) << report;
    EXPECT_EQ(stats.CountOver(50), 2);
    EXPECT_EQ(FrameStats().Report(0), "frame stats: no frames\n");
}

TEST(FrameStats, ListsOnlyTheSlowestStallsInTheOrderTheyCame) {
    FrameStats stats;
    stats.Add(1, 500, "MAIN");
    for (int i = 0; i < 20; ++i) stats.Add(2 + i, 51 + i, "MAIN");  // frames 2..21, 51..70 ms
    const std::string report = stats.Report(0);
    // Twelve listed: the slowest twelve are frames 10..21, shown by frame number.
    EXPECT_NE(report.find("frames over 50 ms: 10 (59.0) 11 (60.0)"), std::string::npos) << report;
    EXPECT_NE(report.find(" 21 (70.0)\n"), std::string::npos) << report;
    EXPECT_EQ(report.find(" 9 (58.0)"), std::string::npos) << report;
}

}  // namespace
}  // namespace knead
