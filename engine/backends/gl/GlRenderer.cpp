// Backend start-up (version checks), the quality settings and the frame's pass order.
#include "engine/backends/gl/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/base/Log.h"

// Desktop GL's name for reading a stencil buffer back; GLES 3.0's headers (the web build's) lack
// it, and the overdraw count that uses it runs on desktop GL only.
#ifndef GL_STENCIL_INDEX
#define GL_STENCIL_INDEX 0x1901
#endif

namespace knead {

GlRenderer::~GlRenderer() {
    ReleaseTargets();
    if (countFbo_) glDeleteFramebuffers(1, &countFbo_);
    GLuint rbs[2] = {countColor_, countDepthStencil_};
    for (GLuint rb : rbs)
        if (rb) glDeleteRenderbuffers(1, &rb);
}

bool GlRenderer::Init(std::string& error) {
    gles_ = !epoxy_is_desktop_gl();
    int version = epoxy_gl_version();
    if ((gles_ && version < 30) || (!gles_ && version < 33)) {
        error = std::string("OpenGL ") + (gles_ ? "ES 3.0" : "3.3") + " or newer is needed, the driver gives " +
                reinterpret_cast<const char*>(glGetString(GL_VERSION));
        return false;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* ver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    description_ = std::string(ver ? ver : "?") + " on " + (renderer ? renderer : "?");
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    // KNEAD_PASS_TIMES=1: the measuring mode of SetPassTiming from the start (2: the CPU clocks only).
    if (const char* timing = std::getenv("KNEAD_PASS_TIMES"); timing) passTiming_ = std::atoi(timing);
    // KNEAD_FINISH_FRAMES=1: SetFinishFrames from the start.
    if (const char* finish = std::getenv("KNEAD_FINISH_FRAMES"); finish && std::strcmp(finish, "1") == 0) finishFrames_ = true;
    if (!scene_.Init(gles_, textures_, error)) return false;
    // KNEAD_RENDER_CUTS=0: the scene pass draws what is out of view and the shadow map copies the
    // whole still depth on each redraw, as before those cuts (for before and after figures from one build).
    if (const char* cuts = std::getenv("KNEAD_RENDER_CUTS"); cuts && std::strcmp(cuts, "0") == 0) {
        scene_.SetViewCulling(false);
        scene_.SetPartialShadowUpdate(false);
    }
    // KNEAD_SHADOW_MESHES=0: every renderer casts with its own mesh, none with its shadow mesh.
    if (const char* meshes = std::getenv("KNEAD_SHADOW_MESHES"); meshes && std::strcmp(meshes, "0") == 0)
        scene_.SetShadowMeshes(false);
    if (!ui_.Init(gles_, textures_, error)) return false;
    scene_.SetCounters(&counters_);
    ui_.SetCounters(&counters_);
    SetQuality(quality_);
    return true;
}

void GlRenderer::SetQuality(const QualitySettings& quality) {
    quality_ = quality;
    quality_.renderScale = std::clamp(quality.renderScale, 0.25f, 1.0f);
    quality_.msaaSamples = std::clamp(quality.msaaSamples, 0, std::max(0, maxSamples_));
    scene_.SetShadowMapSize(quality_.shadowMapSize);
    scene_.SetShadowRefreshOnChange(quality_.shadowRefreshOnChange);
    scene_.SetShadowsByQuality(quality_.shadows);
}

void GlRenderer::ReleaseTargets() {
    if (drawFbo_) glDeleteFramebuffers(1, &drawFbo_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    GLuint rbs[3] = {colorRb_, depthRb_, resolveRb_};
    for (GLuint rb : rbs)
        if (rb) glDeleteRenderbuffers(1, &rb);
    drawFbo_ = resolveFbo_ = colorRb_ = depthRb_ = resolveRb_ = 0;
    targetWidth_ = targetHeight_ = 0;
    // No request has -1 samples, so the next EnsureTargets cannot mistake the freed targets for a
    // match.
    targetSamples_ = -1;
}

// On failure everything made so far is released again, so the caller sees either a complete set or
// none.
bool GlRenderer::EnsureTargets(int width, int height, int samples) {
    if (drawFbo_ && width == targetWidth_ && height == targetHeight_ && samples == targetSamples_) return true;
    ReleaseTargets();
    glGenFramebuffers(1, &drawFbo_);
    glGenRenderbuffers(1, &colorRb_);
    glGenRenderbuffers(1, &depthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
    // A sample count of 0 gives ordinary single-sample storage, so one call serves both cases.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok && samples > 0) {
        // A multisampled picture is resolved at its own size first: a resolve cannot stretch.
        glGenFramebuffers(1, &resolveFbo_);
        glGenRenderbuffers(1, &resolveRb_);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveRb_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveRb_);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        ReleaseTargets();
        return false;
    }
    targetWidth_ = width;
    targetHeight_ = height;
    targetSamples_ = samples;
    return true;
}

void GlRenderer::Render(const World& world, int width, int height) {
    counters_ = GlFrameCounters{};
    const MadeSoFar made = Made();
    counters_.timePasses = passTiming_ == 1;
    if (passTiming_) {
        // CPU time since the last frame: the whole process (every rasteriser thread) and this thread.
        timespec process{}, thread{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &process);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &thread);
        const double p = process.tv_sec * 1e3 + process.tv_nsec * 1e-6, t = thread.tv_sec * 1e3 + thread.tv_nsec * 1e-6;
        counters_.processCpuMs = p - lastProcessCpu_;
        counters_.threadCpuMs = t - lastThreadCpu_;
        lastProcessCpu_ = p;
        lastThreadCpu_ = t;
    }
    // The canvases' uploads before the scene's draws, which they would otherwise wait for.
    ui_.Prepare(world);
    PassCovers(width, height);
    const int samples = quality_.msaaSamples;
    int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * quality_.renderScale)));
    int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * quality_.renderScale)));
    bool offscreen = !targetsBroken_ && (samples > 0 || sw != width || sh != height);
    if (offscreen && !EnsureTargets(sw, sh, samples)) {
        Log::Warning("the offscreen scene target cannot be made; drawing at full size without multisampling");
        targetsBroken_ = true;
        offscreen = false;
    }
    if (!offscreen) {
        sceneWidth_ = width;
        sceneHeight_ = height;
        scene_.Draw(world, width, height, 0);
    } else {
        sceneWidth_ = sw;
        sceneHeight_ = sh;
        scene_.Draw(world, sw, sh, drawFbo_);
        GlPassTimer timer(&counters_, kStretchPass);
        GLuint source = drawFbo_;
        if (samples > 0) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
            glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            source = resolveFbo_;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          sw == width && sh == height ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        counters_.stateChanges += 4;  // the framebuffer binds of the stretch (and resolve)
    }
    {
        GlPassTimer timer(&counters_, kUiPass);
        ui_.Draw(world, width, height);
    }
    if (finishFrames_) glFinish();
    TakeMemory();
    CountMadeSince(made);
}

void GlRenderer::PassCovers(int width, int height) {
    covers_.clear();
    if (width > 0 && height > 0)
        for (const GlUiRenderer::Cover& c : ui_.Covers())
            covers_.push_back({c.x0 / static_cast<float>(width) * 2 - 1, c.y0 / static_cast<float>(height) * 2 - 1,
                              c.x1 / static_cast<float>(width) * 2 - 1, c.y1 / static_cast<float>(height) * 2 - 1});
    scene_.SetCovers(covers_);
}

void GlRenderer::TakeMemory() {
    counters_.textureBytes = textures_.Bytes() + OtherTextureBytes();
    counters_.bufferBytes = scene_.Meshes().Bytes() + OtherBufferBytes();
}

int64_t GlRenderer::OtherTextureBytes() const {
    int64_t textures = ui_.TextureBytes() + scene_.ShadowMapBytes();
    if (targetWidth_ > 0) {
        // Colour and depth of the scene target per sample, and the resolved picture.
        const int64_t pixels = static_cast<int64_t>(targetWidth_) * targetHeight_;
        textures += pixels * 8 * std::max(1, targetSamples_) + (targetSamples_ > 0 ? pixels * 4 : 0);
    }
    return textures;
}

int64_t GlRenderer::OtherBufferBytes() const { return scene_.ParticleBufferBytes() + ui_.BufferBytes(); }

bool GlRenderer::MeasureOverdraw(const World& world, int width, int height, OverdrawFigure& out) {
    if (gles_ || width <= 0 || height <= 0) return false;
    if (!countFbo_ || countWidth_ != width || countHeight_ != height) {
        if (!countFbo_) {
            glGenFramebuffers(1, &countFbo_);
            glGenRenderbuffers(1, &countColor_);
            glGenRenderbuffers(1, &countDepthStencil_);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, countColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, countDepthStencil_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, countFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, countColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, countDepthStencil_);
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) return false;
        countWidth_ = width;
        countHeight_ = height;
    }
    // The counting render must not add to the frame's own figures.
    const GlFrameCounters frame = counters_;
    scene_.SetCounters(nullptr);
    ui_.SetCounters(nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, countFbo_);
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    // One more for every fragment that passes the depth test (or meets no depth test).
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    ui_.Prepare(world);
    PassCovers(width, height);
    scene_.Draw(world, width, height, countFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, countFbo_);
    ui_.Draw(world, width, height);
    glDisable(GL_STENCIL_TEST);
    countPixels_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, countPixels_.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    scene_.SetCounters(&counters_);
    ui_.SetCounters(&counters_);
    counters_ = frame;

    out = Overdraw(countPixels_.data(), width, height);
    return true;
}

OverdrawFigure Overdraw(const uint8_t* counts, int width, int height) {
    OverdrawFigure f;
    const int side = std::max(1, width / 8);
    const int columns = (width + side - 1) / side, rows = (height + side - 1) / side;
    std::vector<int64_t> sums(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
    std::vector<int64_t> areas(sums.size(), 0);
    int64_t total = 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = counts + static_cast<size_t>(y) * static_cast<size_t>(width);
        const size_t regionRow = static_cast<size_t>(y / side) * static_cast<size_t>(columns);
        for (int x = 0; x < width; ++x) {
            const int c = row[x];
            total += c;
            f.maxPixel = std::max(f.maxPixel, c);
            sums[regionRow + static_cast<size_t>(x / side)] += c;
            areas[regionRow + static_cast<size_t>(x / side)] += 1;
        }
    }
    const int64_t pixels = static_cast<int64_t>(width) * height;
    f.average = pixels > 0 ? static_cast<double>(total) / static_cast<double>(pixels) : 0.0;
    for (size_t i = 0; i < sums.size(); ++i)
        if (areas[i] > 0) f.worstRegion = std::max(f.worstRegion, static_cast<double>(sums[i]) / static_cast<double>(areas[i]));
    return f;
}

}  // namespace knead
