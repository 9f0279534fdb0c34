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

// The render table: one line per moment in the order they came, medians and the most of each
// counter, the frames that drew the shadow map, the most memory, and the overdraw measured.
TEST(FrameStats, ReportsWhatEachMomentDraws) {
    FrameStats stats;
    auto counters = [](int draws, int64_t triangles, int shadow) {
        GlFrameCounters c;
        c.drawCalls = draws;
        c.triangles = triangles;
        c.shadowDrawCalls = draws / 10;
        c.uiDrawCalls = 5;
        c.programChanges = 2;
        c.stateChanges = 10;
        c.shadowMapRenders = shadow;
        c.textureBytes = 3 * 1024 * 1024;
        c.bufferBytes = 1024 * 1024;
        return c;
    };
    EXPECT_EQ(stats.RenderReport(), "");
    stats.AddRender("mixing", 10, counters(100, 5000, 1));
    stats.AddRender("mixing", 30, counters(120, 7000, 1));
    stats.AddRender("mixing", 20, counters(110, 6000, 0));
    OverdrawFigure measured{1.5, 4.0, 9};
    stats.AddRender("modeling", 5, counters(40, 2000, 0), &measured);
    const std::string report = stats.RenderReport();
    const std::string mixing =
        "  mixing: 3 frames, 20.0 ms; draws 110/120 (shadow 11/12, UI 5/5), triangles 6000/7000, programs 2/2, states 10/10; shadow map 2 "
        "frames; textures 3.0 MB, buffers 1.0 MB\n";
    EXPECT_NE(report.find(mixing), std::string::npos) << report;
    EXPECT_NE(report.find("  modeling: 1 frames, 5.0 ms; draws 40/40"), std::string::npos) << report;
    EXPECT_NE(report.find("; overdraw 1.50, worst region 4.00 (1 frames)\n"), std::string::npos) << report;
    EXPECT_LT(report.find("mixing:"), report.find("modeling:"));
    stats.Add(1, 10, "MAIN");
    EXPECT_NE(stats.Report(0).find(mixing), std::string::npos) << "the frame report carries the table";
}

// The launch line: launch to interactive, the first frame's share of it and its parts, against the
// scene's ordinary frames (its first left out), and the loader frames that prepared it.
TEST(FrameStats, ReportsTheLaunchAgainstTheScenesOrdinaryFrames) {
    FrameStats stats;
    stats.Add(1, 100, "Loader", true);
    stats.Add(2, 200, "Loader");
    stats.Add(3, 60, "MAIN", true);
    for (int i = 0; i < 5; ++i) stats.Add(4 + i, 18 + i, "MAIN");  // 18..22 ms: median 20
    EXPECT_EQ(stats.Report(0).find("launch:"), std::string::npos) << "no line before the launch is known";
    FrameStats::Launch launch;
    launch.interactiveMs = 800;
    launch.frame = 3;
    launch.scene = "MAIN";
    launch.firstFrameMs = 60;
    launch.worldMs = 12;
    launch.drawMs = 40;
    launch.finishMs = 5;
    launch.programsBuilt = 2;
    launch.newTextureBytes = 3 * 1024 * 1024 / 2;
    launch.newBufferBytes = 0;
    launch.preparingFrames = 9;
    launch.preparingMs = 310;
    stats.SetLaunch(launch);
    EXPECT_NE(stats.Report(0).find("launch: interactive after 800 ms (frame 3, scene MAIN); its first frame 60.0 ms, "
                                   "8 % of that (world 12.0, draw 40.0, GPU finish 5.0 ms; made 2 programs, 1.50 MB of textures, 0.00 MB of "
                                   "buffers), 3.0 times the scene's "
                                   "median frame of 20.0 ms; prepared over 9 loader frames (310.0 ms) before it\n"),
              std::string::npos)
        << stats.Report(0);
}

}  // namespace
}  // namespace knead
