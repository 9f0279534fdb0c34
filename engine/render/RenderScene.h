// A read-only snapshot of what to draw this frame, gathered from a world for the GL backend:
// the main camera, the light, every drawn renderer with its world matrix, vertices (skinned on
// the CPU) and resolved materials, and the live particles.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Math.h"

namespace knead {

class World;
class Renderer;
class Mesh;
class Material;
class PropertyBlock;
class Texture;
class Camera;
class ParticleEffect;
struct Particle;

// One material slot as drawn: the renderer's material (its own copy when it made one) with the
// slot's property block over the renderer's block over the material.
struct MaterialView {
    const Material* material = nullptr;  // null: the slot has no material (draw nothing)
    const PropertyBlock* slotBlock = nullptr;
    const PropertyBlock* rendererBlock = nullptr;

    const std::string& Shader() const;
    bool Transparent() const;
    bool IsKeywordEnabled(const std::string& k) const;
    Color GetColor(const std::string& prop) const;
    float GetFloat(const std::string& prop) const;
    const Texture* GetTexture(const std::string& prop) const;
    bool HasProperty(const std::string& prop) const;
};

struct RenderSlot {
    int subMesh = 0;  // index into the mesh's subMeshes
    MaterialView material;
};

struct RenderItem {
    const Renderer* renderer = nullptr;
    const Mesh* mesh = nullptr;
    // Vertices to draw. For skinned renderers they are already in world space and
    // localToWorld is the identity; otherwise they are the mesh's own.
    const std::vector<Vec3>* positions = nullptr;
    const std::vector<Vec3>* normals = nullptr;   // may be empty
    const std::vector<Vec4>* tangents = nullptr;  // may be empty
    bool skinned = false;
    Mat4 localToWorld;
    int layer = 0;
    bool castShadows = true;
    bool receiveShadows = true;
    float viewDepth = 0;  // camera-space z of the bounds' centre, for sorting transparent items
    int firstSlot = 0;    // range in RenderScene::Slots()
    int slotCount = 0;
};

struct ParticleItem {
    const ParticleEffect* effect = nullptr;
    const Material* material = nullptr;
    Mat4 simulationToWorld;  // particles' positions to world
    const Particle* particles = nullptr;
    int count = 0;
    int layer = 0;
};

struct CameraView {
    const Camera* camera = nullptr;  // null: no camera is enabled (draw the background only)
    Vec3 position;
    Vec3 forward{0, 0, 1};
    Mat4 view;
    Mat4 projection;
    Mat4 viewProjection;
    Color background = Color::Black();
    float aspect = 1;
};

struct LightView {
    bool present = false;      // false: no light; the values below are the defaults used
    Vec3 direction{0, -1, 0};  // the way the light travels
    Color color = Color::White();
    float intensity = 1;
    bool shadows = false;
    float shadowStrength = 0;
    Color skyAmbient = Color(0.5f, 0.5f, 0.5f);
    Color groundAmbient = Color(0.3f, 0.3f, 0.3f);
};

class RenderScene {
  public:
    // Gathers the drawn renderers and particles of `world` as its main camera sees them on a
    // screen of `screenSize` pixels, reusing this object's storage (no allocation once warm).
    // Everything it points to lives until the world changes; gather again each frame.
    void Collect(World& world, Vec2 screenSize);

    const CameraView& MainCamera() const { return camera_; }
    const LightView& MainLight() const { return light_; }
    // Renderers in the order they were enabled.
    const std::vector<RenderItem>& Items() const { return items_; }
    const std::vector<RenderSlot>& Slots() const { return slots_; }
    const std::vector<ParticleItem>& ParticleItems() const { return particles_; }

  private:
    struct SkinBuffers {
        std::vector<Vec3> positions, normals;
        std::vector<Vec4> tangents;
    };

    CameraView camera_;
    LightView light_;
    std::vector<RenderItem> items_;
    std::vector<RenderSlot> slots_;
    std::vector<ParticleItem> particles_;
    std::vector<SkinBuffers> skins_;
};

}  // namespace knead
