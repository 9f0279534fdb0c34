// Turns a MeshBuilder into a glTF 2.0 binary. The game's space is left-handed (x right, y up,
// z forward) and glTF's is right-handed, so everything is mirrored in z on the way out (the
// runtime's reader mirrors it back): the file is true glTF, counter-clockwise front faces
// included, and the runtime gets triangles that are counter-clockwise on screen, which is
// what it culls by.
#include "lib/GlbWriter.h"

#include <meshoptimizer.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <utility>
#include <vector>

#include "lib/MeshOrder.h"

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

// Rounds x (in -1..1, or 0..1 unsigned) to the nearest step of a normalised integer of `max`.
int32_t Quantize(double x, int32_t max) {
    double q = std::round(x * max);
    return static_cast<int32_t>(std::clamp(q, -double(max), double(max)));
}

// Stores q as a little-endian signed integer of `bytes` (1 or 2).
void PutSigned(uint8_t* at, int32_t q, int bytes) {
    if (bytes == 1) {
        int8_t b = static_cast<int8_t>(q);
        std::memcpy(at, &b, 1);
    } else {
        int16_t h = static_cast<int16_t>(q);
        std::memcpy(at, &h, 2);
    }
}

// The largest magnitude of any component.
float Reach(const std::vector<Vec3>& v) {
    float r = 0;
    for (const Vec3& p : v) r = std::max({r, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    return r;
}

class ModelBuffer {
  public:
    // Creates buffer 0, which AddAccessor indexes without checking. The model must have no buffers
    // yet, or this entry would not be number 0.
    explicit ModelBuffer(tinygltf::Model& model) : model_(model) { model_.buffers.emplace_back(); }

    // One buffer view per accessor, 4-byte aligned (vertex elements are padded to a multiple
    // of four bytes: `stride`, 0 for tightly packed). min and max are the stored values.
    int AddAccessor(const void* data, size_t bytes, size_t count, int componentType, int type,
                    int target, const std::vector<double>& minValues = {},
                    const std::vector<double>& maxValues = {}, bool normalized = false,
                    int stride = 0) {
        tinygltf::Accessor acc;
        acc.bufferView = AddView(data, bytes, target, stride);
        acc.byteOffset = 0;
        acc.componentType = componentType;
        acc.count = count;
        acc.type = type;
        acc.normalized = normalized;
        acc.minValues = minValues;
        acc.maxValues = maxValues;
        model_.accessors.push_back(acc);
        return static_cast<int>(model_.accessors.size() - 1);
    }

    int AddView(const void* data, size_t bytes, int target, int stride = 0) {
        auto& buf = model_.buffers[0].data;
        while (buf.size() % 4 != 0) buf.push_back(0);
        size_t offset = buf.size();
        buf.resize(offset + bytes);
        std::memcpy(buf.data() + offset, data, bytes);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = offset;
        view.byteLength = bytes;
        view.byteStride = static_cast<size_t>(stride);
        view.target = target;
        model_.bufferViews.push_back(view);
        return static_cast<int>(model_.bufferViews.size() - 1);
    }

    int AddFloats(const std::vector<Vec3>& v, int target, bool bounds) {
        std::vector<float> flat;
        flat.reserve(v.size() * 3);
        std::vector<double> lo(3, 0.0), hi(3, 0.0);
        for (size_t i = 0; i < v.size(); ++i) {
            for (int c = 0; c < 3; ++c) {
                float x = v[i][c];
                flat.push_back(x);
                if (i == 0 || x < lo[c]) lo[c] = x;
                if (i == 0 || x > hi[c]) hi[c] = x;
            }
        }
        return AddAccessor(flat.data(), flat.size() * sizeof(float), v.size(),
                           TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, target,
                           bounds ? lo : std::vector<double>{},
                           bounds ? hi : std::vector<double>{});
    }

    // Vectors in -1..1 as normalised signed integers of `bytes` (1 or 2) per component, each
    // element padded to four bytes (eight for shorts). Bounds are written when asked.
    int AddSigned(const std::vector<Vec3>& v, int bytes, int target, bool bounds) {
        const int32_t max = bytes == 1 ? 127 : 32767;
        const size_t elem = bytes == 1 ? 4 : 8;
        std::vector<uint8_t> raw(v.size() * elem, 0);
        std::vector<double> lo(3, 0.0), hi(3, 0.0);
        for (size_t i = 0; i < v.size(); ++i)
            for (int c = 0; c < 3; ++c) {
                int32_t q = Quantize(v[i][c], max);
                PutSigned(&raw[i * elem + size_t(c * bytes)], q, bytes);
                if (i == 0 || q < lo[c]) lo[c] = q;
                if (i == 0 || q > hi[c]) hi[c] = q;
            }
        return AddAccessor(raw.data(), raw.size(), v.size(),
                           bytes == 1 ? TINYGLTF_COMPONENT_TYPE_BYTE : TINYGLTF_COMPONENT_TYPE_SHORT,
                           TINYGLTF_TYPE_VEC3, target, bounds ? lo : std::vector<double>{},
                           bounds ? hi : std::vector<double>{}, true, static_cast<int>(elem));
    }

    // A morph target's deltas (in -1..1) as a sparse accessor over zeros when few vertices
    // move: only the moving ones are stored, as normalised signed integers of `bytes`.
    // Returns -1 when a dense accessor is smaller.
    int AddSparseSigned(const std::vector<Vec3>& v, int bytes, bool bounds) {
        const int32_t max = bytes == 1 ? 127 : 32767;
        std::vector<uint32_t> moving;
        for (size_t i = 0; i < v.size(); ++i) {
            for (int c = 0; c < 3; ++c)
                if (Quantize(v[i][c], max) != 0) {
                    moving.push_back(static_cast<uint32_t>(i));
                    break;
                }
        }
        const bool shortIndices = v.size() <= 65536;
        const size_t indexBytes = shortIndices ? 2 : 4, valueBytes = size_t(bytes) * 3;
        const size_t dense = v.size() * (bytes == 1 ? 4 : 8);
        if (moving.empty() || moving.size() * (indexBytes + valueBytes) >= dense) return -1;
        std::vector<uint8_t> indices(moving.size() * indexBytes), values(moving.size() * valueBytes);
        // Vertices that do not move are zeros, which the bounds take in as well.
        std::vector<double> lo(3, 0.0), hi(3, 0.0);
        for (size_t k = 0; k < moving.size(); ++k) {
            uint32_t i = moving[k];
            if (shortIndices) {
                uint16_t s16 = static_cast<uint16_t>(i);
                std::memcpy(&indices[k * 2], &s16, 2);
            } else {
                std::memcpy(&indices[k * 4], &i, 4);
            }
            for (int c = 0; c < 3; ++c) {
                int32_t q = Quantize(v[i][c], max);
                PutSigned(&values[k * valueBytes + size_t(c * bytes)], q, bytes);
                lo[c] = std::min(lo[c], double(q));
                hi[c] = std::max(hi[c], double(q));
            }
        }
        tinygltf::Accessor acc;
        acc.bufferView = -1;
        acc.componentType = bytes == 1 ? TINYGLTF_COMPONENT_TYPE_BYTE : TINYGLTF_COMPONENT_TYPE_SHORT;
        acc.count = v.size();
        acc.type = TINYGLTF_TYPE_VEC3;
        acc.normalized = true;
        if (bounds) {
            acc.minValues = lo;
            acc.maxValues = hi;
        }
        acc.sparse.isSparse = true;
        acc.sparse.count = static_cast<int>(moving.size());
        acc.sparse.indices.bufferView = AddView(indices.data(), indices.size(), 0);
        acc.sparse.indices.byteOffset = 0;
        acc.sparse.indices.componentType = shortIndices ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT
                                                        : TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
        acc.sparse.values.bufferView = AddView(values.data(), values.size(), 0);
        acc.sparse.values.byteOffset = 0;
        model_.accessors.push_back(acc);
        return static_cast<int>(model_.accessors.size() - 1);
    }

    // Morph target deltas in stored units: quantised (sparse when few move) when all lie in
    // -1..1, else as floats.
    int AddDeltas(const std::vector<Vec3>& v, int bytes, bool bounds) {
        if (Reach(v) > 1.0f) return AddFloats(v, 0, bounds);
        int sparse = AddSparseSigned(v, bytes, bounds);
        return sparse >= 0 ? sparse : AddSigned(v, bytes, 0, bounds);
    }

  private:
    tinygltf::Model& model_;
};

// How positions are stored: floats, or normalised shorts that the mesh node's translation and
// uniform scale turn back into mesh space (skinned meshes, whose node transform glTF ignores,
// only when they fit in -1..1 with no transform).
struct PositionCoding {
    bool quantised = false;
    Vec3 offset;      // in glTF space
    float scale = 1;  // stored units to mesh units
};

PositionCoding ChoosePositions(const MeshBuilder& mesh, const std::vector<Vec3>& mirrored) {
    PositionCoding c;
    if (mesh.ForPhysics()) return c;
    // The box that holds the mesh at every blend shape's full weight as well.
    std::vector<Vec3> reach = mirrored;
    for (const MeshBlendShape& s : mesh.BlendShapes())
        for (size_t i = 0; i < mirrored.size(); ++i)
            reach.push_back(mirrored[i] + Mirror(s.deltaPositions[i]));
    Vec3 lo = reach[0], hi = reach[0];
    for (const Vec3& p : reach) {
        lo = Min(lo, p);
        hi = Max(hi, p);
    }
    float deltaReach = 0;
    for (const MeshBlendShape& s : mesh.BlendShapes())
        deltaReach = std::max(deltaReach, Reach(s.deltaPositions));
    if (mesh.HasSkin()) {
        c.quantised = Reach(reach) <= 1.0f && deltaReach <= 1.0f;
        return c;
    }
    c.quantised = true;
    c.offset = (lo + hi) * 0.5f;
    Vec3 half = (hi - lo) * 0.5f;
    c.scale = std::max({half.x, half.y, half.z, deltaReach, 1e-6f});
    return c;
}

}  // namespace

std::vector<uint8_t> GlbWriter::Encode(const MeshBuilder& given, const ColorLookup& colors,
                                       std::string* error, const BlendLookup& blended) {
    auto fail = [&](const std::string& why) {
        if (error) *error = given.Name() + ": " + why;
        return std::vector<uint8_t>{};
    };
    if (given.VertexCount() == 0) return fail("no vertices");
    // A collider's mesh keeps the order it was built in (docs/content.md).
    std::vector<bool> keepOrder;
    for (const std::string& material : given.MaterialNames())
        keepOrder.push_back(blended && blended(material));
    const MeshBuilder mesh = given.ForPhysics() ? given : OrderedForGpu(given, keepOrder);

    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "knead_content";
    ModelBuffer buffer(model);
    const size_t n = mesh.VertexCount();

    const std::vector<Vec3> mirrored = Mirrored(mesh.Positions());
    const PositionCoding coding = ChoosePositions(mesh, mirrored);
    int posAcc;
    if (coding.quantised) {
        std::vector<Vec3> stored(n);
        for (size_t i = 0; i < n; ++i) stored[i] = (mirrored[i] - coding.offset) / coding.scale;
        posAcc = buffer.AddSigned(stored, 2, TINYGLTF_TARGET_ARRAY_BUFFER, true);
    } else {
        posAcc = buffer.AddFloats(mirrored, TINYGLTF_TARGET_ARRAY_BUFFER, true);
    }
    // Normals and tangents as normalised bytes (a step of under half a degree).
    int nrmAcc = buffer.AddSigned(Mirrored(mesh.Normals()), 1, TINYGLTF_TARGET_ARRAY_BUFFER, false);
    int tanAcc = -1;
    if (mesh.Tangents().size() == n) {
        std::vector<int8_t> t;
        // A mirror turns the bitangent's handedness around as well.
        for (const Vec4& v : mesh.Tangents()) {
            for (float x : {v.x, v.y, -v.z}) t.push_back(static_cast<int8_t>(Quantize(x, 127)));
            t.push_back(v.w < 0 ? 127 : -127);
        }
        tanAcc = buffer.AddAccessor(t.data(), t.size(), n, TINYGLTF_COMPONENT_TYPE_BYTE,
                                    TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER, {}, {}, true);
    }
    // Texture coordinates in 0..1 as normalised unsigned shorts, in -1..1 as normalised shorts
    // (a step of 1/65535 either way); wider ones, and a collider's (rays read them for
    // painting), as floats.
    float uvLo = 0, uvHi = 0;
    for (const Vec2& v : mesh.Uvs()) {
        uvLo = std::min({uvLo, v.x, v.y});
        uvHi = std::max({uvHi, v.x, v.y});
    }
    constexpr float kSlack = 1e-6f;  // rounding that strays just outside
    const bool uvUnsigned = !mesh.ForPhysics() && uvLo >= -kSlack && uvHi <= 1 + kSlack;
    const bool uvSigned = !mesh.ForPhysics() && !uvUnsigned && uvLo >= -1 - kSlack && uvHi <= 1 + kSlack;
    int uvAcc;
    if (uvUnsigned || uvSigned) {
        std::vector<uint16_t> uv;
        for (const Vec2& v : mesh.Uvs())
            for (float x : {v.x, v.y}) {
                int32_t q = uvUnsigned ? std::max(Quantize(x, 65535), 0) : Quantize(x, 32767);
                uv.push_back(static_cast<uint16_t>(q));  // two's complement for the signed ones
            }
        uvAcc = buffer.AddAccessor(uv.data(), uv.size() * 2, n,
                                   uvUnsigned ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT
                                              : TINYGLTF_COMPONENT_TYPE_SHORT,
                                   TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER, {}, {}, true);
    } else {
        std::vector<float> uv;
        for (const Vec2& v : mesh.Uvs()) uv.insert(uv.end(), {v.x, v.y});
        uvAcc = buffer.AddAccessor(uv.data(), uv.size() * 4, n, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                   TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);
    }

    int jointAcc = -1, weightAcc = -1;
    if (mesh.HasSkin()) {
        if (mesh.Weights().size() != n) return fail("skin weights do not cover every vertex");
        const bool byteJoints = mesh.Bones().size() <= 256;
        std::vector<uint16_t> joints;
        std::vector<uint16_t> weights;
        for (const SkinWeight& w : mesh.Weights()) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                if (w.bone[k] >= mesh.Bones().size())
                    return fail("weight names a bone that does not exist");
                sum += std::max(w.weight[k], 0.0f);
            }
            if (!(sum > 0)) return fail("a vertex has no skin weight");
            // Normalised unsigned shorts that add up to exactly one: what rounding leaves over
            // goes to the heaviest bone.
            uint16_t q[4];
            int total = 0, heaviest = 0;
            for (int k = 0; k < 4; ++k) {
                q[k] = static_cast<uint16_t>(Quantize(std::max(w.weight[k], 0.0f) / sum, 65535));
                total += q[k];
                if (q[k] > q[heaviest]) heaviest = k;
            }
            q[heaviest] = static_cast<uint16_t>(q[heaviest] + (65535 - total));
            for (int k = 0; k < 4; ++k) {
                // Unused entries point at bone 0 with weight 0, as glTF asks.
                joints.push_back(q[k] > 0 ? w.bone[k] : 0);
                weights.push_back(q[k]);
            }
        }
        if (byteJoints) {
            std::vector<uint8_t> small(joints.begin(), joints.end());
            jointAcc = buffer.AddAccessor(small.data(), small.size(), n,
                                          TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4,
                                          TINYGLTF_TARGET_ARRAY_BUFFER);
        } else {
            jointAcc = buffer.AddAccessor(joints.data(), joints.size() * 2, n,
                                          TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4,
                                          TINYGLTF_TARGET_ARRAY_BUFFER);
        }
        weightAcc = buffer.AddAccessor(weights.data(), weights.size() * 2, n,
                                       TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4,
                                       TINYGLTF_TARGET_ARRAY_BUFFER, {}, {}, true);
    }

    std::vector<std::pair<int, int>> targets;  // position, normal accessors per blend shape
    for (const MeshBlendShape& s : mesh.BlendShapes()) {
        std::vector<Vec3> moved = Mirrored(s.deltaPositions);
        if (coding.quantised)
            for (Vec3& d : moved) d = d / coding.scale;
        int pos = coding.quantised ? buffer.AddDeltas(moved, 2, true) : buffer.AddFloats(moved, 0, true);
        targets.emplace_back(pos, buffer.AddDeltas(Mirrored(s.deltaNormals), 1, false));
    }
    const uint32_t indexType = n <= 65535 ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT
                                          : TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;

    tinygltf::Mesh gm;
    gm.name = mesh.Name();
    for (size_t slot = 0; slot < mesh.SubMeshes().size(); ++slot) {
        const auto& triangles = mesh.SubMeshes()[slot];
        if (triangles.empty())
            return fail("material slot '" + mesh.MaterialNames()[slot] + "' has no triangles");
        // The builder's triangles go counter-clockwise about the outward normal by the
        // right-hand rule in the game's space; mirrored, the same order would be clockwise.
        std::vector<uint32_t> indices(triangles);
        for (size_t k = 0; k + 2 < indices.size(); k += 3) std::swap(indices[k + 1], indices[k + 2]);
        tinygltf::Material mat;
        mat.name = mesh.MaterialNames()[slot];
        Color c;
        if (colors && colors(mat.name, c))
            mat.pbrMetallicRoughness.baseColorFactor = {c.r, c.g, c.b, c.a};
        mat.pbrMetallicRoughness.metallicFactor = 0.0;
        mat.pbrMetallicRoughness.roughnessFactor = 0.8;
        model.materials.push_back(mat);

        tinygltf::Primitive prim;
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        // As one strip (linked by repeated vertices) where that is shorter: a third of the
        // indices or so, which the download feels most. Blended slots and colliders keep their
        // triangles as they are, in order.
        if (!mesh.ForPhysics() && !keepOrder[slot]) {
            std::vector<uint32_t> strip(meshopt_stripifyBound(indices.size()));
            strip.resize(meshopt_stripify(strip.data(), indices.data(), indices.size(), n, 0));
            if (strip.size() < indices.size()) {
                indices.swap(strip);
                prim.mode = TINYGLTF_MODE_TRIANGLE_STRIP;
            }
        }
        prim.material = static_cast<int>(slot);
        if (indexType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
            std::vector<uint16_t> small(indices.begin(), indices.end());
            prim.indices = buffer.AddAccessor(small.data(), small.size() * 2, small.size(),
                                              TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                              TINYGLTF_TYPE_SCALAR,
                                              TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        } else {
            prim.indices = buffer.AddAccessor(indices.data(), indices.size() * 4, indices.size(),
                                              TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                                              TINYGLTF_TYPE_SCALAR,
                                              TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        }
        prim.attributes["POSITION"] = posAcc;
        prim.attributes["NORMAL"] = nrmAcc;
        if (tanAcc >= 0) prim.attributes["TANGENT"] = tanAcc;
        prim.attributes["TEXCOORD_0"] = uvAcc;
        if (jointAcc >= 0) {
            prim.attributes["JOINTS_0"] = jointAcc;
            prim.attributes["WEIGHTS_0"] = weightAcc;
        }
        for (const auto& t : targets)
            prim.targets.push_back({{"POSITION", t.first}, {"NORMAL", t.second}});
        gm.primitives.push_back(prim);
    }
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

    tinygltf::Node meshNode;
    meshNode.name = "mesh";
    meshNode.mesh = 0;
    if (coding.quantised && !mesh.HasSkin()) {
        // The positions' dequantisation: stored units to mesh space.
        meshNode.translation = {coding.offset.x, coding.offset.y, coding.offset.z};
        meshNode.scale = {coding.scale, coding.scale, coding.scale};
    }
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
            if (bone.parent >= static_cast<int>(i))
                return fail("bone '" + bone.name + "' listed before its parent");
            tinygltf::Node node;
            node.name = bone.name;
            Vec3 local = bone.bindPosition;
            if (bone.parent >= 0)
                local = local - bones[static_cast<size_t>(bone.parent)].bindPosition;
            node.translation = {local.x, local.y, -local.z};
            model.nodes.push_back(node);
            int nodeIndex = static_cast<int>(model.nodes.size() - 1);
            skin.joints.push_back(nodeIndex);
            if (bone.parent >= 0) {
                model.nodes[static_cast<size_t>(skin.joints[static_cast<size_t>(bone.parent)])]
                    .children.push_back(nodeIndex);
            } else {
                roots.push_back(nodeIndex);
            }
            // Bones carry no bind rotation or scale: the inverse bind is a translation.
            Mat4 inv = Mat4::Translation(-Mirror(bone.bindPosition));
            ibm.insert(ibm.end(), inv.m, inv.m + 16);
        }
        if (roots.size() > 1) {
            // A skin's joints need one common root. Several top bones hang from an extra node
            // at the origin that is no joint, so bone numbers and the skinning stay as built.
            tinygltf::Node root;
            root.name = mesh.Name() + "_skeleton";
            root.children = roots;
            model.nodes.push_back(root);
            roots.assign(1, static_cast<int>(model.nodes.size() - 1));
            skin.skeleton = roots[0];
        }
        scene.nodes.insert(scene.nodes.end(), roots.begin(), roots.end());
        skin.inverseBindMatrices =
            buffer.AddAccessor(ibm.data(), ibm.size() * 4, bones.size(),
                               TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, 0);
        model.skins.push_back(skin);
    }
    model.scenes.push_back(scene);
    model.defaultScene = 0;
    // Normals in bytes (and positions in shorts) are what the extension allows.
    model.extensionsUsed.push_back("KHR_mesh_quantization");
    model.extensionsRequired.push_back("KHR_mesh_quantization");

    tinygltf::TinyGLTF gltf;
    std::ostringstream out;
    if (!gltf.WriteGltfSceneToStream(&model, out, false, true))
        return fail("tinygltf could not write the file");
    std::string s = out.str();
    return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace knead::content
