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

    // The launch: from the process's start to the end of the first frame after which a touch
    // can press something (a shown, interactable button), with the parts of the first frame of
    // that frame's scene and the loader frames that prepared it (the scene's load and its uploads
    // and shader builds, while the last picture stays on screen).
    struct Launch {
        double interactiveMs = 0;  // launch to the swap of the interactive frame
        int64_t frame = 0;         // the interactive frame's number
        std::string scene;
        // The scene's first frame: all of it, and its events and world frame, its drawing and its
        // wait for the GPU.
        double firstFrameMs = 0, worldMs = 0, drawMs = 0, finishMs = 0;
        // What the first frame made (GlFrameCounters): programs built, new texture and buffer bytes.
        int programsBuilt = 0;
        int64_t newTextureBytes = 0, newBufferBytes = 0;
        int preparingFrames = 0;  // loader frames after the scene was loaded, before it was drawn
        double preparingMs = 0;
    };
    void SetLaunch(const Launch& launch) {
        launch_ = launch;
        launched_ = true;
    }
    // "launch: …" with the scene's median frame after its first for scale; empty before
    // SetLaunch.
    std::string LaunchReport() const;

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
    Launch launch_;
    bool launched_ = false;
};

}  // namespace knead
