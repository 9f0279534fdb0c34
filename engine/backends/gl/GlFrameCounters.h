// What the renderer asked of the GPU in one frame, in terms that do not depend on the GPU: draw
// calls, triangles, program and state changes, shadow-map renders, and the memory its textures
// and buffers hold. `GlStateCache` issues the binds of a pass and counts the ones that changed
// something (a bind of what is already bound is neither sent nor counted).
#pragma once

#include <epoxy/gl.h>

#include <chrono>
#include <cstdint>

namespace knead {

// The frame's passes, for their wall times in the measuring mode (GlRenderer::SetPassTiming).
enum GlPass : int { kShadowPass, kOpaquePass, kTransparentPass, kParticlePass, kStretchPass, kUiPass, kPassCount };
inline const char* GlPassName(int pass) {
    static const char* const names[kPassCount] = {"shadow", "opaque", "transparent", "particles", "stretch", "UI"};
    return pass >= 0 && pass < kPassCount ? names[pass] : "?";
}

struct GlFrameCounters {
    int drawCalls = 0;        // every pass: shadow map, scene, particles, UI
    int64_t triangles = 0;    // triangles submitted by those draws
    int shadowDrawCalls = 0;  // of drawCalls, the shadow map's
    int uiDrawCalls = 0;      // of drawCalls, the canvases'
    int programChanges = 0;   // programs made current
    int stateChanges = 0;     // texture, vertex array, face culling, blending and depth-write changes
    int shadowMapRenders = 0; // 0 or 1: the map was drawn again this frame
    int64_t shadowTexelsCopied = 0;  // texels of the still casters' depth copied into the map
    int64_t textureBytes = 0; // live textures: pictures, glyph atlases, shadow map, scene targets
    int64_t bufferBytes = 0;  // vertex and index buffers: meshes, skinned poses, particles, UI
    // Made in this frame: shader programs built, and bytes of new texture and buffer storage (a
    // first upload or a new size; painting into a picture or a new pose of a skinned mesh makes
    // none). A scene prepared before its first frame shows none of them there.
    int programsBuilt = 0;
    int64_t newTextureBytes = 0;
    int64_t newBufferBytes = 0;

    // Measuring mode: each pass waits for the GPU before it starts and when it ends (glFinish),
    // so passMs holds what each pass costs a driver that rasterises after the calls return (a
    // software one); the frame itself is slower for the waits. Off (all 0) otherwise.
    bool timePasses = false;
    double passMs[kPassCount] = {};
    double processCpuMs = 0, threadCpuMs = 0;

    void AddDraw(int64_t tris) {
        ++drawCalls;
        triangles += tris;
    }
};

// Times one pass into GlFrameCounters::passMs while it is in scope, when the counters ask for it.
class GlPassTimer {
public:
    GlPassTimer(GlFrameCounters* counters, GlPass pass)
        : counters_(counters && counters->timePasses ? counters : nullptr), pass_(pass) {
        if (!counters_) return;
        glFinish();
        start_ = std::chrono::steady_clock::now();
    }
    ~GlPassTimer() {
        if (!counters_) return;
        glFinish();
        counters_->passMs[pass_] += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    }
    GlPassTimer(const GlPassTimer&) = delete;
    GlPassTimer& operator=(const GlPassTimer&) = delete;

private:
    GlFrameCounters* counters_;
    GlPass pass_;
    std::chrono::steady_clock::time_point start_{};
};

// The binds of one pass, sent only when they change what is bound. Passes start from an
// unknown state (`Reset`), since uploads between them bind textures and buffers of their own.
class GlStateCache {
public:
    explicit GlStateCache(GlFrameCounters* counters = nullptr) : counters_(counters) {}
    void SetCounters(GlFrameCounters* counters) { counters_ = counters; }

    void Reset() {
        for (GLuint& t : textures_) t = kUnknown;
        vao_ = kUnknown;
        program_ = kUnknown;
        cull_ = -1;
        activeUnit_ = -1;
    }
    // After something outside the cache bound a texture (an upload).
    void ForgetTextures() {
        for (GLuint& t : textures_) t = kUnknown;
        activeUnit_ = -1;
    }
    void UseProgram(GLuint program) {
        if (program == program_) return;
        program_ = program;
        glUseProgram(program);
        if (counters_) ++counters_->programChanges;
    }
    void BindTexture(int unit, GLuint texture) {
        if (textures_[unit] == texture) return;
        textures_[unit] = texture;
        if (activeUnit_ != unit) {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            activeUnit_ = unit;
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        Count();
    }
    void BindVertexArray(GLuint vao) {
        if (vao == vao_) return;
        vao_ = vao;
        glBindVertexArray(vao);
        Count();
    }
    // Back faces culled or not.
    void SetCulling(bool on) {
        if (cull_ == (on ? 1 : 0)) return;
        cull_ = on ? 1 : 0;
        if (on) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glFrontFace(GL_CCW);
        } else {
            glDisable(GL_CULL_FACE);
        }
        Count();
    }
    // A state change made outside the cache (blending, depth writes), for the count.
    void Count() {
        if (counters_) ++counters_->stateChanges;
    }
    // Leaves unit 0 active (what the code outside the passes expects).
    void ActivateUnitZero() {
        if (activeUnit_ != 0) glActiveTexture(GL_TEXTURE0);
        activeUnit_ = 0;
    }

private:
    static constexpr GLuint kUnknown = 0xFFFFFFFFu;
    GlFrameCounters* counters_;
    GLuint textures_[4] = {kUnknown, kUnknown, kUnknown, kUnknown};
    GLuint vao_ = kUnknown, program_ = kUnknown;
    int cull_ = -1;
    int activeUnit_ = -1;
};

}  // namespace knead
