// The registry of generated meshes.
#include "lib/MeshRegistry.h"

#include <tiny_gltf.h>

#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

#include "engine/base/Log.h"
#include "lib/ContentContext.h"
#include "lib/GlbWriter.h"
#include "lib/JsonUtil.h"
#include "lib/MaterialAsset.h"

namespace knead::content {

// Describes generated meshes and keeps the descriptions in one map for the whole process, keyed by
// mesh name. WriteMesh is the main way in: it derives a MeshInfo from the builder, encodes and
// writes the glb, lets ReadMeshInfo replace parts of the description when an override exists, and
// hands the result to Add. Find, Get and Names read that same map, so a mesh must be added before
// it can be looked up. The index lookups on MeshInfo scan in order, give the first match and
// return -1 when there is none.
int MeshInfo::BoneIndex(const std::string& bone) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == bone) return static_cast<int>(i);
    }
    return -1;
}

// The index found here also selects the matching entry of blendShapeDefaults, since both lists are
// filled side by side.
int MeshInfo::BlendShapeIndex(const std::string& shape) const {
    for (size_t i = 0; i < blendShapes.size(); ++i) {
        if (blendShapes[i] == shape) return static_cast<int>(i);
    }
    return -1;
}

std::vector<std::string> MeshInfo::MaterialPaths() const {
    std::vector<std::string> out;
    for (const auto& m : materials) out.push_back(MaterialAsset::PathOf(m));
    return out;
}

Vec3 MeshInfo::Point(const std::string& point) const {
    auto it = points.find(point);
    if (it == points.end())
        throw std::out_of_range("mesh " + name + " has no point '" + point + "'");
    return it->second;
}

// The map is a local static, so it is built on first use and does not depend on the initialization
// order of other globals. Map entries do not move when others are inserted, so pointers from Find
// stay good while more meshes are added.
std::map<std::string, MeshInfo>& MeshRegistry::Store() {
    static std::map<std::string, MeshInfo> store;
    return store;
}

// Adding a name again overwrites the earlier entry in place, so a pointer already obtained from
// Find then shows the new data.
void MeshRegistry::Add(MeshInfo info) {
    std::string name = info.name;
    Store()[name] = std::move(info);
}

const MeshInfo* MeshRegistry::Find(const std::string& name) {
    auto it = Store().find(name);
    return it == Store().end() ? nullptr : &it->second;
}

// For callers that cannot go on without the mesh; Find is the variant that reports absence with a
// null pointer.
const MeshInfo& MeshRegistry::Get(const std::string& name) {
    const MeshInfo* info = Find(name);
    if (!info) throw std::out_of_range("no generated mesh named '" + name + "'");
    return *info;
}

std::vector<std::string> MeshRegistry::Names() {
    std::vector<std::string> names;
    for (const auto& kv : Store()) names.push_back(kv.first);
    return names;
}

namespace {

// Encoded mesh files, by path, waiting for the scenes: only those some content file names are
// written (WriteReferencedMeshFiles).
std::map<std::string, std::vector<uint8_t>>& PendingFiles() {
    static std::map<std::string, std::vector<uint8_t>> files;
    return files;
}

// The files' geometry, to the path of the file that holds it.
std::map<std::string, std::string>& SharedFiles() {
    static std::map<std::string, std::string> files;
    return files;
}

// A .glb's bytes with the names of its mesh, materials, scene and skin and the materials'
// colours left out: two meshes of one key differ in those only.
std::string GeometryKey(const std::vector<uint8_t>& glb) {
    if (glb.size() < 20) return std::string(glb.begin(), glb.end());
    uint32_t length = uint32_t(glb[12]) | uint32_t(glb[13]) << 8 | uint32_t(glb[14]) << 16 |
                      uint32_t(glb[15]) << 24;
    if (length > glb.size() - 20) return std::string(glb.begin(), glb.end());
    Json json = Json::parse(glb.begin() + 20, glb.begin() + 20 + length, nullptr, false);
    if (json.is_discarded()) return std::string(glb.begin(), glb.end());
    json["materials"] = json.value("materials", Json::array()).size();
    for (const char* list : {"meshes", "scenes", "skins"})
        if (json.contains(list))
            for (Json& item : json[list]) item.erase("name");
    // The extra root of a skin with several top bones is named after the mesh.
    if (json.contains("skins") && json.contains("nodes"))
        for (const Json& skin : json["skins"])
            if (skin.contains("skeleton")) json["nodes"][skin["skeleton"].get<size_t>()].erase("name");
    return json.dump() + std::string(glb.begin() + 20 + length, glb.end());
}

}  // namespace

void WriteReferencedMeshFiles(ContentContext& ctx) {
    std::set<std::string> named;
    for (const std::string& rel : ctx.Written()) {
        if (rel.size() < 5 || rel.compare(rel.size() - 5, 5, ".json") != 0) continue;
        std::ifstream in(ctx.Path(rel), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t at = text.find("\"meshes/"); at != std::string::npos;
             at = text.find("\"meshes/", at + 1)) {
            size_t end = text.find('"', at + 1);
            if (end != std::string::npos) named.insert(text.substr(at + 1, end - at - 1));
        }
    }
    for (const auto& [path, bytes] : PendingFiles()) {
        if (named.count(path))
            ctx.WriteBytes(path, bytes);
        else
            Log::Info("content: " + path + " is left out: no scene, template or data file names it");
    }
    PendingFiles().clear();
}

// Both early failures return before info is touched. On success only the fields read from the file
// are replaced: name, path, points and poses keep what the caller put there, and WriteMesh relies
// on that.
bool ReadMeshInfo(const std::vector<uint8_t>& glb, MeshInfo& info, std::string* error) {
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string err, warn;
    if (!loader.LoadBinaryFromMemory(&model, &err, &warn, glb.data(),
                                     static_cast<unsigned>(glb.size()))) {
        if (error) *error = err;
        return false;
    }
    if (model.meshes.empty()) {
        if (error) *error = "no mesh";
        return false;
    }
    // A node named "mesh" wins outright and ends the search. Without one, the first skinned mesh
    // node is kept, because skinIndex is then no longer negative; if none is skinned, the last
    // node with a mesh is used.
    int meshIndex = 0, skinIndex = -1;
    for (const auto& node : model.nodes) {
        if (node.mesh >= 0 && (node.name == "mesh" || skinIndex < 0)) {
            meshIndex = node.mesh;
            skinIndex = node.skin;
            if (node.name == "mesh") break;
        }
    }
    const tinygltf::Mesh& mesh = model.meshes[static_cast<size_t>(meshIndex)];
    info.materials.clear();
    info.blendShapes.clear();
    info.blendShapeDefaults.clear();
    info.bones.clear();
    // Marks that no bounds have been read yet. The caller's info may already hold bounds, and
    // merging with those would mix two meshes.
    bool first = true;
    info.vertexCount = info.triangleCount = 0;
    for (const auto& prim : mesh.primitives) {
        std::string mat =
            prim.material >= 0 ? model.materials[static_cast<size_t>(prim.material)].name : "";
        info.materials.push_back(mat);
        auto pos = prim.attributes.find("POSITION");
        if (pos != prim.attributes.end()) {
            const auto& acc = model.accessors[static_cast<size_t>(pos->second)];
            // Takes the largest count, not the sum, so primitives that share one vertex accessor
            // are counted once: two slots over the same 500 vertices give 500.
            info.vertexCount = std::max(info.vertexCount, acc.count);
            if (acc.minValues.size() == 3 && acc.maxValues.size() == 3) {
                Vec3 lo{float(acc.minValues[0]), float(acc.minValues[1]), float(acc.minValues[2])};
                Vec3 hi{float(acc.maxValues[0]), float(acc.maxValues[1]), float(acc.maxValues[2])};
                info.boundsMin = first ? lo : Min(info.boundsMin, lo);
                info.boundsMax = first ? hi : Max(info.boundsMax, hi);
                first = false;
            }
        }
        if (prim.indices >= 0)
            info.triangleCount += model.accessors[static_cast<size_t>(prim.indices)].count / 3;
    }
    if (mesh.extras.Has("targetNames")) {
        const auto& names = mesh.extras.Get("targetNames");
        for (size_t i = 0; i < names.ArrayLen(); ++i) {
            info.blendShapes.push_back(names.Get(static_cast<int>(i)).Get<std::string>());
            // The file stores weights as 0..1 and MeshInfo as 0..100, so 0.35 becomes 35. A target
            // without a stored weight gets 0, which keeps the two lists the same length.
            float w = i < mesh.weights.size() ? static_cast<float>(mesh.weights[i] * 100.0) : 0.0f;
            info.blendShapeDefaults.push_back(w);
        }
    }
    if (skinIndex >= 0) {
        const auto& skin = model.skins[static_cast<size_t>(skinIndex)];
        // Skins refer to joints by node index, while BoneInfo::parent needs a position in the
        // skin's joint list, so parents are translated through this map.
        std::map<int, int> jointOf;  // node -> bone index
        for (size_t i = 0; i < skin.joints.size(); ++i)
            jointOf[skin.joints[i]] = static_cast<int>(i);
        // glTF nodes list only their children, so the links are inverted once here to give each
        // joint its parent.
        std::vector<int> parentNode(model.nodes.size(), -1);
        for (size_t n = 0; n < model.nodes.size(); ++n) {
            for (int c : model.nodes[n].children)
                parentNode[static_cast<size_t>(c)] = static_cast<int>(n);
        }
        for (size_t i = 0; i < skin.joints.size(); ++i) {
            const auto& node = model.nodes[static_cast<size_t>(skin.joints[i])];
            BoneInfo b;
            b.name = node.name;
            int p = parentNode[static_cast<size_t>(skin.joints[i])];
            // A parent node that is not a joint of this skin, or no parent at all, makes the bone
            // a root.
            b.parent = jointOf.count(p) ? jointOf[p] : -1;
            if (node.translation.size() == 3) {
                b.localPosition = {float(node.translation[0]), float(node.translation[1]),
                                   float(node.translation[2])};
            }
            info.bones.push_back(b);
        }
        for (size_t i = 0; i < info.bones.size(); ++i) {  // parents come first in our files only
            Vec3 p = info.bones[i].localPosition;
            // Walks up to the root adding local translations: offsets of 1, 0.5 and 0.25 along y
            // put the third bone at 1.75. The walk needs no particular bone order, and the guard
            // ends it after 256 steps should the parent links form a loop.
            for (int q = info.bones[i].parent, guard = 0; q >= 0 && guard < 256; ++guard) {
                p += info.bones[static_cast<size_t>(q)].localPosition;
                q = info.bones[static_cast<size_t>(q)].parent;
            }
            info.bones[i].bindPosition = p;
        }
    }
    return true;
}

const MeshInfo& WriteMesh(ContentContext& ctx, MeshBuilder& mesh, MeshExtras extras) {
    // Tangents only serve normal maps: a mesh none of whose materials has one goes without.
    bool normalMapped = false;
    for (const std::string& name : mesh.MaterialNames()) {
        const MaterialAsset* m = MaterialLibrary::Find(name);
        normalMapped = normalMapped || (m && m->NormalMapped());
    }
    if (normalMapped)
        mesh.ComputeTangents();
    else
        mesh.ClearTangents();
    MeshInfo info;
    info.name = mesh.Name();
    info.path = "meshes/" + mesh.Name() + ".glb";
    info.materials = mesh.MaterialNames();
    for (const auto& s : mesh.BlendShapes()) {
        info.blendShapes.push_back(s.name);
        info.blendShapeDefaults.push_back(s.defaultWeight);
    }
    const auto& bones = mesh.Bones();
    for (size_t i = 0; i < bones.size(); ++i) {
        BoneInfo b;
        b.name = bones[i].name;
        b.parent = bones[i].parent;
        b.bindPosition = bones[i].bindPosition;
        b.localPosition = b.parent >= 0
                              ? b.bindPosition - bones[static_cast<size_t>(b.parent)].bindPosition
                              : b.bindPosition;
        b.radius = i < extras.boneRadii.size() ? extras.boneRadii[i] : 0.0f;
        info.bones.push_back(b);
    }
    info.boundsMin = mesh.BoundsMin();
    info.boundsMax = mesh.BoundsMax();
    info.vertexCount = mesh.VertexCount();
    info.triangleCount = mesh.TriangleCount();
    info.forPhysics = mesh.ForPhysics();
    info.points = std::move(extras.points);
    info.poses = std::move(extras.poses);
    for (const auto& kv : info.poses) {
        if (kv.second.size() != bones.size())
            ctx.Error(mesh.Name() + ": pose '" + kv.first + "' has the wrong bone count");
    }

    std::string error;
    std::vector<uint8_t> bytes = GlbWriter::Encode(
        mesh,
        [](const std::string& name, Color& c) {
            const MaterialAsset* m = MaterialLibrary::Find(name);
            if (m) c = m->MainColor();
            return m != nullptr;
        },
        &error,
        [](const std::string& name) {
            const MaterialAsset* m = MaterialLibrary::Find(name);
            return m && m->transparent;
        });
    if (bytes.empty()) {
        ctx.Error("mesh " + error);
    } else if (ctx.HasOverride(info.path)) {
        PendingFiles()[info.path] = std::move(bytes);
    } else {
        // A mesh that differs from one made before only in its names and colours (one stove in
        // each room's finish, the flours' boxes) shares that file: the scenes give each its own
        // materials, slot by slot, and the download carries the shape once.
        auto [first, fresh] = SharedFiles().emplace(GeometryKey(bytes), info.path);
        if (fresh || ctx.HasOverride(first->second))
            PendingFiles()[info.path] = std::move(bytes);
        else
            info.path = first->second;
    }
    if (ctx.HasOverride(info.path)) {
        std::ifstream in(ctx.OverridePath(info.path), std::ios::binary);
        std::vector<uint8_t> hand((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        MeshInfo handInfo = info;
        if (ReadMeshInfo(hand, handInfo, &error)) {
            for (size_t i = 0; i < handInfo.bones.size(); ++i) {
                int g = info.BoneIndex(handInfo.bones[i].name);
                handInfo.bones[i].radius =
                    g >= 0 ? info.bones[static_cast<size_t>(g)].radius : 0.0f;
            }
            info = std::move(handInfo);
        } else {
            ctx.Error("hand-made " + info.path + " cannot be read: " + error);
        }
    }
    MeshRegistry::Add(info);
    return *MeshRegistry::Find(mesh.Name());
}

}  // namespace knead::content
