// The generator's mesh encoding on small meshes made here: reordered for the GPU without losing
// a triangle, stored quantised, and read back by the runtime's reader as the builder's floats
// within one quantisation step (colliders' meshes exactly, in the order they were built).
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/GltfMeshReader.h"
#include "engine/assets/Mesh.h"
#include "engine/base/Log.h"
#include "lib/GlbWriter.h"
#include "lib/MeshBuilder.h"
#include "lib/MeshOrder.h"

using namespace knead;
using namespace knead::content;

namespace {

constexpr float kPi = 3.14159265f;

float MaxAbs(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// A dome of `rings` x `segments` quads around `centre`, two slots (top half, bottom half).
void AddDome(MeshBuilder& b, Vec3 centre, float radius, Vec2 uvScale) {
    b.UseSlot("Top");
    b.AddGrid(
        12, 6,
        [&](float u, float v) {
            float a = u * 2 * kPi, e = v * 0.5f * kPi;
            return centre + Vec3{radius * std::cos(e) * std::cos(a), radius * std::sin(e),
                                 radius * std::cos(e) * std::sin(a)};
        },
        [&](float u, float v) { return Vec2{u * uvScale.x, v * uvScale.y}; });
    b.UseSlot("Side");
    b.AddGrid(
        12, 3,
        [&](float u, float v) {
            float a = u * 2 * kPi;
            return centre + Vec3{radius * std::cos(a), -radius * (1 - v), radius * std::sin(a)};
        },
        [&](float u, float v) { return Vec2{u * uvScale.x, v * uvScale.y * 0.5f}; });
}

enum class Kind { Plain, Skinned, Collider };

struct Case {
    const char* name;
    Kind kind;
    Vec3 centre;
    float radius;
    Vec2 uvScale;
    // What the file should hold: positions as normalised shorts (else floats), and the
    // texture coordinates' component type (normalised unless floats).
    bool shortPositions;
    int uvType;
};

MeshBuilder Build(const Case& c) {
    MeshBuilder b(c.name);
    if (c.kind == Kind::Collider) b.KeepForPhysics();
    AddDome(b, c.centre, c.radius, c.uvScale);
    b.ComputeNormals();
    if (c.kind == Kind::Skinned) {
        int root = b.AddBone("Root", -1, c.centre);
        int top = b.AddBone("Top", root, c.centre + Vec3{0, c.radius, 0});
        b.SkinSmooth({root, top}, c.radius * 0.5f);
        // Only the upper part moves: a sparse target.
        b.AddBlendShape("Squash", [&](Vec3 p, uint32_t) {
            return p.y > c.centre.y + 0.8f * c.radius ? p + Vec3{0, -0.3f * c.radius, 0.1f * c.radius} : p;
        });
    }
    b.ComputeTangents();
    return b;
}

std::shared_ptr<Mesh> EncodeAndRead(const MeshBuilder& b, tinygltf::Model* parsed = nullptr) {
    std::string error;
    std::vector<uint8_t> bytes = GlbWriter::Encode(b, {}, &error);
    EXPECT_FALSE(bytes.empty()) << error;
    if (parsed) {
        tinygltf::TinyGLTF loader;
        std::string err, warn;
        EXPECT_TRUE(loader.LoadBinaryFromMemory(parsed, &err, &warn, bytes.data(),
                                                static_cast<unsigned>(bytes.size())))
            << err;
    }
    LogCapture log;
    auto mesh = GltfMeshReader::ReadMemory(bytes.data(), bytes.size(), b.Name());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    return mesh;
}

// A triangle as its corners' positions, starting at the smallest, so that the same triangle in
// another vertex numbering (or started at another corner) compares equal; winding is kept.
using Corners = std::array<std::array<float, 3>, 3>;
std::vector<Corners> Triangles(const std::vector<Vec3>& pos, const std::vector<uint32_t>& list) {
    std::vector<Corners> out;
    for (size_t t = 0; t + 2 < list.size(); t += 3) {
        Corners c;
        for (int k = 0; k < 3; ++k) {
            Vec3 p = pos[list[t + static_cast<size_t>(k)]];
            c[static_cast<size_t>(k)] = {p.x, p.y, p.z};
        }
        std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
        out.push_back(c);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The builder winds counter-clockwise by the right-hand rule and the runtime's space is
// left-handed: the same triangle has its last two corners the other way round there.
std::vector<uint32_t> RuntimeWinding(std::vector<uint32_t> list) {
    for (size_t t = 0; t + 2 < list.size(); t += 3) std::swap(list[t + 1], list[t + 2]);
    return list;
}

// A slot's triangles by vertex number, each started at its smallest, sorted.
std::vector<std::array<uint32_t, 3>> IndexTriangles(const std::vector<uint32_t>& list) {
    std::vector<std::array<uint32_t, 3>> out;
    for (size_t t = 0; t + 2 < list.size(); t += 3) {
        std::array<uint32_t, 3> c = {list[t], list[t + 1], list[t + 2]};
        std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
        out.push_back(c);
    }
    std::sort(out.begin(), out.end());
    return out;
}

constexpr int kUShort = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, kShort = TINYGLTF_COMPONENT_TYPE_SHORT,
              kFloat = TINYGLTF_COMPONENT_TYPE_FLOAT;

const Case kCases[] = {
    // Away from the origin: the node's offset and scale carry the positions back.
    {"plain", Kind::Plain, {3.0f, 0.5f, -2.0f}, 0.15f, {1, 1}, true, kUShort},
    // Tiling texture coordinates stay floats.
    {"tiled", Kind::Plain, {0, 0, 0}, 2.5f, {4, 3}, true, kFloat},
    // Texture coordinates in -1..1: signed shorts.
    {"signed_uv", Kind::Plain, {0, 0, 0}, 0.5f, {-1, 1}, true, kShort},
    // Skinned and inside -1..1: shorts with no transform (glTF ignores a skinned mesh's node).
    {"skinned", Kind::Skinned, {0.1f, 0.2f, 0.0f}, 0.3f, {1, 1}, true, kUShort},
    // Skinned and reaching past 1: floats.
    {"skinned_large", Kind::Skinned, {0, 1.2f, 0}, 0.4f, {1, 1}, false, kUShort},
    // A collider's mesh: floats, in the order built.
    {"collider", Kind::Collider, {0, 0.1f, 0}, 0.25f, {1, 1}, false, kFloat},
};

}  // namespace

TEST(GlbEncoding, GpuOrderKeepsEveryTriangleAndVertex) {
    for (const Case& c : kCases) {
        if (c.kind == Kind::Collider) continue;
        SCOPED_TRACE(c.name);
        MeshBuilder b = Build(c);
        MeshBuilder o = OrderedForGpu(b);
        ASSERT_EQ(o.VertexCount(), b.VertexCount());
        ASSERT_EQ(o.SubMeshes().size(), b.SubMeshes().size());
        for (size_t s = 0; s < b.SubMeshes().size(); ++s)
            EXPECT_EQ(Triangles(o.Positions(), o.SubMeshes()[s]), Triangles(b.Positions(), b.SubMeshes()[s]))
                << "slot " << s;
        // Vertices come in the order the triangles first use them.
        std::vector<bool> seen(o.VertexCount(), false);
        uint32_t next = 0;
        for (const auto& list : o.SubMeshes())
            for (uint32_t k : list) {
                if (seen[k]) continue;
                EXPECT_EQ(k, next) << "a vertex fetched out of order";
                seen[k] = true;
                ++next;
            }
        // Each vertex carries its own attributes along.
        std::map<std::array<float, 5>, int> before, after;
        for (uint32_t i = 0; i < b.VertexCount(); ++i) {
            Vec3 p = b.Positions()[i];
            Vec2 uv = b.Uvs()[i];
            ++before[{p.x, p.y, p.z, uv.x, uv.y}];
            p = o.Positions()[i];
            uv = o.Uvs()[i];
            ++after[{p.x, p.y, p.z, uv.x, uv.y}];
        }
        EXPECT_EQ(after, before);
    }
}

TEST(GlbEncoding, BlendedSlotsKeepTheirTriangleOrder) {
    MeshBuilder b = Build(kCases[0]);
    MeshBuilder o = OrderedForGpu(b, {true, false});
    // The same triangles one after another (only the vertex numbers differ)...
    auto inOrder = [](const MeshBuilder& m, size_t slot) {
        std::vector<std::array<float, 9>> out;
        const auto& list = m.SubMeshes()[slot];
        for (size_t t = 0; t + 2 < list.size(); t += 3) {
            std::array<float, 9> c;
            for (size_t k = 0; k < 3; ++k)
                for (int a = 0; a < 3; ++a) c[k * 3 + size_t(a)] = m.Positions()[list[t + k]][a];
            out.push_back(c);
        }
        return out;
    };
    EXPECT_EQ(inOrder(o, 0), inOrder(b, 0));
    // ...while an opaque slot is reordered.
    EXPECT_NE(inOrder(o, 1), inOrder(b, 1));
    EXPECT_EQ(Triangles(o.Positions(), o.SubMeshes()[1]), Triangles(b.Positions(), b.SubMeshes()[1]));
}

TEST(GlbEncoding, ReadBackMatchesTheBuilderWithinOneStep) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        MeshBuilder b = Build(c);
        // The file holds the GPU order (colliders keep theirs).
        const MeshBuilder expected = c.kind == Kind::Collider ? b : OrderedForGpu(b);
        tinygltf::Model model;
        auto mesh = EncodeAndRead(b, &model);
        ASSERT_NE(mesh, nullptr);

        // How the file stores it.
        ASSERT_FALSE(model.meshes.empty());
        const auto& attrs = model.meshes[0].primitives[0].attributes;
        const auto& posAcc = model.accessors[static_cast<size_t>(attrs.at("POSITION"))];
        const auto& uvAcc = model.accessors[static_cast<size_t>(attrs.at("TEXCOORD_0"))];
        const auto& nrmAcc = model.accessors[static_cast<size_t>(attrs.at("NORMAL"))];
        EXPECT_EQ(posAcc.componentType, c.shortPositions ? TINYGLTF_COMPONENT_TYPE_SHORT
                                                         : TINYGLTF_COMPONENT_TYPE_FLOAT);
        EXPECT_EQ(uvAcc.componentType, c.uvType);
        EXPECT_EQ(uvAcc.normalized, c.uvType != kFloat);
        EXPECT_EQ(nrmAcc.componentType, TINYGLTF_COMPONENT_TYPE_BYTE);
        EXPECT_TRUE(nrmAcc.normalized);
        EXPECT_EQ(posAcc.normalized, c.shortPositions);
        EXPECT_EQ(model.accessors[static_cast<size_t>(model.meshes[0].primitives[0].indices)].componentType,
                  TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
        EXPECT_NE(std::find(model.extensionsRequired.begin(), model.extensionsRequired.end(),
                            "KHR_mesh_quantization"),
                  model.extensionsRequired.end());

        // One step of the positions: half the widest extent (with the blend shape) over 32767
        // for a placed mesh, 1/32767 for a skinned one, none for floats.
        Vec3 lo = expected.BoundsMin(), hi = expected.BoundsMax();
        for (const auto& s : expected.BlendShapes())
            for (size_t i = 0; i < s.deltaPositions.size(); ++i) {
                lo = Min(lo, expected.Positions()[i] + s.deltaPositions[i]);
                hi = Max(hi, expected.Positions()[i] + s.deltaPositions[i]);
            }
        Vec3 half = (hi - lo) * 0.5f;
        float step = !c.shortPositions       ? 0.0f
                     : c.kind == Kind::Skinned ? 1.0f / 32767
                                               : std::max({half.x, half.y, half.z}) / 32767;
        // Rounding is to the nearest step; float arithmetic adds a little on top.
        const float posTol = 0.5f * step + 4e-7f * (1 + std::max(MaxAbs(hi), MaxAbs(lo)));
        const float uvTol = c.uvType == kUShort ? 0.5f / 65535 + 1e-7f
                            : c.uvType == kShort ? 0.5f / 32767 + 1e-7f
                                                 : 0.0f;

        ASSERT_EQ(mesh->VertexCount(), static_cast<int>(expected.VertexCount()));
        for (uint32_t i = 0; i < expected.VertexCount(); ++i) {
            Vec3 want = expected.Positions()[i], got = mesh->positions[i];
            for (int k = 0; k < 3; ++k) ASSERT_NEAR(got[k], want[k], posTol) << "vertex " << i;
            ASSERT_LE(Distance(mesh->normals[i], expected.Normals()[i]), 0.01f) << "vertex " << i;
            Vec4 tw = expected.Tangents()[i], tg = mesh->tangents[i];
            ASSERT_LE(Distance({tg.x, tg.y, tg.z}, {tw.x, tw.y, tw.z}), 0.01f) << "vertex " << i;
            ASSERT_EQ(tg.w, tw.w) << "vertex " << i;
            // The reader turns v over (its pictures start at the bottom).
            ASSERT_NEAR(mesh->uvs[i].x, expected.Uvs()[i].x, uvTol) << "vertex " << i;
            ASSERT_NEAR(mesh->uvs[i].y, 1.0f - expected.Uvs()[i].y, uvTol) << "vertex " << i;
        }
        // The same triangles, facing the same way (opaque slots travel as strips, which the
        // reader turns back into lists, so only their order may differ).
        ASSERT_EQ(mesh->subMeshes.size(), expected.SubMeshes().size());
        for (size_t s = 0; s < expected.SubMeshes().size(); ++s)
            EXPECT_EQ(IndexTriangles(mesh->subMeshes[s]),
                      IndexTriangles(RuntimeWinding(expected.SubMeshes()[s])))
                << "slot " << s;
        EXPECT_EQ(model.meshes[0].primitives[0].mode,
                  c.kind == Kind::Collider ? TINYGLTF_MODE_TRIANGLES : TINYGLTF_MODE_TRIANGLE_STRIP);

        if (c.kind == Kind::Skinned) {
            ASSERT_TRUE(mesh->IsSkinned());
            for (uint32_t i = 0; i < expected.VertexCount(); ++i) {
                const SkinWeight& w = expected.Weights()[i];
                float sum = 0;
                for (float x : w.weight) sum += x;
                std::map<int, float> want, got;
                for (int k = 0; k < 4; ++k) {
                    if (w.weight[k] > 0) want[w.bone[k]] += w.weight[k] / sum;
                    if (mesh->boneWeights[i].weight[k] > 0)
                        got[mesh->boneWeights[i].bone[k]] += mesh->boneWeights[i].weight[k];
                }
                for (const auto& [bone, weight] : want)
                    ASSERT_NEAR(got[bone], weight, 2.0f / 65535) << "vertex " << i << " bone " << bone;
            }
            ASSERT_EQ(mesh->blendShapes.size(), 1u);
            const auto& want = expected.BlendShapes()[0];
            const auto& got = mesh->blendShapes[0];
            size_t moving = 0;
            for (uint32_t i = 0; i < expected.VertexCount(); ++i) {
                for (int k = 0; k < 3; ++k) {
                    ASSERT_NEAR(got.deltaPositions[i][k], want.deltaPositions[i][k], posTol) << "vertex " << i;
                    ASSERT_NEAR(got.deltaNormals[i][k], want.deltaNormals[i][k], 0.5f / 127 + 1e-6f)
                        << "vertex " << i;
                }
                if (want.deltaPositions[i].Length() > 0) ++moving;
            }
            ASSERT_GT(moving, 0u);
            // Few vertices move, so the file stores only those.
            const auto& target = model.meshes[0].primitives[0].targets[0];
            if (c.shortPositions) {
                EXPECT_TRUE(model.accessors[static_cast<size_t>(target.at("POSITION"))].sparse.isSparse);
            }
        }
    }
}

TEST(GlbEncoding, ACollidersMeshIsStoredExactly) {
    const Case& c = *std::find_if(std::begin(kCases), std::end(kCases),
                                  [](const Case& k) { return k.kind == Kind::Collider; });
    MeshBuilder b = Build(c);
    auto mesh = EncodeAndRead(b);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->VertexCount(), static_cast<int>(b.VertexCount()));
    for (uint32_t i = 0; i < b.VertexCount(); ++i) {
        ASSERT_EQ(mesh->positions[i].x, b.Positions()[i].x);
        ASSERT_EQ(mesh->positions[i].y, b.Positions()[i].y);
        ASSERT_EQ(mesh->positions[i].z, b.Positions()[i].z);
        ASSERT_EQ(mesh->uvs[i].x, b.Uvs()[i].x);
        ASSERT_EQ(mesh->uvs[i].y, 1.0f - b.Uvs()[i].y);
    }
    for (size_t s = 0; s < b.SubMeshes().size(); ++s)
        EXPECT_EQ(mesh->subMeshes[s], RuntimeWinding(b.SubMeshes()[s]));
}
