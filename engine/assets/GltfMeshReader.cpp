// glTF 2.0 binary meshes through tinygltf (the library is linked, not compiled in here).
// glTF's space is right-handed and ours left-handed (x right, y up, z forward): everything is
// mirrored in z on the way in, so a file's counter-clockwise front faces stay counter-clockwise
// on screen.
#include "engine/assets/GltfMeshReader.h"

#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <utility>
#include <iterator>
#include <map>
#include <vector>

#include "engine/base/Log.h"

namespace knead {

namespace {

// Turns the bytes of a .glb file into one Mesh, or logs the fault and gives back null. ReadFile
// loads the bytes and hands them to ReadMemory, which checks the container, lets tinygltf parse it
// with file access refused, and passes the model to Convert. Convert picks a mesh and pulls its
// accessors through ModelReader, which checks ranges and widens numbers to double in a scratch
// buffer reused from one read to the next. The checks come before the reads they guard, so keep
// their order. The first fault ends the conversion, and no partly built mesh gets out.
constexpr size_t kMaxElements = size_t(1) << 24;

// Pulls typed data out of a parsed model; the first problem found is kept in `error`.
class ModelReader {
  public:
    explicit ModelReader(const tinygltf::Model& model) : m_(model) {}

    std::string error;

    // Returns false so a check can end with "return Fail(...)"; later messages are dropped, which
    // keeps the cause rather than its after-effects.
    bool Fail(const std::string& message) {
        if (error.empty()) error = message;
        return false;
    }

    // Reads an accessor of `components` numbers per element into `out` (count × components).
    // Integer data marked normalised (or forced, for weights) maps to 0..1 / -1..1.
    bool Read(int index, int components, std::vector<double>& out, const std::string& what,
              bool forceNormalized = false) {
        if (index < 0 || static_cast<size_t>(index) >= m_.accessors.size())
            return Fail(what + " names a missing accessor");
        const tinygltf::Accessor& a = m_.accessors[static_cast<size_t>(index)];
        const int n = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
        if (n != components) return Fail(what + " has the wrong element type");
        const int csize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        // Decode reads types it does not name as 4-byte floats, so doubles and signed ints have to
        // be turned away before they get there.
        if (csize <= 0 || a.componentType == TINYGLTF_COMPONENT_TYPE_DOUBLE ||
            a.componentType == TINYGLTF_COMPONENT_TYPE_INT)
            return Fail(what + " has an unsupported component type");
        const bool normalized = a.normalized || forceNormalized;
        const size_t elem = static_cast<size_t>(csize) * static_cast<size_t>(n);
        // Data-less accessors (zeros, for sparse ones) are bounded here, since no buffer
        // bounds them; the rest are checked against their buffer before anything is allocated.
        if (a.count > kMaxElements) return Fail(what + " has too many elements");
        const uint8_t* base = nullptr;
        size_t stride = elem;
        if (a.bufferView >= 0) {
            // A view index out of range is left for View to report; until then the stride stays at
            // the packed size. A byteStride of 0 also means packed. With three floats per element
            // (12 bytes) and a stride of 24, element 2 starts 48 bytes in.
            if (a.bufferView < static_cast<int>(m_.bufferViews.size())) {
                const tinygltf::BufferView& v = m_.bufferViews[static_cast<size_t>(a.bufferView)];
                if (v.byteStride != 0) stride = v.byteStride;
            }
            // This also keeps the stride above zero, which View relies on when it divides by it.
            if (stride < elem) return Fail(what + " has a byte stride smaller than its elements");
            if (!View(a.bufferView, a.byteOffset, elem, stride, a.count, base, what)) return false;
        }
        out.assign(a.count * static_cast<size_t>(n), 0.0);
        // Without a buffer view the zeros stay, as the base that sparse entries then overwrite.
        if (base) {
            for (size_t i = 0; i < a.count; ++i)
                for (int c = 0; c < n; ++c)
                    out[i * static_cast<size_t>(n) + static_cast<size_t>(c)] =
                        Decode(base + i * stride + static_cast<size_t>(c * csize), a.componentType,
                               normalized);
        }
        // Sparse entries replace whole elements after the dense data is in place. Each entry pairs
        // an index with a packed element; if two name the same target, the later one wins.
        if (a.sparse.isSparse && a.sparse.count > 0) {
            const size_t count = static_cast<size_t>(a.sparse.count);
            const int isize = tinygltf::GetComponentSizeInBytes(
                static_cast<uint32_t>(a.sparse.indices.componentType));
            if (isize <= 0 || a.sparse.indices.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT)
                return Fail(what + " has sparse indices of an unsupported type");
            const uint8_t* ib = nullptr;
            const uint8_t* vb = nullptr;
            if (!View(a.sparse.indices.bufferView, static_cast<size_t>(a.sparse.indices.byteOffset),
                      static_cast<size_t>(isize), static_cast<size_t>(isize), count, ib, what) ||
                !View(a.sparse.values.bufferView, static_cast<size_t>(a.sparse.values.byteOffset),
                      elem, elem, count, vb, what))
                return false;
            for (size_t k = 0; k < count; ++k) {
                // Indices are decoded unnormalised whatever the accessor says, so byte 255 stays
                // 255 and does not become 1.
                double di = Decode(ib + k * static_cast<size_t>(isize),
                                   a.sparse.indices.componentType, false);
                // Checked as a double first: converting one outside size_t's range is undefined.
                if (!(di >= 0 && di < static_cast<double>(a.count)))
                    return Fail(what + " has a sparse index out of range");
                size_t target = static_cast<size_t>(di);
                for (int c = 0; c < n; ++c)
                    out[target * static_cast<size_t>(n) + static_cast<size_t>(c)] =
                        Decode(vb + k * elem + static_cast<size_t>(c * csize), a.componentType,
                               normalized);
            }
        }
        return true;
    }

    // Gives 0 for an index outside the list. Convert calls it only after Read has accepted the
    // same index.
    size_t Count(int index) const {
        if (index < 0 || static_cast<size_t>(index) >= m_.accessors.size()) return 0;
        return m_.accessors[static_cast<size_t>(index)].count;
    }

  private:
    // Checks the view, its buffer and the accessor's range in that order, each step relying on the
    // one before, and sets base only when all pass. Sizes are compared by subtraction from a value
    // known to be larger, since adding file-supplied numbers could wrap.
    bool View(int viewIndex, size_t offset, size_t elem, size_t stride, size_t count,
              const uint8_t*& base, const std::string& what) {
        if (viewIndex < 0 || static_cast<size_t>(viewIndex) >= m_.bufferViews.size())
            return Fail(what + " names a missing buffer view");
        const tinygltf::BufferView& v = m_.bufferViews[static_cast<size_t>(viewIndex)];
        if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= m_.buffers.size())
            return Fail(what + " names a missing buffer");
        const tinygltf::Buffer& b = m_.buffers[static_cast<size_t>(v.buffer)];
        if (v.byteOffset > b.data.size() || v.byteLength > b.data.size() - v.byteOffset)
            return Fail(what + ": buffer view runs past the end of its buffer");
        // Zero elements skip this, as count - 1 would wrap around.
        if (count > 0) {
            // Last element's end, checked without overflow.
            if (offset > v.byteLength || (count - 1) > (v.byteLength - offset) / stride)
                return Fail(what + " runs past the end of its buffer view");
            // The last element needs only its own bytes, not a full stride. Offset 12, stride 24,
            // three elements of 12 bytes in a view of 72: the last starts at 60 and 12 bytes
            // remain, so it just fits.
            size_t lastStart = offset + (count - 1) * stride;
            if (elem > v.byteLength - lastStart)
                return Fail(what + " runs past the end of its buffer view");
        }
        base = b.data.data() + v.byteOffset + offset;
        return true;
    }

    // Copies the bytes out, because the address may not be aligned for the type. Signed normalised
    // values have one step more below zero than above: -128 / 127 is about -1.008, so it is
    // clamped to -1. Normalising does not apply to 32-bit integers and floats.
    static double Decode(const uint8_t* p, int type, bool normalized) {
        switch (type) {
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                int8_t v;
                std::memcpy(&v, p, 1);
                return normalized ? std::max(v / 127.0, -1.0) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return normalized ? p[0] / 255.0 : p[0];
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                int16_t v;
                std::memcpy(&v, p, 2);
                return normalized ? std::max(v / 32767.0, -1.0) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t v;
                std::memcpy(&v, p, 2);
                return normalized ? v / 65535.0 : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                uint32_t v;
                std::memcpy(&v, p, 4);
                return v;
            }
            default: {
                float v;
                std::memcpy(&v, p, 4);
                return v;
            }
        }
    }

    // Held by reference, so the model must outlive the reader.
    const tinygltf::Model& m_;
};

// The mesh a file stands for: a node named "mesh", else the first node with a mesh, else the
// first mesh. `node` is -1 when no node holds it.
void PickMesh(const tinygltf::Model& model, int& mesh, int& skin, int& node) {
    mesh = -1;
    skin = -1;
    node = -1;
    for (size_t i = 0; i < model.nodes.size(); ++i)
        if (model.nodes[i].mesh >= 0 && model.nodes[i].name == "mesh") {
            node = static_cast<int>(i);
            break;
        }
    for (size_t i = 0; node < 0 && i < model.nodes.size(); ++i)
        if (model.nodes[i].mesh >= 0) node = static_cast<int>(i);
    if (node >= 0) {
        mesh = model.nodes[static_cast<size_t>(node)].mesh;
        skin = model.nodes[static_cast<size_t>(node)].skin;
        return;
    }
    if (!model.meshes.empty()) {
        mesh = 0;
        if (model.skins.size() == 1) skin = 0;
    }
}

// A node's own transform (matrix, or translation, rotation and scale), in glTF's space.
Mat4 NodeMatrix(const tinygltf::Node& n) {
    Mat4 m = Mat4::Identity();
    if (n.matrix.size() == 16) {
        for (int k = 0; k < 16; ++k) m.m[k] = static_cast<float>(n.matrix[static_cast<size_t>(k)]);
        return m;
    }
    Vec3 t, s = Vec3::One();
    Quat r;
    if (n.translation.size() == 3)
        t = {float(n.translation[0]), float(n.translation[1]), float(n.translation[2])};
    if (n.scale.size() == 3) s = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
    if (n.rotation.size() == 4)
        r = Quat(float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2]),
                 float(n.rotation[3]));
    return Mat4::TRS(t, r, s);
}

// Where a node puts its mesh: its transform after its parents', in glTF's space. Quantised
// files (KHR_mesh_quantization) keep the positions' scale and offset here.
Mat4 NodePlacement(const tinygltf::Model& model, int node) {
    std::vector<int> parent(model.nodes.size(), -1);
    for (size_t i = 0; i < model.nodes.size(); ++i)
        for (int c : model.nodes[i].children)
            if (c >= 0 && static_cast<size_t>(c) < parent.size()) parent[static_cast<size_t>(c)] = static_cast<int>(i);
    Mat4 m = Mat4::Identity();
    // A parent loop in a malformed file ends at the node count.
    for (size_t guard = 0; node >= 0 && guard < model.nodes.size(); ++guard) {
        m = NodeMatrix(model.nodes[static_cast<size_t>(node)]) * m;
        node = parent[static_cast<size_t>(node)];
    }
    return m;
}

bool IsIdentity(const Mat4& m) {
    const Mat4 i = Mat4::Identity();
    for (int k = 0; k < 16; ++k)
        if (m.m[k] != i.m[k]) return false;
    return true;
}

// Names come from the mesh's extras, or from the first primitive's when the mesh has none. Convert
// matches them to targets by position.
std::vector<std::string> TargetNames(const tinygltf::Mesh& mesh) {
    std::vector<std::string> names;
    const tinygltf::Value* v = nullptr;
    if (mesh.extras.IsObject() && mesh.extras.Has("targetNames"))
        v = &mesh.extras.Get("targetNames");
    else if (!mesh.primitives.empty() && mesh.primitives[0].extras.IsObject() &&
             mesh.primitives[0].extras.Has("targetNames"))
        v = &mesh.primitives[0].extras.Get("targetNames");
    if (v && v->IsArray())
        for (size_t i = 0; i < v->ArrayLen(); ++i) {
            const tinygltf::Value& e = v->Get(static_cast<int>(i));
            // An entry that is not text keeps its place as an empty name, so later names do not
            // shift to the wrong target.
            names.push_back(e.IsString() ? e.Get<std::string>() : std::string());
        }
    return names;
}

// Empties a vector and gives its memory back (clear() keeps the capacity).
template <class T>
void FreeStorage(std::vector<T>& v) {
    std::vector<T>().swap(v);
}

// Area-weighted vertex normals, for files that carry none. Front faces are counter-clockwise
// on screen, which in our left-handed space is clockwise by the right-hand rule: (c - a) x
// (b - a) points out.
void ComputeNormals(Mesh& mesh) {
    // Indices are used unchecked, so they must already lie within the positions; Convert calls
    // this after checking them.
    mesh.normals.assign(mesh.positions.size(), Vec3{});
    for (const auto& sub : mesh.subMeshes)
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            uint32_t a = sub[t], b = sub[t + 1], c = sub[t + 2];
            // The cross product's length is twice the triangle's area, so adding it unscaled gives
            // the weighting. For a (0,0,0), b (1,0,0), c (0,1,0), counter-clockwise on screen, it
            // is (0,0,-1), towards a viewer looking along +z.
            Vec3 n =
                Cross(mesh.positions[c] - mesh.positions[a], mesh.positions[b] - mesh.positions[a]);
            mesh.normals[a] += n;
            mesh.normals[b] += n;
            mesh.normals[c] += n;
        }
    for (Vec3& n : mesh.normals) n = n.Normalized();
}

// A triangle strip's triangles as a list, as glTF numbers them: triangle i is (i, i + 1, i + 2)
// for even i and (i, i + 2, i + 1) for odd i, so all face the same way. Triangles that repeat a
// vertex (the links between the strips of one primitive) are left out.
std::vector<uint32_t> Unstripped(const std::vector<uint32_t>& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i + 2 < s.size(); ++i) {
        uint32_t a = s[i], b = s[i + 1], c = s[i + 2];
        if (a == b || b == c || a == c) continue;
        if (i % 2 == 0)
            out.insert(out.end(), {a, b, c});
        else
            out.insert(out.end(), {a, c, b});
    }
    return out;
}

// Moves an unskinned mesh by its node's placement (given in glTF's space): positions and
// blend-shape offsets by it, normals by its inverse transpose (rescaled so a rotation with a
// uniform scale keeps them unit length; the base normals are made unit anyway), tangents by it,
// and a mirroring placement turns the triangles' winding and the tangents' handedness around.
void Place(Mesh& mesh, const Mat4& placement) {
    const Mat4 z = Mat4::Scaling({1, 1, -1});
    const Mat4 m = z * placement * z;  // in our space
    const float* a = m.m;              // column-major: a[col * 4 + row]
    const double det = double(a[0]) * (double(a[5]) * a[10] - double(a[9]) * a[6]) -
                       double(a[4]) * (double(a[1]) * a[10] - double(a[9]) * a[2]) +
                       double(a[8]) * (double(a[1]) * a[6] - double(a[5]) * a[2]);
    if (det == 0 || !std::isfinite(det)) return;  // a flattening placement: the data stays as stored
    const Mat4 normalMatrix = m.Inverse().Transposed();
    const float unit = static_cast<float>(std::cbrt(std::fabs(det)));
    for (Vec3& p : mesh.positions) p = m.MultiplyPoint3x4(p);
    for (Vec3& n : mesh.normals) n = normalMatrix.MultiplyVector(n).Normalized();
    for (Vec4& t : mesh.tangents) {
        Vec3 d = m.MultiplyVector({t.x, t.y, t.z}).Normalized();
        t = {d.x, d.y, d.z, det < 0 ? -t.w : t.w};
    }
    for (BlendShape& s : mesh.blendShapes) {
        for (Vec3& d : s.deltaPositions) d = m.MultiplyVector(d);
        for (Vec3& d : s.deltaNormals) d = normalMatrix.MultiplyVector(d) * unit;
    }
    if (det < 0)
        for (auto& sub : mesh.subMeshes)
            for (size_t t = 0; t + 2 < sub.size(); t += 3) std::swap(sub[t + 1], sub[t + 2]);
}

std::shared_ptr<Mesh> Convert(const tinygltf::Model& model, std::string& error) {
    int meshIndex = -1, skinIndex = -1, nodeIndex = -1;
    PickMesh(model, meshIndex, skinIndex, nodeIndex);
    if (meshIndex < 0 || static_cast<size_t>(meshIndex) >= model.meshes.size()) {
        error = "the file holds no mesh";
        return nullptr;
    }
    const tinygltf::Mesh& gm = model.meshes[static_cast<size_t>(meshIndex)];
    if (gm.primitives.empty()) {
        error = "mesh \"" + gm.name + "\" has no primitives";
        return nullptr;
    }
    const tinygltf::Skin* skin =
        skinIndex >= 0 && static_cast<size_t>(skinIndex) < model.skins.size()
            ? &model.skins[static_cast<size_t>(skinIndex)]
            : nullptr;
    const size_t jointCount = skin ? skin->joints.size() : 0;

    auto mesh = std::make_shared<Mesh>();
    mesh->name = gm.name;
    ModelReader r(model);
    auto fail = [&](const std::string& what) -> std::shared_ptr<Mesh> {
        error = r.error.empty() ? what : r.error;
        return nullptr;
    };

    size_t targetCount = 0;
    for (const auto& p : gm.primitives) targetCount = std::max(targetCount, p.targets.size());
    std::vector<std::string> names = TargetNames(gm);
    mesh->blendShapes.resize(targetCount);
    for (size_t t = 0; t < targetCount; ++t) {
        BlendShape& s = mesh->blendShapes[t];
        s.name = t < names.size() && !names[t].empty() ? names[t] : "Target" + std::to_string(t);
        if (t < gm.weights.size()) s.defaultWeight = static_cast<float>(gm.weights[t] * 100.0);
    }

    bool hasNormals = false, hasTangents = false, hasUvs = false, hasSkin = false;
    std::vector<bool> targetHasNormals(targetCount, false);
    std::vector<double> buf;
    // Primitives that share every attribute accessor share their vertices.
    std::map<std::vector<int>, std::pair<uint32_t, uint32_t>> shared;

    for (size_t pi = 0; pi < gm.primitives.size(); ++pi) {
        const tinygltf::Primitive& p = gm.primitives[pi];
        const std::string where = "primitive " + std::to_string(pi);
        const bool strip = p.mode == TINYGLTF_MODE_TRIANGLE_STRIP;
        if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES && !strip)
            return fail(where + " is not made of triangles");
        auto attr = [&p](const char* key) {
            auto it = p.attributes.find(key);
            return it == p.attributes.end() ? -1 : it->second;
        };
        const int posIndex = attr("POSITION");
        if (posIndex < 0) return fail(where + " has no POSITION");

        std::vector<int> key;
        for (const auto& [k, v] : p.attributes) key.push_back(v);
        key.push_back(-2);
        for (const auto& t : p.targets)
            for (const auto& [k, v] : t) key.push_back(v);

        uint32_t base = 0, count = 0;
        auto found = shared.find(key);
        if (found != shared.end()) {
            base = found->second.first;
            count = found->second.second;
        } else {
            if (!r.Read(posIndex, 3, buf, where + " POSITION")) return fail("");
            count = static_cast<uint32_t>(r.Count(posIndex));
            base = static_cast<uint32_t>(mesh->positions.size());
            const size_t total = static_cast<size_t>(base) + count;
            mesh->positions.resize(total);
            mesh->normals.resize(total);
            mesh->tangents.resize(total);
            mesh->uvs.resize(total);
            mesh->boneWeights.resize(total);
            for (BlendShape& s : mesh->blendShapes) {
                s.deltaPositions.resize(total);
                s.deltaNormals.resize(total);
            }
            for (uint32_t i = 0; i < count; ++i)
                mesh->positions[base + i] = {static_cast<float>(buf[i * 3]),
                                             static_cast<float>(buf[i * 3 + 1]),
                                             -static_cast<float>(buf[i * 3 + 2])};
            auto readSame = [&](int index, int comps, const std::string& what, bool norm = false) {
                if (!r.Read(index, comps, buf, where + " " + what, norm)) return false;
                if (r.Count(index) != count)
                    return r.Fail(where + " " + what + " has a different vertex count");
                return true;
            };
            if (int i = attr("NORMAL"); i >= 0) {
                if (!readSame(i, 3, "NORMAL")) return fail("");
                hasNormals = true;
                for (uint32_t v = 0; v < count; ++v)
                    mesh->normals[base + v] =
                        Vec3(static_cast<float>(buf[v * 3]), static_cast<float>(buf[v * 3 + 1]),
                             -static_cast<float>(buf[v * 3 + 2]))
                            .Normalized();
            }
            if (int i = attr("TANGENT"); i >= 0) {
                if (!readSame(i, 4, "TANGENT")) return fail("");
                hasTangents = true;
                // The mirror turns the bitangent's handedness (w) around too.
                // Quantised directions come back a little off unit length.
                for (uint32_t v = 0; v < count; ++v) {
                    Vec3 d = Vec3(static_cast<float>(buf[v * 4]), static_cast<float>(buf[v * 4 + 1]),
                                  -static_cast<float>(buf[v * 4 + 2]))
                                 .Normalized();
                    mesh->tangents[base + v] = {d.x, d.y, d.z, -static_cast<float>(buf[v * 4 + 3])};
                }
            }
            if (int i = attr("TEXCOORD_0"); i >= 0) {
                if (!readSame(i, 2, "TEXCOORD_0")) return fail("");
                hasUvs = true;
                // glTF puts (0, 0) at the top-left of the picture; ours is at the bottom-left.
                for (uint32_t v = 0; v < count; ++v)
                    mesh->uvs[base + v] = {static_cast<float>(buf[v * 2]),
                                           1.0f - static_cast<float>(buf[v * 2 + 1])};
            }
            const int ji = attr("JOINTS_0"), wi = attr("WEIGHTS_0");
            if (skin && ji >= 0 && wi >= 0) {
                if (!readSame(ji, 4, "JOINTS_0")) return fail("");
                std::vector<double> joints = buf;
                if (!readSame(wi, 4, "WEIGHTS_0", true)) return fail("");
                hasSkin = true;
                for (uint32_t v = 0; v < count; ++v) {
                    BoneWeight& bw = mesh->boneWeights[base + v];
                    float sum = 0;
                    for (int k = 0; k < 4; ++k) {
                        double j = joints[v * 4 + static_cast<uint32_t>(k)];
                        float w = static_cast<float>(buf[v * 4 + static_cast<uint32_t>(k)]);
                        if (w < 0) w = 0;
                        if (w > 0 && !(j >= 0 && j < static_cast<double>(jointCount)))
                            return fail(where + " JOINTS_0 names joint " +
                                        (std::fabs(j) < 1e15 ? std::to_string(static_cast<long long>(j))
                                                             : std::to_string(j)) +
                                        " of a skin with " + std::to_string(jointCount));
                        bw.bone[k] = w > 0 ? static_cast<int>(j) : 0;
                        bw.weight[k] = w;
                        sum += w;
                    }
                    if (sum > 0)
                        for (float& w : bw.weight) w /= sum;
                }
            }
            for (size_t t = 0; t < p.targets.size(); ++t) {
                const auto& target = p.targets[t];
                BlendShape& s = mesh->blendShapes[t];
                const std::string tw = "morph target " + std::to_string(t);
                if (auto it = target.find("POSITION"); it != target.end()) {
                    if (!readSame(it->second, 3, tw + " POSITION")) return fail("");
                    for (uint32_t v = 0; v < count; ++v)
                        s.deltaPositions[base + v] = {static_cast<float>(buf[v * 3]),
                                                      static_cast<float>(buf[v * 3 + 1]),
                                                      -static_cast<float>(buf[v * 3 + 2])};
                }
                if (auto it = target.find("NORMAL"); it != target.end()) {
                    if (!readSame(it->second, 3, tw + " NORMAL")) return fail("");
                    targetHasNormals[t] = true;
                    for (uint32_t v = 0; v < count; ++v)
                        s.deltaNormals[base + v] = {static_cast<float>(buf[v * 3]),
                                                    static_cast<float>(buf[v * 3 + 1]),
                                                    -static_cast<float>(buf[v * 3 + 2])};
                }
            }
            shared[key] = {base, count};
        }

        std::vector<uint32_t> tris;
        if (p.indices >= 0) {
            if (!r.Read(p.indices, 1, buf, where + " indices")) return fail("");
            tris.resize(buf.size());
            for (size_t i = 0; i < buf.size(); ++i) {
                if (!(buf[i] >= 0 && buf[i] < count))  // also refuses NaN from a float accessor
                    return fail(where + " has an index past its vertices");
                tris[i] = base + static_cast<uint32_t>(buf[i]);
            }
        } else {
            tris.resize(count);
            for (uint32_t i = 0; i < count; ++i) tris[i] = base + i;
        }
        if (strip) tris = Unstripped(tris);
        if (tris.size() % 3 != 0)
            return fail(where + " has an index count that is not a multiple of 3");
        mesh->subMeshes.push_back(std::move(tris));
        std::string materialName;
        if (p.material >= 0 && static_cast<size_t>(p.material) < model.materials.size())
            materialName = model.materials[static_cast<size_t>(p.material)].name;
        mesh->materialNames.push_back(materialName);
    }

    if (!hasNormals) ComputeNormals(*mesh);
    // Attributes the file does not have were filled with zeros above; their storage goes, not
    // only their contents (a mesh is kept for the whole run).
    if (!hasTangents) FreeStorage(mesh->tangents);
    if (!hasUvs) FreeStorage(mesh->uvs);
    for (size_t t = 0; t < targetCount; ++t)
        if (!targetHasNormals[t]) FreeStorage(mesh->blendShapes[t].deltaNormals);

    if (skin && hasSkin) {
        for (int j : skin->joints) {
            bool ok = j >= 0 && static_cast<size_t>(j) < model.nodes.size();
            mesh->boneNames.push_back(ok ? model.nodes[static_cast<size_t>(j)].name
                                         : std::string());
        }
        mesh->bindPoses.assign(jointCount, Mat4::Identity());
        if (skin->inverseBindMatrices >= 0) {
            if (!r.Read(skin->inverseBindMatrices, 16, buf, "skin inverseBindMatrices"))
                return fail("");
            if (r.Count(skin->inverseBindMatrices) < jointCount)
                return fail("skin has fewer inverse bind matrices than joints");
            // glTF matrices are column-major, as ours. Mirrored: M * B * M with M = diag(1, 1,
            // -1, 1), which negates the entries with exactly one of row and column 2.
            for (size_t j = 0; j < jointCount; ++j)
                for (int k = 0; k < 16; ++k) {
                    const int row = k % 4, col = k / 4;
                    const float sign = (row == 2) != (col == 2) ? -1.0f : 1.0f;
                    mesh->bindPoses[j].m[k] =
                        sign * static_cast<float>(buf[j * 16 + static_cast<size_t>(k)]);
                }
        }
    } else {
        FreeStorage(mesh->boneWeights);
        // glTF places an unskinned mesh by its node (and the skinned ones by their joints only).
        if (nodeIndex >= 0) {
            const Mat4 placement = NodePlacement(model, nodeIndex);
            if (!IsIdentity(placement)) Place(*mesh, placement);
        }
    }
    // Vertices grown primitive by primitive may hold up to twice the room they need.
    mesh->positions.shrink_to_fit();
    mesh->normals.shrink_to_fit();
    mesh->tangents.shrink_to_fit();
    mesh->uvs.shrink_to_fit();
    mesh->boneWeights.shrink_to_fit();
    for (BlendShape& s : mesh->blendShapes) {
        s.deltaPositions.shrink_to_fit();
        s.deltaNormals.shrink_to_fit();
    }
    return mesh;
}

// Keeps the log entry on one line: trailing breaks and blanks go, inner breaks turn into spaces,
// and no other text is lost. "a\nb\n" becomes "a b".
std::string FirstLine(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

// The .glb container, checked before tinygltf sees it (it trusts the chunk lengths): the
// header's length is the file's, and every chunk lies inside it, the JSON chunk first.
// Returns the fault, or "".
std::string GlbContainerFault(const uint8_t* bytes, size_t size) {
    // Builds a little-endian number byte by byte, so neither alignment nor the machine's byte
    // order matters: 2, 0, 0, 0 reads as 2. It does not check its range; the caller has made sure
    // of the first 12 bytes, and the loop of the rest.
    auto u32 = [bytes](size_t at) {
        return uint32_t(bytes[at]) | (uint32_t(bytes[at + 1]) << 8) | (uint32_t(bytes[at + 2]) << 16) |
               (uint32_t(bytes[at + 3]) << 24);
    };
    if (u32(4) != 2) return "not glTF version 2";
    if (u32(8) != size) return "the header's length is not the file's";
    size_t at = 12;
    for (int chunk = 0; at < size; ++chunk) {
        if (size - at < 8) return "a chunk header is cut short";
        const uint32_t length = u32(at);
        // The subtraction cannot wrap, as at least 8 bytes are known to remain. In a 120-byte file
        // the chunk at 12 may hold up to 100 bytes, which takes `at` to exactly 120 and ends the
        // loop.
        if (length > size - at - 8) return "a chunk runs past the end of the file";
        if (chunk == 0 && std::memcmp(bytes + at + 4, "JSON", 4) != 0) return "the first chunk is not JSON";
        at += 8 + size_t(length);
    }
    if (at == 12) return "there is no JSON chunk";
    return {};
}

}  // namespace

std::shared_ptr<Mesh> GltfMeshReader::ReadFile(const std::string& fullPath) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) {
        Log::Error("Cannot open mesh file " + fullPath);
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    return ReadMemory(bytes.data(), bytes.size(), fullPath);
}

std::shared_ptr<Mesh> GltfMeshReader::ReadMemory(const uint8_t* bytes, size_t size,
                                                 const std::string& source) {
    // The size is tested first, so that neither this comparison nor the header reads in
    // GlbContainerFault go past the end.
    if (size < 12 || std::memcmp(bytes, "glTF", 4) != 0) {
        Log::Error(source + ": not a glTF binary (.glb) file");
        return nullptr;
    }
    if (std::string fault = GlbContainerFault(bytes, size); !fault.empty()) {
        Log::Error(source + ": malformed glTF (" + fault + ")");
        return nullptr;
    }
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    // Our meshes are self-contained and carry no pictures: a file that names another file is
    // refused rather than read from wherever it points, and embedded pictures are not decoded.
    tinygltf::FsCallbacks noFiles{};
    noFiles.FileExists = [](const std::string&, void*) { return false; };
    noFiles.ExpandFilePath = [](const std::string& path, void*) { return path; };
    noFiles.ReadWholeFile = [](std::vector<unsigned char>*, std::string* error, const std::string& path, void*) {
        if (error) *error += "refusing to read the external file \"" + path + "\"";
        return false;
    };
    noFiles.WriteWholeFile = [](std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
        return false;
    };
    // Both hooks have to be in place before the load below. The image hook reports success so that
    // a file with an embedded picture still loads.
    loader.SetFsCallbacks(noFiles);
    loader.SetImageLoader(
        [](tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
            return true;
        },
        nullptr);
    std::string err, warn;
    bool ok = false;
    try {
        // The cast loses nothing: the container check found the size equal to a 32-bit header
        // field.
        ok = loader.LoadBinaryFromMemory(&model, &err, &warn, bytes, static_cast<unsigned int>(size), "");
    } catch (const std::exception& e) {
        // The library lets some faults escape as exceptions (a buffer's length too large to
        // allocate, found by fuzzing); they are malformed files like any other.
        err = e.what();
        ok = false;
    }
    if (!ok) {
        Log::Error(source + ": malformed glTF (" + FirstLine(err.empty() ? "unreadable" : err) +
                   ")");
        return nullptr;
    }
    std::string error;
    std::shared_ptr<Mesh> mesh = Convert(model, error);
    if (!mesh) {
        Log::Error(source + ": malformed glTF (" + error + ")");
        return nullptr;
    }
    return mesh;
}

}  // namespace knead
