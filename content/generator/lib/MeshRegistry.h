// What scene steps need to know about each generated mesh: path, material slots, blend shapes,
// bones with bind positions, bounds, named points and named bone poses.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "lib/MeshBuilder.h"

namespace knead::content {

class ContentContext;

struct BoneInfo {
    std::string name;
    int parent = -1;     // index into MeshInfo::bones, -1 for a root
    Vec3 bindPosition;   // in mesh space
    Vec3 localPosition;  // relative to the parent bone (or the mesh for a root)
    float radius = 0;    // a collider radius that covers the bone's share of the surface
};

// A bone's place in a named pose, in mesh space.
struct BonePose {
    Vec3 position;
    Vec3 scale = Vec3::One();
};

struct MeshInfo {
    std::string name;                       // "bowl_ceramic"
    std::string path;                       // "meshes/bowl_ceramic.glb"
    std::vector<std::string> materials;     // material names, one per slot
    std::vector<std::string> blendShapes;   // names, in index order
    std::vector<float> blendShapeDefaults;  // the weights (0..100) the mesh is authored to show
    std::vector<BoneInfo> bones;            // in skin order
    Vec3 boundsMin, boundsMax;
    size_t vertexCount = 0, triangleCount = 0;
    bool forPhysics = false;  // stored exactly, for a MeshCollider (MeshBuilder::KeepForPhysics)
    std::map<std::string, Vec3> points;  // named spots in mesh space (see docs/content.md)
    std::map<std::string, std::vector<BonePose>> poses;  // named bone poses, one entry per bone

    bool Skinned() const { return !bones.empty(); }
    Vec3 Size() const { return boundsMax - boundsMin; }
    int BoneIndex(const std::string& bone) const;
    int BlendShapeIndex(const std::string& shape) const;
    // "materials/<name>.mat.json" for each slot.
    std::vector<std::string> MaterialPaths() const;
    // A named point; throws std::out_of_range naming the mesh and point when missing.
    Vec3 Point(const std::string& point) const;
};

// Extra facts a mesh step hands over with a mesh.
struct MeshExtras {
    std::map<std::string, Vec3> points;
    std::map<std::string, std::vector<BonePose>> poses;
    std::vector<float> boneRadii;  // per bone; empty gives radius 0
};

class MeshRegistry {
  public:
    static void Add(MeshInfo info);
    static const MeshInfo* Find(const std::string& name);
    // Throws std::out_of_range when the mesh was not generated (or not yet: mind step order).
    static const MeshInfo& Get(const std::string& name);
    static std::vector<std::string> Names();

  private:
    static std::map<std::string, MeshInfo>& Store();
};

// Finishes a mesh (tangents for normal-mapped materials), encodes meshes/<name>.glb and registers
// it. A mesh that differs from one registered before only in names and colours gets that one's
// path (MeshInfo::path) and no file of its own. When a hand-made file overrides the path, the
// registry describes the hand-made file's slots, blend shapes, bones and bounds instead (the
// named points and poses stay the generated ones). Files are written at the end of the run, by
// WriteReferencedMeshFiles.

const MeshInfo& WriteMesh(ContentContext& ctx, MeshBuilder& mesh, MeshExtras extras = {});

// Writes the encoded mesh files that a scene, template or data file written so far names; the
// others (meshes the scene steps only take measures from) are left out of the content.
void WriteReferencedMeshFiles(ContentContext& ctx);

// Reads slots, blend shapes, bones and bounds from a glb file's bytes; false if it cannot.
bool ReadMeshInfo(const std::vector<uint8_t>& glb, MeshInfo& info, std::string* error);

}  // namespace knead::content
