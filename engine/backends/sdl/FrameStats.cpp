// Frame-time bookkeeping and its report.
#include "engine/backends/sdl/FrameStats.h"

#include <algorithm>
#include <cstdio>

namespace knead {

namespace {
// Collects one record per frame and turns them into a text report at the end of a run. Add stores
// the time, the scene's index and whether the frame was the first after a load; Report and
// CountOver only read those records. First frames count in the overall median, percentile and
// worst frame, but not in the per-scene lines or the stall counts.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    // v is the function's own copy, so sorting leaves the caller's order alone.
    std::sort(v.begin(), v.end());
    // Adding 0.5 rounds to the nearest rank: of 10 values, p = 0.99 gives 9.41, so index 9, the
    // largest.
    size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
}  // namespace

void FrameStats::Add(int64_t frame, double ms, const std::string& scene, bool load) {
    Frame f;
    f.number = frame;
    f.ms = ms;
    // Scenes A, A, B, A mark frames 1, 3 and 4 as first: coming back to a scene counts as loading
    // it again.
    f.first = frames_.empty() || scene != lastScene_ || load;
    auto it = std::find(scenes_.begin(), scenes_.end(), scene);
    if (it == scenes_.end()) {
        scenes_.push_back(scene);
        // push_back may move the storage, so the iterator is taken anew before the index is worked
        // out.
        it = scenes_.end() - 1;
    }
    f.scene = static_cast<int>(it - scenes_.begin());
    lastScene_ = scene;
    frames_.push_back(f);
}

void FrameStats::AddRender(const std::string& moment, double ms, const GlFrameCounters& counters,
                           const OverdrawFigure* overdraw) {
    auto it = std::find_if(moments_.begin(), moments_.end(), [&](const Moment& m) { return m.name == moment; });
    if (it == moments_.end()) {
        moments_.push_back(Moment{moment, {}, {}, {}});
        it = moments_.end() - 1;
    }
    it->ms.push_back(ms);
    it->counters.push_back(counters);
    if (overdraw) it->overdraw.push_back(*overdraw);
}

std::string FrameStats::RenderReport() const {
    if (moments_.empty()) return {};
    std::string out =
        "render by moment: frames, median ms; draw calls (of them the shadow map's and the UI's), triangles, program changes, state changes (median/most); "
        "frames drawing the shadow map; texture and buffer MB (most); overdraw (mean, worst region, frames measured)\n";
    for (const Moment& m : moments_) {
        auto column = [&](auto field) {
            std::vector<double> v;
            v.reserve(m.counters.size());
            for (const GlFrameCounters& c : m.counters) v.push_back(static_cast<double>(field(c)));
            return Format("%.0f", Percentile(v, 0.5)) + "/" + Format("%.0f", *std::max_element(v.begin(), v.end()));
        };
        int shadowFrames = 0;
        double textureMb = 0, bufferMb = 0;
        for (const GlFrameCounters& c : m.counters) {
            shadowFrames += c.shadowMapRenders;
            textureMb = std::max(textureMb, static_cast<double>(c.textureBytes) / (1024.0 * 1024.0));
            bufferMb = std::max(bufferMb, static_cast<double>(c.bufferBytes) / (1024.0 * 1024.0));
        }
        out += "  " + m.name + ": " + std::to_string(m.counters.size()) + " frames, " + Format("%.1f", Percentile(m.ms, 0.5)) +
               " ms; draws " + column([](const GlFrameCounters& c) { return c.drawCalls; }) + " (shadow " +
               column([](const GlFrameCounters& c) { return c.shadowDrawCalls; }) + ", UI " +
               column([](const GlFrameCounters& c) { return c.uiDrawCalls; }) + "), triangles " +
               column([](const GlFrameCounters& c) { return c.triangles; }) + ", programs " +
               column([](const GlFrameCounters& c) { return c.programChanges; }) + ", states " +
               column([](const GlFrameCounters& c) { return c.stateChanges; }) + "; shadow map " +
               std::to_string(shadowFrames) + " frames; textures " + Format("%.1f", textureMb) + " MB, buffers " +
               Format("%.1f", bufferMb) + " MB";
        if (m.counters.front().processCpuMs > 0) {
            std::vector<double> a, b;
            for (const GlFrameCounters& c : m.counters) a.push_back(c.processCpuMs), b.push_back(c.threadCpuMs);
            out += "; cpu ms (median) process " + Format("%.1f", Percentile(a, 0.5)) + ", main " + Format("%.1f", Percentile(b, 0.5));
        }
        if (m.counters.front().timePasses) {
            out += "; pass ms (median)";
            for (int pass = 0; pass < kPassCount; ++pass) {
                std::vector<double> v;
                for (const GlFrameCounters& c : m.counters) v.push_back(c.passMs[pass]);
                out += std::string(pass ? ", " : " ") + GlPassName(pass) + " " + Format("%.1f", Percentile(v, 0.5));
            }
        }
        if (!m.overdraw.empty()) {
            double mean = 0, worst = 0;
            for (const OverdrawFigure& o : m.overdraw) {
                mean += o.average;
                worst = std::max(worst, o.worstRegion);
            }
            mean /= static_cast<double>(m.overdraw.size());
            out += "; overdraw " + Format("%.2f", mean) + ", worst region " + Format("%.2f", worst) + " (" +
                   std::to_string(m.overdraw.size()) + " frames)";
        }
        out += "\n";
    }
    return out;
}

std::string FrameStats::LaunchReport() const {
    if (!launched_) return {};
    const Launch& l = launch_;
    std::vector<double> play;
    auto scene = std::find(scenes_.begin(), scenes_.end(), l.scene);
    for (const Frame& f : frames_)
        if (scene != scenes_.end() && f.scene == static_cast<int>(scene - scenes_.begin()) && !f.first) play.push_back(f.ms);
    std::string out = "launch: interactive after " + Format("%.0f", l.interactiveMs) + " ms (frame " +
                      std::to_string(l.frame) + ", scene " + l.scene + "); its first frame " +
                      Format("%.1f", l.firstFrameMs) + " ms, " +
                      Format("%.0f", l.interactiveMs > 0 ? 100.0 * l.firstFrameMs / l.interactiveMs : 0.0) +
                      " % of that (world " + Format("%.1f", l.worldMs) + ", draw " + Format("%.1f", l.drawMs) +
                      ", GPU finish " + Format("%.1f", l.finishMs) + " ms; made " + std::to_string(l.programsBuilt) +
                      " programs, " + Format("%.2f", static_cast<double>(l.newTextureBytes) / (1024.0 * 1024.0)) +
                      " MB of textures, " + Format("%.2f", static_cast<double>(l.newBufferBytes) / (1024.0 * 1024.0)) +
                      " MB of buffers)";
    if (!play.empty()) {
        const double median = Percentile(play, 0.5);
        out += ", " + Format("%.1f", median > 0 ? l.firstFrameMs / median : 0.0) + " times the scene's median frame of " +
               Format("%.1f", median) + " ms";
    }
    out += "; prepared over " + std::to_string(l.preparingFrames) + " loader frames (" + Format("%.1f", l.preparingMs) +
           " ms) before it\n";
    return out;
}

int FrameStats::CountOver(double limitMs) const {
    return static_cast<int>(
        std::count_if(frames_.begin(), frames_.end(), [&](const Frame& f) { return !f.first && f.ms > limitMs; }));
}

std::string FrameStats::Report(double peakMemoryMb) const {
    std::string out;
    if (frames_.empty()) return "frame stats: no frames\n";
    std::vector<double> all;
    for (const Frame& f : frames_) all.push_back(f.ms);
    out = "frame stats: " + std::to_string(frames_.size()) + " frames, median " + Format("%.1f", Percentile(all, 0.5)) +
          " ms, 99th percentile " + Format("%.1f", Percentile(all, 0.99)) + " ms\n";
    auto worst = std::max_element(frames_.begin(), frames_.end(), [](const Frame& a, const Frame& b) { return a.ms < b.ms; });
    out += "worst frame: " + Format("%.1f", worst->ms) + " ms, frame " + std::to_string(worst->number) + " (scene " +
           scenes_[static_cast<size_t>(worst->scene)] + (worst->first ? ", its first frame" : "") + ")\n";
    for (size_t s = 0; s < scenes_.size(); ++s) {
        const Frame* w = nullptr;
        int count = 0, over = 0;
        for (const Frame& f : frames_) {
            if (f.scene != static_cast<int>(s) || f.first) continue;
            ++count;
            if (f.ms > 50.0) ++over;
            if (!w || f.ms > w->ms) w = &f;
        }
        if (!w) continue;
        out += "scene " + scenes_[s] + ": worst after its first frame " + Format("%.1f", w->ms) + " ms, frame " +
               std::to_string(w->number) + "; " + std::to_string(over) + " of " + std::to_string(count) +
               " frames over 50 ms\n";
    }
    // The slowest frames after their scene's first, in the order they came, to find the moment of play that stalls.
    std::vector<const Frame*> slow;
    for (const Frame& f : frames_)
        if (!f.first && f.ms > 50.0) slow.push_back(&f);
    if (!slow.empty()) {
        constexpr size_t kListed = 12;
        if (slow.size() > kListed) {
            std::partial_sort(slow.begin(), slow.begin() + kListed, slow.end(),
                              [](const Frame* a, const Frame* b) { return a->ms > b->ms; });
            slow.resize(kListed);
        }
        std::sort(slow.begin(), slow.end(), [](const Frame* a, const Frame* b) { return a->number < b->number; });
        out += "frames over 50 ms:";
        for (const Frame* f : slow) out += " " + std::to_string(f->number) + " (" + Format("%.1f", f->ms) + ")";
        out += "\n";
    }
    out += LaunchReport();
    out += RenderReport();
    if (peakMemoryMb > 0) out += "peak memory: " + Format("%.1f", peakMemoryMb) + " MB\n";
    return out;
}

}  // namespace knead
