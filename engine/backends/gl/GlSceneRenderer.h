// Draws the 3D scene from the main camera: a shadow map from the main light, opaque meshes,
// transparent meshes back to front, then particle effects as camera-facing quads.
#pragma once

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Math.h"
#include "engine/backends/gl/GlFrameCounters.h"
#include "engine/backends/gl/GlMeshCache.h"
#include "engine/backends/gl/GlProgram.h"
#include "engine/backends/gl/HiddenSubtrees.h"

namespace knead {

class World;
class Renderer;
class Material;
class Texture;
class Camera;
class Light;
class GlTextureCache;

class GlSceneRenderer {
public:
    GlSceneRenderer();
    ~GlSceneRenderer();
    GlSceneRenderer(const GlSceneRenderer&) = delete;
    GlSceneRenderer& operator=(const GlSceneRenderer&) = delete;

    // Builds the fixed programs and the shadow map; false with a message on failure.
    bool Init(bool gles, GlTextureCache& textures, std::string& error);
    // Clears to the camera's background and draws the world into a viewport of this size of
    // the framebuffer `target` (0: the window's).
    void Draw(const World& world, int width, int height, GLuint target = 0);
    // Uploads every mesh and texture the world's renderers use, shown or not, and builds every
    // shader variant they need, so the frames after it wait for none of that. Drawing a world
    // whose scene changed does it by itself.
    void Prewarm(const World& world);
    // Prewarm in parts, for a preparation spread over frames (GlRenderer::BeginPreparation):
    // whether slots that receive shadows are drawn with the shadow lookup; one renderer's meshes
    // and textures, with the shader variants its slots will be drawn with added to `variants`
    // (bit v for variant v); one variant's program. Prewarm is these for every renderer.
    bool PrewarmWithShadows(const World& world) const;
    void PrewarmRenderer(const Renderer& r, bool shadows, uint32_t& variants);
    void PrewarmProgram(unsigned variant) { Program(variant); }

    // Soft shadows on or off (the benchmark measures both); on by default.
    void SetShadowsEnabled(bool on) { shadowsEnabled_ = on; }
    bool ShadowsEnabled() const { return shadowsEnabled_; }
    // The quality's part: shadows are drawn when both this and the switch above are on.
    void SetShadowsByQuality(bool on) { shadowsByQuality_ = on; }
    // Texels a side (the map is remade when it changes); 2048 by default.
    void SetShadowMapSize(int size);
    int ShadowMapSize() const { return shadowSize_; }
    // Redraw the shadow map only when a caster, the light or the camera moved (default), or
    // every frame.
    void SetShadowRefreshOnChange(bool on) { shadowRefreshOnChange_ = on; }
    // Back faces culled (default) or every triangle drawn from both sides.
    void SetBackFaceCulling(bool on) { cullBackFaces_ = on; }
    // Leaves these objects and everything below them out of the frames drawn until the list is
    // emptied (the default): their meshes, skinned meshes and particle effects, and their
    // shadows. The shadow map's box stays fitted as if they were drawn, so the other shadows do
    // not move. For tests that compare a frame with and without an object; the scene is not
    // touched.
    void SetHiddenSubtrees(std::vector<const Transform*> roots) { hidden_.Set(std::move(roots)); }
    // Rectangles of the screen (-1…1 both ways, as the viewport is) that something drawn over
    // the scene covers wholly (the UI's opaque panels), for the frames drawn until they are
    // set again. Their depth is written first, at the near plane, so the scene's fragments
    // there fail the depth test before shading, and a mesh whose bounds lie inside one is not
    // drawn (its shadow still is). Empty (the default) draws everything.
    struct Cover {
        float x0, y0, x1, y1;
    };
    void SetCovers(const std::vector<Cover>& covers) { covers_.assign(covers.begin(), covers.end()); }
    // Shadow map passes drawn so far (tests see that a still scene reuses its map).
    int64_t ShadowPasses() const { return shadowPasses_; }
    // Shader programs built so far (tests, benchmarks).
    int ProgramsBuilt() const { return programsBuilt_; }

    GlMeshCache& Meshes() { return meshes_; }
    // Where the passes add what they ask of the GPU (null: nowhere); the caller clears it.
    void SetCounters(GlFrameCounters* counters) { counters_ = counters; }
    // Bytes of the shadow map's storage (0 without one).
    int64_t ShadowMapBytes() const {
        return (shadowMap_ ? 1 : 0) * static_cast<int64_t>(shadowSize_) * shadowSize_ * 2 * (stillDepth_ ? 2 : 1);
    }
    // Leave out of the scene pass what lies wholly outside the camera's view (default), or draw
    // everything (measurements compare the two).
    void SetViewCulling(bool on) { viewCulling_ = on; }
    // Copy again and draw into only the part of the map the moving casters covered in the last
    // redraw and cover now (default), or copy the whole still depth on every redraw (tests
    // compare the two maps).
    void SetPartialShadowUpdate(bool on) { partialShadowUpdate_ = on; }
    // Cast each MeshRenderer's shadow with its `shadowMesh` where it has one (default), or with
    // its own mesh (measurements compare the two).
    void SetShadowMeshes(bool on) { shadowMeshes_ = on; }
    // Off, every shadow caster is a draw call of its own (tests compare the two).
    void SetShadowInstancing(bool on) { shadowInstancing_ = on; }
    // The shadow map's depth, a row of shadowSize texels after another from the bottom, at
    // 16 bits; false where a depth texture cannot be read back (GLES). For tests.
    bool ReadShadowMap(std::vector<uint16_t>& depth);
    // Shadow casters drawn into the still casters' map so far (tests: still casters are drawn once).
    int64_t StillCasterDraws() const { return stillCasterDraws_; }
    int64_t ParticleBufferBytes() const { return static_cast<int64_t>(particleCapacity_); }
    int DrawCallsLastFrame() const { return drawCalls_; }
    int ParticlesLastFrame() const { return particles_; }

private:
    static constexpr float kShadowDistance = 8.0f;  // scene units from the camera
    static constexpr float kShadowBoxStep = 0.25f;  // the map's box grows and moves by this
    static constexpr size_t kShadowBatch = 32;      // casters to one shadow draw (uModels' length)
    // Programs are built for what a slot uses: a slot without a picture samples none, one
    // without a normal map carries no tangents.
    enum Variant : unsigned { kNormalMap = 1, kDough = 2, kUnlit = 4, kShadows = 8, kTextured = 16, kVariantCount = 32 };

    // One sub-mesh of one renderer, with its properties resolved (material, then the
    // renderer's block, then the slot's block).
    struct Item {
        const GlMeshBuffers* buffers;
        uint32_t first, count;
        // What the shadow pass draws for it: the same range, or a renderer's shadow mesh whole
        // (on its first casting slot; its other slots then draw nothing there, count 0).
        const GlMeshBuffers* shadowBuffers;
        uint32_t shadowFirst, shadowCount;
        Mat4 model;
        Vec3 centre;  // world-space bounds centre, for sorting
        Vec3 boundsMin, boundsMax;
        unsigned variant;
        bool transparent;
        bool doubleSided;
        bool castShadows;
        bool inShadowMap;  // a caster whose bounds reach the shadow map's box this frame
        bool receiveShadows;
        bool hidden;  // in a hidden subtree: counts for the shadow map's box only
        bool moving;  // a caster that changed in the last kStillFrames
        const Renderer* renderer;
        uint32_t slot;
        Color color, color2;
        float blend, glossiness, bumpScale;
        GLuint mainTex, bumpMap;
        float depth;
    };

    GlProgram* Program(unsigned variant);
    void Collect(const World& world, const Camera& camera);
    void Resolve(Item& item, const Renderer& r, int slot, const Material* m);
    bool DrawShadowMap(const Light& light, const Camera& camera, float aspect);
    void DrawItems(const std::vector<Item*>& items, const Camera& camera, const Light* light);
    void DrawParticles(const World& world, const Camera& camera, const Mat4& viewProj);
    // A rectangle of the shadow map in texels, [x0, x1) × [y0, y1).
    struct MapRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool Empty() const { return x1 <= x0 || y1 <= y0; }
        int64_t Area() const { return Empty() ? 0 : static_cast<int64_t>(x1 - x0) * (y1 - y0); }
        MapRect Union(const MapRect& o) const {
            if (Empty()) return o;
            if (o.Empty()) return *this;
            return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
        }
        MapRect Clamped(int size) const {
            return {std::clamp(x0, 0, size), std::clamp(y0, 0, size), std::clamp(x1, 0, size), std::clamp(y1, 0, size)};
        }
    };
    void MakeShadowMap();
    int DrawCasters(bool moving);
    MapRect MovingFootprint(const Mat4& lightViewProj) const;
    void DrawMovingOverStill(const Mat4& lightViewProj);
    // Writes the covers' depth (see SetCovers).
    void DrawCovers();
    // Whether a box of the world lies on screen inside one cover.
    bool Covered(Vec3 boundsMin, Vec3 boundsMax) const;
    void TakeCasterMotion();
    uint64_t StillSignature(const Mat4& lightViewProj) const;
    uint64_t ShadowSignature(const Mat4& lightViewProj) const;

    bool gles_ = false;
    std::string error_;
    std::array<std::unique_ptr<GlProgram>, kVariantCount> programs_;
    std::array<bool, kVariantCount> failed_{};
    GlProgram shadowProgram_, particleProgram_;
    GlTextureCache* textures_ = nullptr;
    GlMeshCache meshes_;
    GLuint white_ = 0, flatNormal_ = 0;
    GLuint shadowFbo_ = 0, shadowMap_ = 0;
    std::vector<Cover> covers_;
    GLuint coverVao_ = 0, coverVbo_ = 0;
    std::vector<float> coverVertices_;
    GLuint particleVao_ = 0, particleVbo_ = 0;
    size_t particleCapacity_ = 0;
    std::vector<float> particleVerts_;
    std::vector<Item> items_;
    std::vector<Item*> opaque_, transparent_;
    std::vector<Mat4> casterModels_;  // one shadow draw's instances
    std::vector<char> casterTaken_;   // items already drawn in this caster pass
    bool shadowInstancing_ = true;
    Mat4 viewProj_, shadowMatrix_;
    Vec3 cameraPos_;
    bool shadowsEnabled_ = true;
    bool shadowsByQuality_ = true;
    bool shadowReady_ = false;
    int shadowSize_ = 2048;
    bool shadowRefreshOnChange_ = true;
    bool shadowValid_ = false;  // the map holds the pass of lastShadowSignature_
    uint64_t lastShadowSignature_ = 0;
    // The still casters' depth (see DrawShadowMap) and what it holds.
    static constexpr int kStillFrames = 30;
    struct Caster {
        uint64_t pose = 0;
        int changed = 0, seen = 0;
    };
    std::unordered_map<uint64_t, Caster> casters_;  // by renderer and slot
    GLuint stillFbo_ = 0, stillDepth_ = 0;
    bool stillValid_ = false;
    uint64_t stillSignature_ = 0, lastStill_ = 0;
    // The map holds the still depth of lastStillCopied_ but within dirty_, where the moving
    // casters were drawn over it.
    bool mapHoldsStill_ = false;
    uint64_t lastStillCopied_ = 0;
    MapRect dirty_;
    bool partialShadowUpdate_ = true;
    bool viewCulling_ = true;
    bool shadowMeshes_ = true;
    int64_t shadowPasses_ = 0;
    int64_t stillCasterDraws_ = 0;
    bool cullBackFaces_ = true;
    GlStateCache state_;
    GlFrameCounters* counters_ = nullptr;
    HiddenSubtrees hidden_;
    int programsBuilt_ = 0;
    const World* prewarmedWorld_ = nullptr;
    uint64_t prewarmedLoads_ = 0;  // World::SceneLoads() when it was done
    GLuint target_ = 0;
    int drawCalls_ = 0;
    int particles_ = 0;
    int frame_ = 0;
};

// sRGB (0..1) to linear light, exactly (the piecewise curve, not a plain power).
float SrgbToLinear(float c);
Color SrgbToLinear(Color c);

}  // namespace knead
