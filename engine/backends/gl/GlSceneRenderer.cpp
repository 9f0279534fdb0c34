// The 3D passes. Material colours are sRGB and converted to linear here; lighting happens in
// the shaders in linear light. The shadow map's box is fitted around everything drawn each
// frame, so the kitchen's small scenes get the whole map's resolution; the map is redrawn only
// when what it shows changed. Front faces wind counter-clockwise on screen and back faces are
// culled, except for double-sided materials.
#include "engine/backends/gl/GlSceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "engine/base/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/backends/gl/GlShaderSource.h"
#include "engine/backends/gl/GlTextureCache.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/assets/Texture.h"

namespace knead {

// Draws the 3D part of a frame. Draw prewarms a newly loaded scene, has Collect turn the visible
// renderers into items that Resolve fills with colours, textures and a shader variant, fits and
// perhaps redraws the shadow map, and then draws opaque items, transparent items and particles in
// that order. Each step reads members left by the one before, such as viewProj_, shadowMatrix_ and
// shadowReady_, so the order matters. The colour conversion at the top is the sRGB curve, with its
// straight segment near black. Init must succeed first, and the GL context must be current.
float SrgbToLinear(float c) {
    if (c <= 0.04045f) return c / 12.92f;
    return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Alpha is coverage, not light, so it passes through unchanged: a 0.5 grey at alpha 0.5 becomes
// about 0.214, still at alpha 0.5.
Color SrgbToLinear(Color c) { return {SrgbToLinear(c.r), SrgbToLinear(c.g), SrgbToLinear(c.b), c.a}; }

namespace {

// With a single texel every uv reads the same value, so the shaders can sample it where a material
// has no texture.
GLuint MakeTexture(const unsigned char rgba[4]) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return t;
}

// Corners of a box through a matrix, folded into world bounds.
void TransformBounds(const Mat4& m, Vec3 lo, Vec3 hi, Vec3& outLo, Vec3& outHi) {
    // The three bits of i choose low or high per axis: i = 5 is high x, low y, high z. All eight
    // corners are needed because a rotation can make any of them the extreme one.
    for (int i = 0; i < 8; ++i) {
        Vec3 p{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        Vec3 w = m.MultiplyPoint3x4(p);
        if (i == 0) outLo = outHi = w;
        outLo = Min(outLo, w);
        outHi = Max(outHi, w);
    }
}

// The range test comes before the shift, since shifting a 32-bit value by a negative amount or by
// 32 and more is undefined. A mask of 5 shows layers 0 and 2.
bool LayerVisible(uint32_t mask, int layer) { return layer >= 0 && layer < 32 && ((mask >> layer) & 1u); }

// Whether a world box reaches the clip volume of an orthographic view-projection (w stays 1):
// false when all its corners lie beyond one of the volume's six planes.
bool BoxReachesClipVolume(const Mat4& viewProj, Vec3 lo, Vec3 hi) {
    Vec3 clo, chi;
    TransformBounds(viewProj, lo, hi, clo, chi);
    // Compares the bounds of the turned box, which can be larger than the box itself, so the test
    // errs towards keeping a caster. Touching a plane counts as reaching.
    return chi.x >= -1.0f && clo.x <= 1.0f && chi.y >= -1.0f && clo.y <= 1.0f && chi.z >= -1.0f && clo.z <= 1.0f;
}

// Whether a world box can show through a view-projection (perspective or not): false when all
// its corners lie beyond one of the clip volume's six planes.
bool BoxInView(const Mat4& viewProj, Vec3 lo, Vec3 hi) {
    unsigned outsideAll = 0x3Fu;
    for (int i = 0; i < 8 && outsideAll; ++i) {
        const float p[3] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        float c[4];
        for (int r = 0; r < 4; ++r) c[r] = viewProj.At(r, 0) * p[0] + viewProj.At(r, 1) * p[1] + viewProj.At(r, 2) * p[2] + viewProj.At(r, 3);
        const unsigned outside = (c[0] < -c[3] ? 1u : 0u) | (c[0] > c[3] ? 2u : 0u) | (c[1] < -c[3] ? 4u : 0u) |
                                 (c[1] > c[3] ? 8u : 0u) | (c[2] < -c[3] ? 16u : 0u) | (c[2] > c[3] ? 32u : 0u);
        outsideAll &= outside;
    }
    return outsideAll == 0;
}

}  // namespace

GlSceneRenderer::GlSceneRenderer() = default;

GlSceneRenderer::~GlSceneRenderer() {
    if (white_) glDeleteTextures(1, &white_);
    if (flatNormal_) glDeleteTextures(1, &flatNormal_);
    if (shadowMap_) glDeleteTextures(1, &shadowMap_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (stillFbo_) glDeleteFramebuffers(1, &stillFbo_);
    if (stillDepth_) glDeleteRenderbuffers(1, &stillDepth_);
    if (particleVao_) glDeleteVertexArrays(1, &particleVao_);
    if (particleVbo_) glDeleteBuffers(1, &particleVbo_);
    if (coverVao_) glDeleteVertexArrays(1, &coverVao_);
    if (coverVbo_) glDeleteBuffers(1, &coverVbo_);
}

void GlSceneRenderer::DrawCovers() {
    if (covers_.empty()) return;
    if (!coverVao_) {
        glGenVertexArrays(1, &coverVao_);
        glGenBuffers(1, &coverVbo_);
        glBindVertexArray(coverVao_);
        glBindBuffer(GL_ARRAY_BUFFER, coverVbo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
        glBindVertexArray(0);
    }
    coverVertices_.clear();
    for (const Cover& c : covers_) {
        // At the near plane (depth 0): nothing of the scene passes the depth test there.
        const float quad[6][2] = {{c.x0, c.y0}, {c.x1, c.y0}, {c.x1, c.y1}, {c.x0, c.y0}, {c.x1, c.y1}, {c.x0, c.y1}};
        for (const auto& p : quad) coverVertices_.insert(coverVertices_.end(), {p[0], p[1], -1.0f});
    }
    state_.BindVertexArray(coverVao_);
    glBindBuffer(GL_ARRAY_BUFFER, coverVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(coverVertices_.size() * sizeof(float)), coverVertices_.data(),
                 GL_STREAM_DRAW);
    state_.UseProgram(shadowProgram_.Id());
    shadowProgram_.SetMat4("uLightViewProj", Mat4::Identity());
    const Mat4 identity = Mat4::Identity();
    shadowProgram_.SetMat4Array("uModels", &identity, 1);
    state_.SetCulling(false);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthFunc(GL_ALWAYS);
    const GLsizei count = static_cast<GLsizei>(coverVertices_.size() / 3);
    glDrawArrays(GL_TRIANGLES, 0, count);
    glDepthFunc(GL_LEQUAL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    ++drawCalls_;
    if (counters_) {
        counters_->AddDraw(count / 3);
        counters_->stateChanges += 2;  // colour writes off and on
    }
}

bool GlSceneRenderer::Covered(Vec3 lo, Vec3 hi) const {
    if (covers_.empty()) return false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 8; ++i) {
        const Vec3 p{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        const float* m = viewProj_.m;
        const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        if (w <= 1e-4f) return false;  // reaches behind the camera
        const float sx = x / w, sy = y / w;
        if (i == 0) x0 = x1 = sx, y0 = y1 = sy;
        x0 = std::min(x0, sx);
        x1 = std::max(x1, sx);
        y0 = std::min(y0, sy);
        y1 = std::max(y1, sy);
    }
    for (const Cover& c : covers_)
        if (x0 >= c.x0 && x1 <= c.x1 && y0 >= c.y0 && y1 <= c.y1) return true;
    return false;
}

// The members set first are read by Program and Resolve later. On failure `error` names the shader
// that did not build.
bool GlSceneRenderer::Init(bool gles, GlTextureCache& textures, std::string& error) {
    gles_ = gles;
    textures_ = &textures;
    if (!shadowProgram_.Build(gles, glsl::kShadowVertex, glsl::kShadowFragment, {}, error)) {
        error = "shadow shader: " + error;
        return false;
    }
    if (!particleProgram_.Build(gles, glsl::kParticleVertex, glsl::kParticleFragment, {}, error)) {
        error = "particle shader: " + error;
        return false;
    }
    // The plain lit program must build; the other variants are made when first drawn.
    if (!Program(0)) {
        error = error_;
        return false;
    }
    const unsigned char white[4] = {255, 255, 255, 255};
    const unsigned char flat[4] = {128, 128, 255, 255};
    white_ = MakeTexture(white);
    flatNormal_ = MakeTexture(flat);

    MakeShadowMap();

    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // Nine floats per vertex: position, uv and colour, at byte offsets 0, 12 and 20 of a 36-byte
    // stride. They use slots 0, 3 and 4, the ones GlProgram::Build gives to aPosition, aUv and
    // aColor. DrawParticles must write the same order.
    GLsizei stride = 9 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

void GlSceneRenderer::MakeShadowMap() {
    if (shadowMap_) glDeleteTextures(1, &shadowMap_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (stillFbo_) glDeleteFramebuffers(1, &stillFbo_);
    if (stillDepth_) glDeleteRenderbuffers(1, &stillDepth_);
    shadowMap_ = shadowFbo_ = stillFbo_ = stillDepth_ = 0;
    shadowValid_ = false;
    stillValid_ = false;
    mapHoldsStill_ = false;
    glGenTextures(1, &shadowMap_);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    // 16 bits: the map's depth range is the fitted box around the casters, a few metres, so a
    // step is well under the bias; it takes half the memory of a 24-bit map.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Warning("the shadow map framebuffer is incomplete; drawing without shadows");
        shadowsEnabled_ = false;
    }
    // The still casters' depth, copied into the map before the moving ones are drawn over it.
    glGenRenderbuffers(1, &stillDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, stillDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, shadowSize_, shadowSize_);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &stillFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, stillFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, stillDepth_);
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &stillFbo_);
        glDeleteRenderbuffers(1, &stillDepth_);
        stillFbo_ = stillDepth_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
}

// Before Init there is no map, so only the size is stored and Init makes the map with it. The
// comparison uses the clamped value, so asking for 10000 twice remakes the map at most once.
void GlSceneRenderer::SetShadowMapSize(int size) {
    size = std::clamp(size, 64, 8192);
    if (size == shadowSize_) return;
    shadowSize_ = size;
    if (shadowMap_) MakeShadowMap();
}

// Returns the program for a set of feature bits, compiling it on first use. A variant that fails
// falls back to the plain program 0; null comes back only when variant 0 itself cannot be built,
// and callers have to check for it.
GlProgram* GlSceneRenderer::Program(unsigned variant) {
    // Keeps the index inside the tables; this works as long as kVariantCount is a power of two.
    variant &= kVariantCount - 1;
    if (programs_[variant]) return programs_[variant].get();
    if (failed_[variant]) return variant ? Program(0) : nullptr;
    std::vector<std::string> defines;
    if (variant & kNormalMap) defines.push_back("NORMALMAP");
    if (variant & kDough) defines.push_back("DOUGH");
    if (variant & kUnlit) defines.push_back("UNLIT");
    if (variant & kShadows) defines.push_back("SHADOWS");
    if (variant & kTextured) defines.push_back("TEXTURED");
    auto p = std::make_unique<GlProgram>();
    std::string error;
    if (!p->Build(gles_, glsl::kMeshVertex, glsl::kMeshFragment, defines, error)) {
        // Remembered so that a broken variant is compiled and logged once, not in every frame.
        failed_[variant] = true;
        error_ = "mesh shader (variant " + std::to_string(variant) + "): " + error;
        Log::Error(error_);
        return variant ? Program(0) : nullptr;
    }
    programs_[variant] = std::move(p);
    ++programsBuilt_;
    return programs_[variant].get();
}

// Each property is looked up on its own: first the slot's block, then the renderer-wide block
// (slot -1), then the material, then the fallback. A slot can therefore override `_Color` alone
// and still take `_Blend` from its material.
void GlSceneRenderer::Resolve(Item& item, const Renderer& r, int slot, const Material* m) {
    const PropertyBlock& all = r.PropertyBlockOf(-1);
    const PropertyBlock& own = r.PropertyBlockOf(slot);
    auto color = [&](const char* name, Color fallback) {
        if (own.HasColor(name)) return own.GetColor(name);
        if (all.HasColor(name)) return all.GetColor(name);
        if (m && m->HasColor(name)) return m->GetColor(name);
        return fallback;
    };
    auto number = [&](const char* name, float fallback) {
        if (own.HasFloat(name)) return own.GetFloat(name);
        if (all.HasFloat(name)) return all.GetFloat(name);
        if (m && m->HasFloat(name)) return m->GetFloat(name);
        return fallback;
    };
    auto texture = [&](const char* name) -> std::shared_ptr<Texture> {
        if (own.HasTexture(name)) return own.GetTexture(name);
        if (all.HasTexture(name)) return all.GetTexture(name);
        return m ? m->GetTexture(name) : nullptr;
    };
    const std::string& shader = m ? m->shader : std::string();
    item.color = SrgbToLinear(color("_Color", Color::White()));
    item.color2 = SrgbToLinear(color("Color_2", Color::Hex(0xC8873F)));
    item.blend = number("_Blend", 0.0f);
    item.glossiness = number("_Glossiness", 0.1f);
    item.bumpScale = number("_BumpScale", 1.0f);
    GLuint main = textures_->Get(texture("_MainTex"), true);
    // A zero from the cache selects the white texture and leaves out kTextured, so mainTex always
    // names a real texture.
    item.mainTex = main ? main : white_;
    item.variant = main ? kTextured : 0u;
    item.bumpMap = flatNormal_;
    // The keyword alone is not enough: without a usable `_BumpMap` the item keeps the flat normal
    // texture and the cheaper variant.
    if (m && m->IsKeywordEnabled("_NORMALMAP")) {
        if (GLuint bump = textures_->Get(texture("_BumpMap"), false)) {
            item.bumpMap = bump;
            item.variant |= kNormalMap;
        }
    }
    if (shader == "Dough") item.variant |= kDough;
    bool unlit = shader == "Unlit" || shader == "UI" || shader == "Particle";
    if (unlit) item.variant |= kUnlit;
    item.transparent = (m && m->transparent) || shader == "Particle";
    item.doubleSided = m && m->doubleSided;
    // Transparent and unlit surfaces cast no shadow. Transparent ones may still receive one, while
    // unlit ones do not.
    item.castShadows = r.castShadows && !item.transparent && !unlit;
    item.receiveShadows = r.receiveShadows && !unlit;
}

void GlSceneRenderer::Collect(const World& world, const Camera& camera) {
    items_.clear();
    const RenderWorld* rw = world.FindSystem<RenderWorld>();
    if (!rw) return;
    for (Renderer* r : rw->Renderers()) {
        if (!r->IsDrawn() || !LayerVisible(camera.cullingMask, r->GetSceneObject().layer)) continue;
        const GlMeshBuffers* b = nullptr;
        const GlMeshBuffers* proxy = nullptr;
        Mat4 model;
        if (auto* sk = dynamic_cast<SkinnedMesh*>(r)) {
            b = meshes_.Skinned(*sk);  // world-space vertices
        } else if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
            b = meshes_.Static(mr->mesh);
            if (b && shadowMeshes_ && mr->shadowMesh && r->castShadows) proxy = meshes_.Static(mr->shadowMesh);
            model = r->GetTransform().LocalToWorld();
        }
        if (!b) continue;
        bool proxyTaken = false;
        const bool hidden = hidden_.Contains(r->GetTransform());
        Vec3 lo, hi;
        TransformBounds(model, b->boundsMin, b->boundsMax, lo, hi);
        for (size_t s = 0; s < b->subMeshes.size(); ++s) {
            if (!b->subMeshes[s].count) continue;
            const Material* m = s < r->sharedMaterials.size() ? r->sharedMaterials[s].get() : nullptr;
            // A slot without a material draws plain white, so missing content is visible but
            // does not stop the frame.
            Item item{};
            item.buffers = b;
            item.first = b->subMeshes[s].first;
            item.count = b->subMeshes[s].count;
            item.model = model;
            item.boundsMin = lo;
            item.boundsMax = hi;
            item.centre = (lo + hi) * 0.5f;
            item.hidden = hidden;
            item.renderer = r;
            item.slot = static_cast<uint32_t>(s);
            Resolve(item, *r, static_cast<int>(s), m);
            item.shadowBuffers = b;
            item.shadowFirst = item.first;
            item.shadowCount = item.count;
            if (proxy && item.castShadows) {
                item.shadowBuffers = proxy;
                // Its slots' ranges follow each other from index 0: the whole mesh is one draw.
                item.shadowFirst = 0;
                item.shadowCount = proxyTaken ? 0 : proxy->subMeshes.back().first + proxy->subMeshes.back().count;
                proxyTaken = true;
            }
            items_.push_back(item);
        }
    }
}

bool GlSceneRenderer::DrawShadowMap(const Light& light, const Camera& camera, float aspect) {
    Vec3 dir = light.Direction();
    if (dir.SqrLength() < 1e-8f) return false;
    // The light's view turns the world without moving it, so the map's box below is in world
    // units along the light's axes and moves only in whole steps (kShadowBoxStep): a caster that
    // moves inside it leaves the projection alone, and the still casters' depth stays valid.
    Vec3 up = std::fabs(dir.y) > 0.95f ? Vec3::Forward() : Vec3::Up();
    Mat4 view = Mat4::TRS(Vec3{}, LookRotation(dir, up), Vec3::One()).Inverse();

    // The map covers what the camera sees up to kShadowDistance (where shadows matter), not the
    // whole room: the same texels then cover far less ground and the edges stay fine.
    const Transform& ct = camera.GetTransform();
    Vec3 eye = ct.Position(), fwd = ct.Forward(), right = ct.Right(), upv = ct.Up();
    float tanHalf = std::tan(camera.fieldOfView * kDeg2Rad * 0.5f);
    float nearD = std::max(camera.nearClip, 0.01f), farD = std::min(camera.farClip, kShadowDistance);
    Vec3 flo, fhi;
    for (int i = 0; i < 8; ++i) {
        float d = (i & 4) ? farD : nearD;
        float h = camera.orthographic ? camera.orthographicSize : d * tanHalf;
        Vec3 p = eye + fwd * d + right * (((i & 1) ? 1.0f : -1.0f) * h * aspect) + upv * (((i & 2) ? 1.0f : -1.0f) * h);
        Vec3 q = view.MultiplyPoint3x4(p);
        if (i == 0) flo = fhi = q;
        flo = Min(flo, q);
        fhi = Max(fhi, q);
    }
    // The casters that can throw a shadow into that view: across it as the light sees it, and
    // not wholly beyond it.
    Vec3 llo, lhi;
    bool any = false;
    for (const Item& it : items_) {
        if (!it.castShadows) continue;
        Vec3 clo, chi;
        TransformBounds(view, it.boundsMin, it.boundsMax, clo, chi);
        if (chi.x < flo.x || clo.x > fhi.x || chi.y < flo.y || clo.y > fhi.y || clo.z > fhi.z) continue;
        if (!any) llo = clo, lhi = chi;
        llo = Min(llo, clo);
        lhi = Max(lhi, chi);
        any = true;
    }
    if (!any) return false;
    llo.x = std::max(llo.x, flo.x);
    llo.y = std::max(llo.y, flo.y);
    lhi.x = std::min(lhi.x, fhi.x);
    lhi.y = std::min(lhi.y, fhi.y);
    lhi.z = std::min(lhi.z, fhi.z);
    if (lhi.x <= llo.x || lhi.y <= llo.y || lhi.z <= llo.z) return false;
    float pad = 0.02f * std::max(lhi.x - llo.x, lhi.y - llo.y) + 0.01f;
    llo = llo - Vec3{pad, pad, pad};
    lhi = lhi + Vec3{pad, pad, pad};
    auto down = [](float v) { return std::floor(v / kShadowBoxStep) * kShadowBoxStep; };
    auto upTo = [](float v) { return std::ceil(v / kShadowBoxStep) * kShadowBoxStep; };
    llo = {down(llo.x), down(llo.y), down(llo.z)};
    lhi = {upTo(lhi.x), upTo(lhi.y), upTo(lhi.z)};
    // Whole texels, so a moving camera does not make the shadow edges crawl.
    const float mapSize = static_cast<float>(shadowSize_);
    float texel = std::max(lhi.x - llo.x, lhi.y - llo.y) / mapSize;
    llo.x = std::floor(llo.x / texel) * texel;
    llo.y = std::floor(llo.y / texel) * texel;
    lhi.x = llo.x + texel * mapSize;
    lhi.y = llo.y + texel * mapSize;
    Mat4 proj = Mat4::Orthographic(llo.x, lhi.x, llo.y, lhi.y, llo.z, lhi.z);
    Mat4 lightViewProj = proj * view;
    Mat4 bias = Mat4::Translation({0.5f, 0.5f, 0.5f}) * Mat4::Scaling({0.5f, 0.5f, 0.5f});
    shadowMatrix_ = bias * lightViewProj;
    // Casters wholly outside the map's box leave no depth in it: they are neither drawn nor
    // watched for movement.
    for (Item& it : items_)
        it.inShadowMap = it.castShadows && !it.hidden && BoxReachesClipVolume(lightViewProj, it.boundsMin, it.boundsMax);

    TakeCasterMotion();

    // Same casters, light and box as the map holds: it is still right.
    uint64_t signature = ShadowSignature(lightViewProj);
    if (shadowRefreshOnChange_ && shadowValid_ && signature == lastShadowSignature_) return true;
    lastShadowSignature_ = signature;
    shadowValid_ = true;
    ++shadowPasses_;

    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    state_.UseProgram(shadowProgram_.Id());
    shadowProgram_.SetMat4("uLightViewProj", lightViewProj);
    if (counters_) counters_->shadowMapRenders = 1;
    // The casters that kept still are drawn once into a map of their own while they, the light
    // and the map's box stay put (the box follows the camera: a box that changed in the last
    // frame is drawn whole, as is every map with the cache unavailable); the map is then that
    // depth copied, with the moving casters drawn over it. Depth is the nearest fragment
    // whatever the order, so the map holds what one pass over every caster gives.
    const uint64_t still = StillSignature(lightViewProj);
    const bool split = shadowRefreshOnChange_ && stillFbo_ && (stillValid_ ? still == stillSignature_ : still == lastStill_);
    lastStill_ = still;
    glViewport(0, 0, shadowSize_, shadowSize_);
    if (split && !(stillValid_ && still == stillSignature_)) {
        glBindFramebuffer(GL_FRAMEBUFFER, stillFbo_);
        glClear(GL_DEPTH_BUFFER_BIT);
        stillCasterDraws_ += DrawCasters(false);
        stillSignature_ = still;
        stillValid_ = true;
    } else if (!split) {
        stillValid_ = false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    if (split) {
        DrawMovingOverStill(lightViewProj);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
        for (const bool moving : {false, true}) DrawCasters(moving);
        mapHoldsStill_ = false;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    return true;
}

// Texels of the map the moving casters can cover: their bounds through the light's projection,
// widened to whole texels and one more each side; empty without a moving caster.
GlSceneRenderer::MapRect GlSceneRenderer::MovingFootprint(const Mat4& lightViewProj) const {
    MapRect r;
    const float size = static_cast<float>(shadowSize_);
    for (const Item& it : items_) {
        if (!it.inShadowMap || !it.moving) continue;
        Vec3 clo, chi;
        TransformBounds(lightViewProj, it.boundsMin, it.boundsMax, clo, chi);
        auto texel = [size](float clip) { return (clip * 0.5f + 0.5f) * size; };
        MapRect own;
        own.x0 = static_cast<int>(std::floor(texel(clo.x))) - 1;
        own.y0 = static_cast<int>(std::floor(texel(clo.y))) - 1;
        own.x1 = static_cast<int>(std::ceil(texel(chi.x))) + 1;
        own.y1 = static_cast<int>(std::ceil(texel(chi.y))) + 1;
        r = r.Union(own.Clamped(shadowSize_));
    }
    return r;
}

// The map as the still casters' kept depth with the moving casters drawn over it. When the map
// already holds that depth but where the moving casters were last drawn, only that part and the
// part they cover now are copied again and drawn into (scissored): the rest of the map is still
// depth the frame before left as it is. Otherwise the whole still depth is copied.
void GlSceneRenderer::DrawMovingOverStill(const Mat4& lightViewProj) {
    const MapRect now = MovingFootprint(lightViewProj);
    const MapRect whole{0, 0, shadowSize_, shadowSize_};
    const MapRect copy = partialShadowUpdate_ && mapHoldsStill_ && lastStillCopied_ == stillSignature_ ? now.Union(dirty_) : whole;
    if (!copy.Empty()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, stillFbo_);
        glBlitFramebuffer(copy.x0, copy.y0, copy.x1, copy.y1, copy.x0, copy.y0, copy.x1, copy.y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        if (counters_) counters_->stateChanges += 2;
        if (counters_) counters_->shadowTexelsCopied += copy.Area();
    }
    if (!now.Empty()) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(now.x0, now.y0, now.x1 - now.x0, now.y1 - now.y0);
        DrawCasters(true);
        glDisable(GL_SCISSOR_TEST);
    }
    dirty_ = now;
    mapHoldsStill_ = true;
    lastStillCopied_ = stillSignature_;
}

bool GlSceneRenderer::ReadShadowMap(std::vector<uint16_t>& depth) {
    if (gles_ || !shadowFbo_) return false;
    depth.assign(static_cast<size_t>(shadowSize_) * static_cast<size_t>(shadowSize_), 0);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, shadowSize_, shadowSize_, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, depth.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

// Casters of one mesh range and culling are drawn together, up to kShadowBatch to a call, each
// instance with its own model matrix; depth is the nearest fragment whatever the order, so the
// map is the one separate draws give.
int GlSceneRenderer::DrawCasters(bool moving) {
    int drawn = 0;
    casterTaken_.assign(items_.size(), 0);
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        if (casterTaken_[i] || !it.inShadowMap || it.moving != moving || !it.shadowCount) continue;
        casterModels_.clear();
        casterModels_.push_back(it.model);
        const bool cull = cullBackFaces_ && !it.doubleSided;
        for (size_t j = i + 1; shadowInstancing_ && j < items_.size() && casterModels_.size() < kShadowBatch; ++j) {
            const Item& o = items_[j];
            if (casterTaken_[j] || !o.inShadowMap || o.moving != moving || !o.shadowCount) continue;
            if (o.shadowBuffers != it.shadowBuffers || o.shadowFirst != it.shadowFirst ||
                o.shadowCount != it.shadowCount || (cullBackFaces_ && !o.doubleSided) != cull)
                continue;
            casterTaken_[j] = 1;
            casterModels_.push_back(o.model);
        }
        const auto instances = static_cast<GLsizei>(casterModels_.size());
        state_.SetCulling(cull);
        shadowProgram_.SetMat4Array("uModels", casterModels_.data(), instances);
        state_.BindVertexArray(it.shadowBuffers->vao);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(it.shadowCount), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(it.shadowFirst) * sizeof(uint32_t)),
                                instances);
        ++drawCalls_;
        if (counters_) {
            counters_->AddDraw(static_cast<int64_t>(it.shadowCount / 3) * instances);
            ++counters_->shadowDrawCalls;
        }
        ++drawn;
    }
    return drawn;
}

namespace {
uint64_t CasterPose(const GlMeshBuffers* buffers, uint64_t content, uint32_t first, uint32_t count, bool doubleSided,
                    const Mat4& model) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t bytes) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    mix(&buffers, sizeof buffers);
    mix(&content, sizeof content);
    mix(&first, sizeof first);
    mix(&count, sizeof count);
    mix(&doubleSided, sizeof doubleSided);
    mix(model.m, sizeof model.m);
    return h;
}
}  // namespace

// A caster counts as moving from the frame its pose, vertices or range changed until it has
// kept them for kStillFrames: what moves every frame, or on and off, stays out of the still map.
void GlSceneRenderer::TakeCasterMotion() {
    for (Item& it : items_) {
        it.moving = true;
        if (!it.inShadowMap) continue;
        const uint64_t key = reinterpret_cast<uintptr_t>(it.renderer) * 31u + it.slot;
        Caster& c = casters_[key];
        const uint64_t pose = CasterPose(it.shadowBuffers, it.shadowBuffers->contentVersion, it.shadowFirst, it.shadowCount, it.doubleSided, it.model);
        if (c.seen == 0 || c.pose != pose) {
            c.pose = pose;
            c.changed = frame_;
        }
        c.seen = frame_;
        it.moving = frame_ - c.changed < kStillFrames;
    }
    if (frame_ % 120 == 0) {
        for (auto i = casters_.begin(); i != casters_.end();) i = frame_ - i->second.seen > 120 ? casters_.erase(i) : std::next(i);
    }
}

// The still casters' part of the map: its size and box, and each still caster as drawn.
uint64_t GlSceneRenderer::StillSignature(const Mat4& lightViewProj) const {
    uint64_t h = CasterPose(nullptr, static_cast<uint64_t>(shadowSize_), 0, 0, cullBackFaces_, lightViewProj);
    for (const Item& it : items_)
        if (it.inShadowMap && !it.moving) h = (h ^ CasterPose(it.shadowBuffers, it.shadowBuffers->contentVersion, it.shadowFirst, it.shadowCount, it.doubleSided, it.model)) * 1099511628211ull;
    return h;
}

// Everything the shadow pass depends on, folded into one number: the map size, the light's view
// and the map's box (which is all the camera's pose and lens change), and each caster's buffers,
// vertex upload, range and matrix (the casters that reach the map). A camera that moves while
// the box stays put leaves the map as it is.
uint64_t GlSceneRenderer::ShadowSignature(const Mat4& lightViewProj) const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t bytes) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    auto mixValue = [&mix](const auto& v) { mix(&v, sizeof v); };
    mixValue(shadowSize_);
    mix(lightViewProj.m, sizeof lightViewProj.m);
    for (const Item& it : items_) {
        if (!it.inShadowMap) continue;
        mixValue(it.shadowBuffers);
        mixValue(it.shadowBuffers->contentVersion);
        mixValue(it.shadowFirst);
        mixValue(it.shadowCount);
        mixValue(it.doubleSided);
        mix(it.model.m, sizeof it.model.m);
    }
    return h;
}

void GlSceneRenderer::DrawItems(const std::vector<Item*>& items, const Camera& camera, const Light* light) {
    Vec3 lightDir = light ? -light->Direction() : Vec3(-0.4f, 0.8f, -0.45f).Normalized();
    Color lc = light ? SrgbToLinear(light->color) * light->intensity : Color(0.9f, 0.85f, 0.78f);
    Color sky = SrgbToLinear(light ? light->skyAmbient : Color(0.55f, 0.52f, 0.50f));
    Color ground = SrgbToLinear(light ? light->groundAmbient : Color(0.30f, 0.25f, 0.22f));
    float strength = light ? Clamp01(light->shadowStrength) : 0.0f;
    GlProgram* current = nullptr;
    for (const Item* it : items) {
        unsigned variant = it->variant;
        if (shadowReady_ && it->receiveShadows && !(variant & kUnlit)) variant |= kShadows;
        GlProgram* p = Program(variant);
        if (!p) continue;
        state_.SetCulling(cullBackFaces_ && !it->doubleSided);
        if (p != current) {
            current = p;
            state_.UseProgram(p->Id());
            p->SetMat4("uViewProj", viewProj_);
            p->SetMat4("uShadowMatrix", shadowMatrix_);
            p->SetVec3("uLightDir", lightDir);
            p->SetVec3("uLightColor", {lc.r, lc.g, lc.b});
            p->SetVec3("uSkyAmbient", {sky.r, sky.g, sky.b});
            p->SetVec3("uGroundAmbient", {ground.r, ground.g, ground.b});
            p->SetVec3("uCameraPos", cameraPos_);
            p->SetFloat("uShadowStrength", strength);
            p->SetVec2("uShadowTexel", {1.0f / static_cast<float>(shadowSize_), 1.0f / static_cast<float>(shadowSize_)});
            p->SetVec4("uMainTexST", 1, 1, 0, 0);
            p->SetInt("uMainTex", 0);
            p->SetInt("uBumpMap", 1);
            p->SetInt("uShadowMap", 2);
        }
        p->SetMat4("uModel", it->model);
        p->SetMat4("uNormalMatrix", it->model.Inverse().Transposed());
        p->SetColor("uColor", it->color);
        p->SetColor("uColor2", it->color2);
        p->SetFloat("uBlend", it->blend);
        p->SetFloat("uGlossiness", it->glossiness);
        p->SetFloat("uBumpScale", it->bumpScale);
        state_.BindTexture(0, it->mainTex);
        state_.BindTexture(1, it->bumpMap);
        state_.BindTexture(2, shadowMap_);
        state_.BindVertexArray(it->buffers->vao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(it->count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(it->first) * sizeof(uint32_t)));
        ++drawCalls_;
        if (counters_) counters_->AddDraw(it->count / 3);
    }
    state_.ActivateUnitZero();
    (void)camera;
}

void GlSceneRenderer::DrawParticles(const World& world, const Camera& camera, const Mat4& viewProj) {
    const RenderWorld* rw = world.FindSystem<RenderWorld>();
    if (!rw || rw->ParticleEffects().empty()) return;
    const Transform& ct = camera.GetTransform();
    Vec3 right = ct.Right(), up = ct.Up();
    state_.SetCulling(false);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    state_.Count();
    state_.Count();
    state_.UseProgram(particleProgram_.Id());
    particleProgram_.SetMat4("uViewProj", viewProj);
    particleProgram_.SetInt("uMainTex", 0);
    state_.BindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    for (ParticleEffect* fx : rw->ParticleEffects()) {
        if (!fx->IsActiveAndEnabled() || fx->ParticleCount() == 0) continue;
        if (!LayerVisible(camera.cullingMask, fx->GetSceneObject().layer)) continue;
        if (hidden_.Contains(fx->GetTransform())) continue;
        const Mat4 toWorld = fx->SimulationToWorld();
        const Particle* ps = fx->Particles();
        int n = fx->ParticleCount();
        particleVerts_.clear();
        particleVerts_.reserve(static_cast<size_t>(n) * 6 * 9);
        for (int i = 0; i < n; ++i) {
            const Particle& p = ps[i];
            if (p.size <= 0 || p.color.a <= 0) continue;
            Vec3 c = toWorld.MultiplyPoint3x4(p.position);
            Vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
            Vec3 corners[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
            const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            const int order[6] = {0, 1, 2, 0, 2, 3};
            for (int k : order) {
                const Vec3& v = corners[k];
                particleVerts_.insert(particleVerts_.end(), {v.x, v.y, v.z, uvs[k][0], uvs[k][1], p.color.r, p.color.g,
                                                             p.color.b, p.color.a});
            }
        }
        if (particleVerts_.empty()) continue;
        size_t bytes = particleVerts_.size() * sizeof(float);
        if (bytes > particleCapacity_) particleCapacity_ = bytes * 2;
        // Orphan the store: earlier draws from it may still be in flight.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity_), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), particleVerts_.data());
        const Material* m = fx->material.get();
        GLuint tex = m ? textures_->Get(m->MainTexture(), false) : 0;
        state_.ForgetTextures();  // a first use uploads, binding the picture itself
        Color tint = m && m->HasColor("_Color") ? m->GetColor("_Color") : Color::White();
        particleProgram_.SetColor("uTint", tint);
        particleProgram_.SetFloat("uRound", tex ? 0.0f : 1.0f);
        state_.BindTexture(0, tex ? tex : white_);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleVerts_.size() / 9));
        particles_ += static_cast<int>(particleVerts_.size() / 54);
        ++drawCalls_;
        if (counters_) counters_->AddDraw(static_cast<int64_t>(particleVerts_.size() / 27));
    }
    state_.BindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    state_.Count();
    state_.Count();
}

void GlSceneRenderer::Draw(const World& world, int width, int height, GLuint target) {
    drawCalls_ = 0;
    particles_ = 0;
    target_ = target;
    state_.SetCounters(counters_);
    state_.Reset();
    state_.SetCulling(false);  // a known state to start from
    if (++frame_ % 120 == 0) {
        meshes_.Collect();
        textures_->Collect();
    }
    if (prewarmedWorld_ != &world || prewarmedLoads_ != world.SceneLoads()) Prewarm(world);
    const RenderWorld* rw = world.FindSystem<RenderWorld>();
    Camera* camera = rw ? rw->MainCamera() : nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (!camera) {
        // Nothing to look through: the kitchen's wall colour rather than black.
        Color wall = Color::Hex(0xF6E7D8);
        glClearColor(wall.r, wall.g, wall.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    viewProj_ = camera->ViewProjection(aspect);
    cameraPos_ = camera->GetTransform().Position();
    Collect(world, *camera);

    Light* light = rw->MainLight();
    shadowReady_ = false;
    if (light && light->shadows && shadowsEnabled_ && shadowsByQuality_ && light->shadowStrength > 0) {
        GlPassTimer timer(counters_, kShadowPass);
        shadowReady_ = DrawShadowMap(*light, *camera, aspect);
    }

    std::optional<GlPassTimer> opaqueTimer(std::in_place, counters_, kOpaquePass);
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glViewport(0, 0, width, height);
    Color bg = camera->backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    DrawCovers();

    opaque_.clear();
    transparent_.clear();
    for (Item& it : items_) {
        // Out of the camera's view: nothing to shade, but its vertices would still be processed
        // (its shadow is the shadow pass's, which does not look here). Wholly under opaque UI:
        // nothing of it is seen.
        if (it.hidden || (viewCulling_ && !BoxInView(viewProj_, it.boundsMin, it.boundsMax)) ||
            Covered(it.boundsMin, it.boundsMax))
            continue;
        if (it.transparent) {
            Vec3 d = it.centre - cameraPos_;
            it.depth = d.SqrLength();
            transparent_.push_back(&it);
        } else {
            opaque_.push_back(&it);
        }
    }
    // Opaque draws front to back, so hidden fragments fail the depth test before shading (a
    // software rasteriser gains the most); transparent ones back to front.
    // The key is the far side of each bounding sphere, so a room around the camera, whose
    // centre may be near, still goes last.
    for (Item* it : opaque_)
        it->depth = (it->centre - cameraPos_).Length() + (it->boundsMax - it->boundsMin).Length() * 0.5f;
    std::stable_sort(opaque_.begin(), opaque_.end(), [](const Item* a, const Item* b) { return a->depth < b->depth; });
    std::stable_sort(transparent_.begin(), transparent_.end(), [](const Item* a, const Item* b) { return a->depth > b->depth; });
    DrawItems(opaque_, *camera, light);
    opaqueTimer.reset();
    if (!transparent_.empty()) {
        GlPassTimer timer(counters_, kTransparentPass);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        DrawItems(transparent_, *camera, light);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        for (int i = 0; i < 4; ++i) state_.Count();
    }
    {
        GlPassTimer timer(counters_, kParticlePass);
        DrawParticles(world, *camera, viewProj_);
    }
    state_.SetCulling(false);  // the UI pass after this draws quads of either winding
    state_.BindVertexArray(0);
}

}  // namespace knead
