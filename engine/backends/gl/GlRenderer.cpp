// Backend start-up (version checks), the quality settings and the frame's pass order.
#include "engine/backends/gl/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace knead {

// Starts the GL backend and draws each frame. Init checks the driver, sets up the scene and UI
// renderers and then applies the quality settings; it must succeed before Render is called. Render
// draws the scene either straight into the window or into an offscreen target that EnsureTargets
// keeps between frames, copies that onto the window, and finishes with the UI. The targets are
// remade only when their size or sample count changes, and freeing them needs the GL context.
GlRenderer::~GlRenderer() { ReleaseTargets(); }

bool GlRenderer::Init(std::string& error) {
    gles_ = !epoxy_is_desktop_gl();
    int version = epoxy_gl_version();
    // Epoxy reports a version as ten times the major number plus the minor, so 3.3 is 33.
    if ((gles_ && version < 30) || (!gles_ && version < 33)) {
        error = std::string("OpenGL ") + (gles_ ? "ES 3.0" : "3.3") + " or newer is needed, the driver gives " +
                reinterpret_cast<const char*>(glGetString(GL_VERSION));
        return false;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* ver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    description_ = std::string(ver ? ver : "?") + " on " + (renderer ? renderer : "?");
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    if (!scene_.Init(gles_, textures_, error)) return false;
    if (!ui_.Init(gles_, textures_, error)) return false;
    // Has to follow the GL_MAX_SAMPLES query, because the sample count is clamped against it.
    SetQuality(quality_);
    return true;
}

void GlRenderer::SetQuality(const QualitySettings& quality) {
    quality_ = quality;
    quality_.renderScale = std::clamp(quality.renderScale, 0.25f, 1.0f);
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow. A
    // request for 16 samples on a driver with 8 becomes 8.
    quality_.msaaSamples = std::clamp(quality.msaaSamples, 0, std::max(0, maxSamples_));
    scene_.SetShadowMapSize(quality_.shadowMapSize);
    scene_.SetShadowRefreshOnChange(quality_.shadowRefreshOnChange);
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
    // The canvases' uploads before the scene's draws, which they would otherwise wait for.
    ui_.Prepare(world);
    const int samples = quality_.msaaSamples;
    // A 1920-pixel width at scale 0.75 gives 1440. A 1-pixel window at 0.25 rounds to 0, so the
    // floor of 1 keeps the target valid.
    int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * quality_.renderScale)));
    int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * quality_.renderScale)));
    bool offscreen = !targetsBroken_ && (samples > 0 || sw != width || sh != height);
    if (offscreen && !EnsureTargets(sw, sh, samples)) {
        Log::Warning("the offscreen scene target cannot be made; drawing at full size without multisampling");
        // Nothing here clears this flag, so the warning appears once and later frames go straight
        // to the window instead of retrying.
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
        GLuint source = drawFbo_;
        if (samples > 0) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
            glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            source = resolveFbo_;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Equal sizes are copied exactly; linear filtering is used only when the picture is
        // stretched.
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          sw == width && sh == height ? GL_NEAREST : GL_LINEAR);
        // The UI draws next and expects the window's framebuffer and its full size.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
    }
    ui_.Draw(world, width, height);
}

}  // namespace knead
