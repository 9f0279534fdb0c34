// The GL backend of the render model: one frame is the 3D scene from the main camera, then
// the UI canvases on top. With a render scale below 1 or multisampling, the scene is drawn into
// an offscreen target and stretched onto the window; the UI is always drawn at full size.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/RenderQuality.h"
#include "engine/backends/gl/GlSceneRenderer.h"
#include "engine/backends/gl/GlTextureCache.h"
#include "engine/backends/gl/GlUiRenderer.h"

namespace knead {

class World;

// Fragments shaded per screen pixel in one frame, scene and UI together.
struct OverdrawFigure {
    double average = 0;      // over the whole screen
    double worstRegion = 0;  // the highest mean of one region (a square an eighth of the width a side)
    int maxPixel = 0;        // the most fragments of one pixel (counted up to 255)
};
// The figure of a picture of per-pixel counts (rows of `width` bytes).
OverdrawFigure Overdraw(const uint8_t* counts, int width, int height);

class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs a current GL 3.3 core or GLES 3.0 context; false with a message otherwise.
    bool Init(std::string& error);
    // Draws the world into the bound default framebuffer of this many pixels.
    void Render(const World& world, int width, int height);

    // Render scale, multisampling, shadow map size and refresh; takes effect from the next
    // frame. Samples above what the driver offers are lowered to its maximum.
    void SetQuality(const QualitySettings& quality);
    const QualitySettings& Quality() const { return quality_; }
    // The size the 3D scene was last drawn at.
    int SceneWidth() const { return sceneWidth_; }
    int SceneHeight() const { return sceneHeight_; }

    // Leaves objects and everything below them out of the frames drawn until the list is
    // emptied: meshes, skinned meshes, particle effects, their shadows and UI graphics. Only the
    // drawing changes (nothing is deactivated), for tests that compare a frame with and without
    // an object (engine/testing/VisibilityProbe.h). Empty (the default) costs nothing.
    void SetHiddenSubtrees(const std::vector<const Transform*>& roots) {
        scene_.SetHiddenSubtrees(roots);
        ui_.SetHiddenSubtrees(roots);
    }

    // Off: the scene and the UI's plain colour are drawn whole under opaque UI too (tests
    // compare); on by default (GlUiRenderer::Covers, GlSceneRenderer::SetCovers).
    void SetUiCovers(bool on) { ui_.SetCovers(on); }

    bool IsGles() const { return gles_; }
    const std::string& Description() const { return description_; }
    GlSceneRenderer& Scene() { return scene_; }
    GlUiRenderer& Ui() { return ui_; }
    GlTextureCache& Textures() { return textures_; }
    int DrawCallsLastFrame() const { return scene_.DrawCallsLastFrame() + ui_.DrawCallsLastFrame(); }
    // What the last frame drawn by Render asked of the GPU, with the memory held after it.
    const GlFrameCounters& LastFrame() const { return counters_; }
    // Draws the world's frame as it stands once more, counting in a stencil buffer every
    // fragment that passes the depth test (the ones a GPU shades), into an offscreen target of
    // this size (the scene at full scale, whatever the quality, then the UI); the window's
    // picture and LastFrame() are left alone. False where the stencil cannot be read back
    // (GLES): a measuring mode for desktop GL.
    bool MeasureOverdraw(const World& world, int width, int height, OverdrawFigure& out);
    // Measuring mode: the frames after it wait for the GPU around each pass and put each pass's
    // wall time into LastFrame().passMs (KNEAD_PASS_TIMES=1 turns it on at start). Frames are
    // slower in it; for finding which pass a frame's time goes to, not for frame times.
    void SetPassTiming(bool on) { passTiming_ = on ? 1 : 0; }
    // Measuring mode: each frame waits for the GPU at its end (glFinish), so its time holds its
    // own rasterising on a driver that would do it later (a software one whose swap does not
    // wait, as on SDL's offscreen driver), and frames that redraw the shadow map, which wait
    // for the frame before, compare fairly with frames that do not.
    void SetFinishFrames(bool on) { finishFrames_ = on; }

    // Prepares what `world` will draw over several calls, before its first frame is shown (the
    // front end's loader frames): every renderer's meshes and textures, shown or not, the
    // shader programs their slots are drawn with, the particles' and UI images' pictures, the
    // canvases' glyphs, and then, when any of that made something new, a render of the whole
    // frame into the window's back buffer that is never shown, finished, so that the driver's
    // own work at a program's first draws is done too. The world must stay as it is (no frame of
    // it runs) until the preparation is done. Returns the steps queued.
    size_t BeginPreparation(const World& world, int width, int height);
    // Runs the steps until `deadline` has passed (at least one), then waits for the GPU; true
    // once every step is done.
    bool ContinuePreparation(std::chrono::steady_clock::time_point deadline);
    bool Preparing() const { return !preparation_.empty(); }
    void CancelPreparation() { preparation_.clear(); }

private:
    bool EnsureTargets(int width, int height, int samples);
    void ReleaseTargets();
    void TakeMemory();
    // Texture bytes outside the picture cache: glyph atlases, the shadow map, the scene target.
    int64_t OtherTextureBytes() const;
    int64_t OtherBufferBytes() const;
    // What the caches had made when a frame began, for its counters of new things.
    struct MadeSoFar {
        int programs = 0;
        int64_t textures = 0, buffers = 0, otherTextures = 0, otherBuffers = 0;
    };
    MadeSoFar Made();
    void CountMadeSince(const MadeSoFar& before);
    void QueueProgramSteps();
    // Hands the scene the screen the UI prepared for this frame covers.
    void PassCovers(int width, int height);

    bool gles_ = false;
    std::vector<GlSceneRenderer::Cover> covers_;  // the frame's, in the scene's coordinates
    std::string description_;
    GlTextureCache textures_;
    GlSceneRenderer scene_;
    GlUiRenderer ui_;
    QualitySettings quality_;
    int maxSamples_ = 0;
    int sceneWidth_ = 0, sceneHeight_ = 0;
    // The offscreen scene: drawn into `drawFbo_` (multisampled renderbuffers when samples > 0),
    // resolved into `resolveFbo_` when multisampled, then stretched onto the window.
    GLuint drawFbo_ = 0, colorRb_ = 0, depthRb_ = 0;
    GLuint resolveFbo_ = 0, resolveRb_ = 0;
    int targetWidth_ = 0, targetHeight_ = 0, targetSamples_ = -1;
    bool targetsBroken_ = false;
    bool finishFrames_ = false;
    int passTiming_ = 0;  // 1: passes timed; 2: CPU clocks only
    double lastProcessCpu_ = 0, lastThreadCpu_ = 0;
    GlFrameCounters counters_;
    // The overdraw count's target, made on first use.
    GLuint countFbo_ = 0, countColor_ = 0, countDepthStencil_ = 0;
    int countWidth_ = 0, countHeight_ = 0;
    std::vector<uint8_t> countPixels_;
    // The preparation's steps, in order, and what they work on.
    std::deque<std::function<void()>> preparation_;
    const World* preparing_ = nullptr;
    int prepareWidth_ = 0, prepareHeight_ = 0;
    bool preparedShadows_ = false;
    uint32_t preparedVariants_ = 0;
    MadeSoFar preparationStart_;
};

}  // namespace knead
