// Frame times of a windowed run, for --frame-stats: the median and 99th percentile, the worst
// frame, and per scene the worst frame after the scene's first (a scene's first frame loads
// and uploads what it shows, also when the scene shown is loaded again, as between levels;
// every later one should be steady).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/backends/gl/GlFrameCounters.h"
#include "engine/backends/gl/GlRenderer.h"

namespace knead {

class FrameStats {
public:
    // Frame `frame` (from 1) took `ms` milliseconds of work in scene `scene`; `load` when it
    // drew a scene just loaded (a frame of a scene other than the last one's always does).
    void Add(int64_t frame, double ms, const std::string& scene, bool load = false);
    // Lines of text for the end of the run; `peakMemoryMb` <= 0 leaves memory out.
    std::string Report(double peakMemoryMb) const;
    // The frames that count as stalls after their scene's first frame: over `limitMs`.
    int CountOver(double limitMs) const;

    // What frame of play (not a load frame) in moment `moment` asked of the renderer, with its
    // overdraw when it was measured (null otherwise).
    void AddRender(const std::string& moment, double ms, const GlFrameCounters& counters,
                   const OverdrawFigure* overdraw = nullptr);
    // One line per moment, in the order they came: frames, median frame time, the median and
    // the most of draw calls, triangles, program and state changes, the frames that drew the
    // shadow map, the most texture and buffer memory, and the overdraw measured (mean of the
    // frames' averages, worst region). Empty without render figures.
    std::string RenderReport() const;

    struct Frame {
        int64_t number = 0;
        double ms = 0;
        int scene = 0;       // index into scenes_
        bool first = false;  // the first frame since the scene was loaded (or loaded again)
    };
    const std::vector<Frame>& Frames() const { return frames_; }

private:
    std::vector<Frame> frames_;
    std::vector<std::string> scenes_;
    std::string lastScene_;
    struct Moment {
        std::string name;
        std::vector<double> ms;
        std::vector<GlFrameCounters> counters;
        std::vector<OverdrawFigure> overdraw;
    };
    std::vector<Moment> moments_;
};

}  // namespace knead
