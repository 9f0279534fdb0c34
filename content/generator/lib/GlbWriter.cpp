// Turns a MeshBuilder into a glTF 2.0 binary. The game's space is left-handed (x right, y up,
// z forward) and glTF's is right-handed, so everything is mirrored in z on the way out (the
// runtime's reader mirrors it back): the file is true glTF, counter-clockwise front faces
// included, and the runtime gets triangles that are counter-clockwise on screen, which is
// what it culls by.
#include "lib/GlbWriter.h"

#include <tiny_gltf.h>

#include <cstring>
#include <sstream>
#include <utility>
#include <vector>

namespace knead::content {

namespace {

// Encodes a finished mesh as GLB bytes by filling a tinygltf model and serialising it in memory.
// Vertex streams are written once and shared by one primitive per material slot; blend shapes
// become morph targets and bones become nodes plus a skin. All binary data goes through one helper
// that appends to a single buffer and returns accessor indices, which the rest of the model refers
// to. Material, node and joint indices follow from the order in which things are pushed, so that
// order matters. A failed check ends the encoding with an empty result.
Vec3 Mirror(Vec3 v) { return {v.x, v.y, -v.z}; }

std::vector<Vec3> Mirrored(const std::vector<Vec3>& v) {
    std::vector<Vec3> out(v.size());
    for (size_t i = 0; i < v.size(); ++i) out[i] = Mirror(v[i]);
    return out;
}

// Appends arrays to the model's buffer 0 and describes each with a view and an accessor. It holds
// a reference, so the model must outlive it.
class ModelBuffer {
  public:
    // Creates buffer 0, which AddAccessor indexes without checking. The model must have no buffers
    // yet, or this entry would not be number 0.
    explicit ModelBuffer(tinygltf::Model& model) : model_(model) { model_.buffers.emplace_back(); }

    // One buffer view per accessor, 4-byte aligned.
    int AddAccessor(const void* data, size_t bytes, size_t count, int componentType, int type,
                    int target, const std::vector<double>& minValues = {},
                    const std::vector<double>& maxValues = {}) {
        auto& buf = model_.buffers[0].data;
        while (buf.size() % 4 != 0) buf.push_back(0);
        // Taken after the padding, so the view starts on the aligned byte: with 18 bytes already
        // stored, two zeros are added and the offset is 20.
        size_t offset = buf.size();
        buf.resize(offset + bytes);
        std::memcpy(buf.data() + offset, data, bytes);

        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = offset;
        view.byteLength = bytes;
        view.target = target;
        model_.bufferViews.push_back(view);

        tinygltf::Accessor acc;
        acc.bufferView = static_cast<int>(model_.bufferViews.size() - 1);
        // Relative to the view, which already starts at this accessor's first byte.
        acc.byteOffset = 0;
        acc.componentType = componentType;
        acc.count = count;
        acc.type = type;
        acc.minValues = minValues;
        acc.maxValues = maxValues;
        model_.accessors.push_back(acc);
        return static_cast<int>(model_.accessors.size() - 1);
    }

    // Flattens the vectors to tightly packed floats and returns the accessor index. The bounds are
    // written only on request: glTF requires min and max for POSITION data, morph target positions
    // included, but not for normals.
    int AddVec3(const std::vector<Vec3>& v, int target, bool bounds) {
        std::vector<float> flat;
        flat.reserve(v.size() * 3);
        std::vector<double> lo(3, 0.0), hi(3, 0.0);
        for (size_t i = 0; i < v.size(); ++i) {
            for (int c = 0; c < 3; ++c) {
                float x = v[i][c];
                flat.push_back(x);
                // The first element seeds both bounds. Starting from the zeros would give a mesh
                // spanning x 2 to 5 a minimum of 0.
                if (i == 0 || x < lo[c]) lo[c] = x;
                if (i == 0 || x > hi[c]) hi[c] = x;
            }
        }
        return AddAccessor(flat.data(), flat.size() * sizeof(float), v.size(),
                           TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, target,
                           bounds ? lo : std::vector<double>{},
                           bounds ? hi : std::vector<double>{});
    }

  private:
    tinygltf::Model& model_;
};

}  // namespace

std::vector<uint8_t> GlbWriter::Encode(const MeshBuilder& mesh, const ColorLookup& colors,
                                       std::string* error) {
    // Prefixes the mesh name to the message and returns the empty vector that tells the caller
    // encoding failed. The error pointer may be null.
    auto fail = [&](const std::string& why) {
        if (error) *error = mesh.Name() + ": " + why;
        return std::vector<uint8_t>{};
    };
    if (mesh.VertexCount() == 0) return fail("no vertices");

    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "knead_content";
    ModelBuffer buffer(model);
    size_t n = mesh.VertexCount();

    int posAcc = buffer.AddVec3(Mirrored(mesh.Positions()), TINYGLTF_TARGET_ARRAY_BUFFER, true);
    int nrmAcc = buffer.AddVec3(Mirrored(mesh.Normals()), TINYGLTF_TARGET_ARRAY_BUFFER, false);
    // Stays -1 when the tangents do not match the vertex count, for example when they were never
    // computed; the primitives then leave out TANGENT.
    int tanAcc = -1;
    if (mesh.Tangents().size() == n) {
        std::vector<float> t;
        // A mirror turns the bitangent's handedness around as well.
        for (const Vec4& v : mesh.Tangents()) t.insert(t.end(), {v.x, v.y, -v.z, -v.w});
        tanAcc = buffer.AddAccessor(t.data(), t.size() * 4, n, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                    TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
    }
    // The count passed below is the vertex count, so there must be one uv per vertex. AddVertex
    // keeps these lists in step.
    std::vector<float> uv;
    for (const Vec2& v : mesh.Uvs()) uv.insert(uv.end(), {v.x, v.y});
    int uvAcc = buffer.AddAccessor(uv.data(), uv.size() * 4, n, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                   TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);

    int jointAcc = -1, weightAcc = -1;
    if (mesh.HasSkin()) {
        // Every attribute of a primitive must have the same count, so a partly skinned mesh cannot
        // be written.
        if (mesh.Weights().size() != n) return fail("skin weights do not cover every vertex");
        std::vector<uint16_t> joints;
        std::vector<float> weights;
        for (const SkinWeight& w : mesh.Weights()) {
            for (int k = 0; k < 4; ++k) {
                if (w.bone[k] >= mesh.Bones().size())
                    return fail("weight names a bone that does not exist");
                // Unused entries point at bone 0 with weight 0, as glTF asks.
                joints.push_back(w.weight[k] > 0 ? w.bone[k] : 0);
                weights.push_back(w.weight[k]);
            }
        }
        jointAcc = buffer.AddAccessor(joints.data(), joints.size() * 2, n,
                                      TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4,
                                      TINYGLTF_TARGET_ARRAY_BUFFER);
        weightAcc =
            buffer.AddAccessor(weights.data(), weights.size() * 4, n, TINYGLTF_COMPONENT_TYPE_FLOAT,
                               TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
    }

    // Built once before the slots, because every primitive uses the same vertices and so can share
    // the same morph accessors.
    std::vector<std::pair<int, int>> targets;  // position, normal accessors per blend shape
    for (const MeshBlendShape& s : mesh.BlendShapes()) {
        targets.emplace_back(buffer.AddVec3(Mirrored(s.deltaPositions), 0, true),
                             buffer.AddVec3(Mirrored(s.deltaNormals), 0, false));
    }

    tinygltf::Mesh gm;
    gm.name = mesh.Name();
    // One material and one primitive per slot, pushed together, so the slot number is also the
    // material index. A slot that was selected but never given a triangle ends the encoding.
    for (size_t slot = 0; slot < mesh.SubMeshes().size(); ++slot) {
        const auto& given = mesh.SubMeshes()[slot];
        if (given.empty())
            return fail("material slot '" + mesh.MaterialNames()[slot] + "' has no triangles");
        // The builder's triangles go counter-clockwise about the outward normal by the
        // right-hand rule in the game's space; mirrored, the same order would be clockwise.
        std::vector<uint32_t> indices(given);
        // Swapping the last two corners reverses the winding: (0, 1, 2) becomes (0, 2, 1). It
        // works on a copy, since the builder's own lists are const here.
        for (size_t k = 0; k + 2 < indices.size(); k += 3) std::swap(indices[k + 1], indices[k + 2]);
        tinygltf::Material mat;
        mat.name = mesh.MaterialNames()[slot];
        // Read only when the lookup returns true. With no lookup, or an unknown material, the base
        // colour factor keeps its tinygltf default.
        Color c;
        if (colors && colors(mat.name, c))
            mat.pbrMetallicRoughness.baseColorFactor = {c.r, c.g, c.b, c.a};
        mat.pbrMetallicRoughness.metallicFactor = 0.0;
        mat.pbrMetallicRoughness.roughnessFactor = 0.8;
        model.materials.push_back(mat);

        tinygltf::Primitive prim;
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        prim.material = static_cast<int>(slot);
        prim.indices =
            buffer.AddAccessor(indices.data(), indices.size() * 4, indices.size(),
                               TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
                               TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        prim.attributes["POSITION"] = posAcc;
        prim.attributes["NORMAL"] = nrmAcc;
        if (tanAcc >= 0) prim.attributes["TANGENT"] = tanAcc;
        prim.attributes["TEXCOORD_0"] = uvAcc;
        if (jointAcc >= 0) {
            prim.attributes["JOINTS_0"] = jointAcc;
            prim.attributes["WEIGHTS_0"] = weightAcc;
        }
        // glTF wants the same number of morph targets on each primitive of a mesh, so the whole
        // list goes on every one.
        for (const auto& t : targets)
            prim.targets.push_back({{"POSITION", t.first}, {"NORMAL", t.second}});
        gm.primitives.push_back(prim);
    }
    // glTF has no core field for morph target names, so they go into extras under the customary
    // targetNames key. Names and weights follow the order of the targets. Default weights are
    // percentages here and fractions in the file: 50 becomes 0.5.
    if (!mesh.BlendShapes().empty()) {
        tinygltf::Value::Array names;
        for (const MeshBlendShape& s : mesh.BlendShapes()) {
            names.emplace_back(s.name);
            gm.weights.push_back(s.defaultWeight / 100.0);
        }
        tinygltf::Value::Object extras;
        extras["targetNames"] = tinygltf::Value(names);
        gm.extras = tinygltf::Value(extras);
    }
    model.meshes.push_back(gm);

    // Pushed first, so the mesh is node 0 and bone i becomes node i + 1. The skin assignment below
    // relies on index 0.
    tinygltf::Node meshNode;
    meshNode.name = "mesh";
    meshNode.mesh = 0;
    tinygltf::Scene scene;
    scene.name = mesh.Name();
    model.nodes.push_back(meshNode);
    scene.nodes.push_back(0);

    if (mesh.HasSkin()) {
        model.nodes[0].skin = 0;
        tinygltf::Skin skin;
        skin.name = mesh.Name();
        const auto& bones = mesh.Bones();
        std::vector<float> ibm;
        std::vector<int> roots;
        for (size_t i = 0; i < bones.size(); ++i) {
            const MeshBone& bone = bones[i];
            // A parent must come earlier in the list, because its node index is looked up in
            // skin.joints, which holds only the bones handled so far. This also rejects a bone
            // that is its own parent. A negative parent marks a top bone.
            if (bone.parent >= static_cast<int>(i))
                return fail("bone '" + bone.name + "' listed before its parent");
            tinygltf::Node node;
            node.name = bone.name;
            // Bind positions are in mesh space but node translations are relative to the parent. A
            // parent at (0, 1, 0) and a child at (0, 1.5, 0.2) give (0, 0.5, 0.2), written as (0,
            // 0.5, -0.2) after the mirror.
            Vec3 local = bone.bindPosition;
            if (bone.parent >= 0)
                local = local - bones[static_cast<size_t>(bone.parent)].bindPosition;
            node.translation = {local.x, local.y, -local.z};
            model.nodes.push_back(node);
            int nodeIndex = static_cast<int>(model.nodes.size() - 1);
            // Joints are pushed in bone order, so the bone numbers stored in JOINTS_0 index this
            // list directly.
            skin.joints.push_back(nodeIndex);
            if (bone.parent >= 0) {
                model.nodes[static_cast<size_t>(skin.joints[static_cast<size_t>(bone.parent)])]
                    .children.push_back(nodeIndex);
            } else {
                roots.push_back(nodeIndex);
            }
            // Bones carry no bind rotation or scale: the inverse bind is a translation.
            Mat4 inv = Mat4::Translation(-Mirror(bone.bindPosition));
            // Copies the 16 floats as Mat4 holds them. glTF reads matrices column by column, so
            // this depends on Mat4 using that layout.
            ibm.insert(ibm.end(), inv.m, inv.m + 16);
        }
        if (roots.size() > 1) {
            // A skin's joints need one common root. Several top bones hang from an extra node
            // at the origin that is no joint, so bone numbers and the skinning stay as built.
            tinygltf::Node root;
            root.name = mesh.Name() + "_skeleton";
            root.children = roots;
            model.nodes.push_back(root);
            // From here the extra node stands in for the separate top bones, so the scene lists it
            // alone and reaches them as its children.
            roots.assign(1, static_cast<int>(model.nodes.size() - 1));
            skin.skeleton = roots[0];
        }
        // The joint nodes must belong to the scene as well as to the skin. They sit beside the
        // mesh node, not below it.
        scene.nodes.insert(scene.nodes.end(), roots.begin(), roots.end());
        // One matrix per joint, in the same order as skin.joints. Target 0 is passed because this
        // is neither vertex nor index data.
        skin.inverseBindMatrices =
            buffer.AddAccessor(ibm.data(), ibm.size() * 4, bones.size(),
                               TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, 0);
        model.skins.push_back(skin);
    }
    model.scenes.push_back(scene);
    model.defaultScene = 0;

    tinygltf::TinyGLTF gltf;
    std::ostringstream out;
    // The two flags turn pretty printing off and binary output on, which gives a GLB container
    // instead of JSON text.
    if (!gltf.WriteGltfSceneToStream(&model, out, false, true))
        return fail("tinygltf could not write the file");
    std::string s = out.str();
    return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace knead::content
