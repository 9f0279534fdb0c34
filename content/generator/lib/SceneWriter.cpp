// Builds a scene or template file.
#include "lib/SceneWriter.h"

#include <fstream>
#include <stdexcept>

#include "lib/ContentContext.h"
#include "lib/JsonUtil.h"
#include "lib/MeshRegistry.h"

namespace knead::content {

// Collects a scene in memory as JSON and turns it into text on request. AddObject and AddComponent
// take ids from one counter and record in ids_ where each one landed: an index into objects_, plus
// a component index or -1 for the object itself. Fields, Object and SetRotation find their target
// through that table. The methods here only append objects and components, so the stored indices
// stay right.
SceneWriter::SceneWriter(std::string name) : name_(std::move(name)) {}

const SceneWriter::Where* SceneWriter::Find(int id) const {
    auto it = ids_.find(id);
    return it == ids_.end() ? nullptr : &it->second;
}

// Ids are shared, so a known id may still belong to a component; only a component index of -1
// means an object.
bool SceneWriter::HasObject(int id) const {
    const Where* w = Find(id);
    return w && w->component < 0;
}

int SceneWriter::AddObject(const std::string& name, int parentId, Vec3 position, Vec3 eulerRotation,
                           Vec3 scale, int layer, bool active) {
    // Requiring an existing parent keeps the list parents first and rules out parent cycles. Id 0
    // is free to mean no parent because the counter starts at 1.
    if (parentId != 0 && !HasObject(parentId)) {
        throw std::invalid_argument(name_ + ": parent " + std::to_string(parentId) + " of '" +
                                    name + "' is not an object added before it");
    }
    if (layer < 0 || layer > 31)
        throw std::invalid_argument(name_ + ": layer of '" + name + "' outside 0..31");
    int id = nextId_++;
    Json o = Json::object();
    o["id"] = id;
    o["name"] = name;
    o["parent"] = parentId;
    o["active"] = active;
    o["layer"] = layer;
    o["position"] = content::ToJson(position);
    o["rotation"] = content::ToJson(eulerRotation);
    o["scale"] = content::ToJson(scale);
    o["components"] = Json::array();
    objects_.push_back(std::move(o));
    ids_[id] = Where{id, objects_.size() - 1, -1};
    return id;
}

int SceneWriter::AddComponent(int objectId, const std::string& typeName, Json fields,
                              bool enabled) {
    const Where* w = Find(objectId);
    if (!w || w->component >= 0) {
        throw std::invalid_argument(name_ + ": component " + typeName +
                                    " added to unknown object " + std::to_string(objectId));
    }
    if (!fields.is_object())
        throw std::invalid_argument(name_ + ": fields of " + typeName + " must be an object");
    if (typeName == "MeshCollider" && fields.contains("mesh")) {
        // Colliders are built from a mesh's file: it must be one stored exactly.
        const std::string path = fields["mesh"].get<std::string>();
        const std::string prefix = "meshes/", suffix = ".glb";
        const MeshInfo* mesh = path.size() > prefix.size() + suffix.size()
                                   ? MeshRegistry::Find(path.substr(prefix.size(),
                                                                    path.size() - prefix.size() - suffix.size()))
                                   : nullptr;
        if (mesh && !mesh->forPhysics)
            throw std::invalid_argument(name_ + ": MeshCollider on " + path +
                                        ", a mesh stored quantised (build it with KeepForPhysics)");
    }
    int id = nextId_++;
    Json c = Json::object();
    c["type"] = typeName;
    c["id"] = id;
    c["enabled"] = enabled;
    c["fields"] = std::move(fields);
    size_t object = w->object;
    Json& list = objects_[object]["components"];
    list.push_back(std::move(c));
    ids_[id] = Where{id, object, static_cast<int>(list.size() - 1)};
    return id;
}

// The reference points into the object's component list, so use it before adding another component
// to that object, which may reallocate the list.
Json& SceneWriter::Fields(int componentId) {
    const Where* w = Find(componentId);
    if (!w || w->component < 0)
        throw std::invalid_argument(name_ + ": no component " + std::to_string(componentId));
    return objects_[w->object]["components"][static_cast<size_t>(w->component)]["fields"];
}

// Use the reference before the next AddObject, since objects_ may reallocate as it grows.
Json& SceneWriter::Object(int objectId) {
    const Where* w = Find(objectId);
    if (!w || w->component >= 0)
        throw std::invalid_argument(name_ + ": no object " + std::to_string(objectId));
    return objects_[w->object];
}

// Copies the object key by key, writing "quat" when it meets "rotation" and dropping an older
// "quat", so the two never appear together afterwards.
void SceneWriter::SetRotation(int objectId, const Quat& rotation) {
    Json& o = Object(objectId);
    Json rebuilt = Json::object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.key() == "rotation") {
            rebuilt["quat"] = content::ToJson(rotation);
        } else if (it.key() != "quat") {
            rebuilt[it.key()] = it.value();
        }
    }
    // Reached without a "quat" when an earlier call already removed "rotation", so a repeated call
    // still stores the new value.
    if (!rebuilt.contains("quat")) rebuilt["quat"] = content::ToJson(rotation);
    o = std::move(rebuilt);
}

std::vector<int> SceneWriter::AddBones(int parentId, const MeshInfo& mesh, int layer,
                                       const std::string& pose) {
    // Stays null for the bind pose, which is what an empty pose name selects.
    const std::vector<BonePose>* poses = nullptr;
    if (!pose.empty()) {
        auto it = mesh.poses.find(pose);
        if (it == mesh.poses.end())
            throw std::invalid_argument(name_ + ": mesh " + mesh.name + " has no pose '" + pose +
                                        "'");
        poses = &it->second;
    }
    std::vector<int> ids;
    for (size_t i = 0; i < mesh.bones.size(); ++i) {
        const BoneInfo& bone = mesh.bones[i];
        // Bone indices are turned into object ids through the ids gathered so far, so a parent
        // must have a lower index than its children.
        int parent = bone.parent >= 0 ? ids[static_cast<size_t>(bone.parent)] : parentId;
        Vec3 position = bone.localPosition, scale = Vec3::One();
        if (poses) {
            position = (*poses)[i].position;
            // Pose positions are in mesh space but objects store local ones: a parent at (0, 2, 0)
            // and a child at (0, 3, 1) give (0, 1, 1). A root keeps its position as it is.
            if (bone.parent >= 0)
                position = position - (*poses)[static_cast<size_t>(bone.parent)].position;
            scale = (*poses)[i].scale;
        }
        ids.push_back(AddObject(bone.name, parent, position, {}, scale, layer, true));
    }
    return ids;
}

Json SceneWriter::BoneIds(const std::vector<int>& ids) {
    Json list = Json::array();
    for (int id : ids) list.push_back(id);
    return list;
}

Json SceneWriter::ToJson() const {
    Json j = Json::object();
    j["name"] = name_;
    j["objects"] = objects_;
    return j;
}

std::string SceneWriter::ToText() const {
    return ToJson().dump(2) + "\n";
}

bool SceneWriter::Write(ContentContext& ctx, const std::string& rel) const {
    return ctx.WriteText(rel, ToText());
}

// Replaces an existing file. A failed open needs no separate check, because the stream stays in
// its failed state and the result is false.
bool SceneWriter::Write(const std::filesystem::path& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << ToText();
    return static_cast<bool>(out);
}

}  // namespace knead::content
