// Builds a scene or template file (scenes/NAME.scene.json, templates/NAME.json): objects listed
// parents first, ids shared by objects and components, fields as the component types name them.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Json.h"
#include "engine/base/Math.h"

namespace knead::content {

class ContentContext;
struct MeshInfo;

class SceneWriter {
  public:
    explicit SceneWriter(std::string name);

    // A scene object; parentId 0 makes a root. Rotation is local Euler degrees (about z, then x,
    // then y). Returns the object's id.
    int AddObject(const std::string& name, int parentId = 0, Vec3 position = {},
                  Vec3 eulerRotation = {}, Vec3 scale = Vec3::One(), int layer = 0,
                  bool active = true);
    // A component on an object; `fields` by their C++ names (references are ids, assets are
    // content-relative paths). Returns the component's id.
    int AddComponent(int objectId, const std::string& typeName, Json fields = Json::object(),
                     bool enabled = true);

    // Late edits, e.g. a reference to an object added after the component.
    Json& Fields(int componentId);
    Json& Object(int objectId);
    void SetRotation(int objectId, const Quat& rotation);  // writes "quat" instead of "rotation"
    bool HasObject(int id) const;

    // One object per bone of a skinned mesh under `parentId` (bone parents become object
    // parents), at the bind pose or at a named pose of the mesh (MeshInfo::poses, e.g. the
    // dough's "Square"); put them under the SkinnedMesh's own object. Ids come back in bone
    // order: the SkinnedMesh "bones" field (see BoneIds).
    std::vector<int> AddBones(int parentId, const MeshInfo& mesh, int layer = 0,
                              const std::string& pose = "");
    static Json BoneIds(const std::vector<int>& ids);

    const std::string& Name() const { return name_; }
    Json ToJson() const;
    std::string ToText() const;
    // Writes through the content folder (honours hand-made overrides), e.g.
    // Write(ctx, "scenes/MAIN.scene.json") or Write(ctx, "templates/Bowl.json").
    bool Write(ContentContext& ctx, const std::string& rel) const;
    // Writes to a plain path (tools and tests).
    bool Write(const std::filesystem::path& path) const;

  private:
    struct Where {
        int id;
        size_t object;
        int component;  // -1 for the object itself
    };
    const Where* Find(int id) const;

    std::string name_;
    std::vector<Json> objects_;
    std::map<int, Where> ids_;
    int nextId_ = 1;
};

}  // namespace knead::content
