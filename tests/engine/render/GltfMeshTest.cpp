// glTF meshes: a small skinned, morphing mesh written here with tinygltf's writer loads with the
// right counts, names and values.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <limits>

#include "RenderFixtures.h"
#include "engine/base/Log.h"
#include "engine/assets/GltfMeshReader.h"
#include "engine/assets/Mesh.h"

using namespace knead;
using namespace knead::rendertest;

namespace {

// Builds a glTF model one accessor at a time, all data in one buffer.
class ModelBuilder {
  public:
    tinygltf::Model model;

    ModelBuilder() {
        model.asset.version = "2.0";
        model.buffers.emplace_back();
    }

    template <class T>
    int Accessor(const std::vector<T>& data, int componentType, int type, size_t count,
                 bool normalized = false) {
        auto& bytes = model.buffers[0].data;
        while (bytes.size() % 4) bytes.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = bytes.size();
        view.byteLength = data.size() * sizeof(T);
        const auto* p = reinterpret_cast<const unsigned char*>(data.data());
        bytes.insert(bytes.end(), p, p + view.byteLength);
        model.bufferViews.push_back(view);
        tinygltf::Accessor a;
        a.bufferView = static_cast<int>(model.bufferViews.size()) - 1;
        a.componentType = componentType;
        a.type = type;
        a.count = count;
        a.normalized = normalized;
        model.accessors.push_back(a);
        return static_cast<int>(model.accessors.size()) - 1;
    }
    int Vec3s(const std::vector<float>& f) {
        return Accessor(f, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, f.size() / 3);
    }
    int Vec2s(const std::vector<float>& f) {
        return Accessor(f, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, f.size() / 2);
    }
    int Indices(const std::vector<uint16_t>& i) {
        return Accessor(i, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, i.size());
    }
    int Material(const std::string& name) {
        tinygltf::Material m;
        m.name = name;
        model.materials.push_back(m);
        return static_cast<int>(model.materials.size()) - 1;
    }

    bool Write(const std::string& path) {
        tinygltf::TinyGLTF writer;
        return writer.WriteGltfSceneToFile(&model, path, true, true, false, true);
    }
};

// A quad of two sub-meshes sharing its four vertices ("Dough" and "Crust"), a separate triangle
// without a material, a two-joint skin and two named morph targets.
tinygltf::Model SkinnedFixture() {
    ModelBuilder b;
    const int quadPos = b.Vec3s({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    const int quadNrm = b.Vec3s({0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1});
    const int quadUv = b.Vec2s({0, 1, 1, 1, 1, 0, 0, 0});  // glTF: v = 0 at the picture's top
    const int quadJoints =
        b.Accessor(std::vector<uint8_t>{0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
                   TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4, 4);
    // The second vertex's weights sum to 4: the reader normalises them.
    const int quadWeights =
        b.Accessor(std::vector<float>{1, 0, 0, 0, 2, 2, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
                   TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, 4);
    const int quadDefault = b.Vec3s({0, 0.5f, 0, 0, 0.5f, 0, 0, 0.5f, 0, 0, 0.5f, 0});
    const int quadLid = b.Vec3s({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
    const int triPos = b.Vec3s({2, 0, 0, 3, 0, 0, 2, 1, 0});
    const int triDefault = b.Vec3s({0, 0, 0, 0, 0, 0, 0, 0, 0});
    const int triLid = b.Vec3s({0, 2, 0, 0, 2, 0, 0, 2, 0});

    tinygltf::Mesh mesh;
    mesh.name = "FlourBox";
    auto quad = [&](std::vector<uint16_t> idx, int material) {
        tinygltf::Primitive p;
        p.attributes = {{"POSITION", quadPos},
                        {"NORMAL", quadNrm},
                        {"TEXCOORD_0", quadUv},
                        {"JOINTS_0", quadJoints},
                        {"WEIGHTS_0", quadWeights}};
        p.targets = {{{"POSITION", quadDefault}}, {{"POSITION", quadLid}}};
        p.indices = b.Indices(idx);
        p.material = material;
        p.mode = TINYGLTF_MODE_TRIANGLES;
        return p;
    };
    mesh.primitives.push_back(quad({0, 1, 2, 0, 2, 3}, b.Material("Dough")));
    mesh.primitives.push_back(quad({2, 1, 0}, b.Material("Crust")));
    tinygltf::Primitive tri;
    tri.attributes = {{"POSITION", triPos}};
    tri.targets = {{{"POSITION", triDefault}}, {{"POSITION", triLid}}};
    tri.mode = TINYGLTF_MODE_TRIANGLES;
    mesh.primitives.push_back(tri);
    tinygltf::Value::Array names{tinygltf::Value(std::string("Default")),
                                 tinygltf::Value(std::string("Lid"))};
    tinygltf::Value::Object extras;
    extras["targetNames"] = tinygltf::Value(names);
    mesh.extras = tinygltf::Value(extras);
    mesh.weights = {0.0, 0.3};
    b.model.meshes.push_back(mesh);

    Mat4 top = Mat4::Translation({0, -1, 0});
    std::vector<float> ibm(32);
    for (int i = 0; i < 16; ++i) {
        ibm[static_cast<size_t>(i)] = Mat4::Identity().m[i];
        ibm[static_cast<size_t>(16 + i)] = top.m[i];
    }
    tinygltf::Skin skin;
    skin.joints = {1, 2};
    skin.inverseBindMatrices =
        b.Accessor(ibm, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, 2);
    b.model.skins.push_back(skin);

    tinygltf::Node meshNode, root, topNode;
    meshNode.name = "mesh";
    meshNode.mesh = 0;
    meshNode.skin = 0;
    root.name = "Root";
    root.children = {2};
    topNode.name = "Top";
    topNode.translation = {0, 1, 0};
    b.model.nodes = {meshNode, root, topNode};
    tinygltf::Scene scene;
    scene.nodes = {0, 1};
    b.model.scenes.push_back(scene);
    b.model.defaultScene = 0;
    return b.model;
}

bool WriteModel(tinygltf::Model model, const std::string& path) {
    tinygltf::TinyGLTF writer;
    return writer.WriteGltfSceneToFile(&model, path, true, true, false, true);
}

}  // namespace

TEST(GltfMesh, SkinnedMeshWithNamedMorphTargets) {
    TempFolder dir;
    ScopedContent content(dir.Path());
    std::filesystem::create_directories(dir.File("meshes"));
    ASSERT_TRUE(WriteModel(SkinnedFixture(), dir.File("meshes/box.glb")));

    LogCapture log;
    auto mesh = AssetStore::Load<Mesh>("meshes/box.glb");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(mesh->name, "FlourBox");
    EXPECT_EQ(mesh->assetPath, "meshes/box.glb");

    // The two quad primitives share their vertices; the triangle adds three.
    EXPECT_EQ(mesh->VertexCount(), 7);
    // Grown primitive by primitive, the vertex arrays keep no spare room.
    EXPECT_EQ(mesh->positions.capacity(), 7u);
    EXPECT_EQ(mesh->boneWeights.capacity(), 7u);
    ASSERT_EQ(mesh->subMeshes.size(), 3u);
    EXPECT_EQ(mesh->subMeshes[0], (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(mesh->subMeshes[1], (std::vector<uint32_t>{2, 1, 0}));
    EXPECT_EQ(mesh->subMeshes[2], (std::vector<uint32_t>{4, 5, 6}));
    EXPECT_EQ(mesh->materialNames, (std::vector<std::string>{"Dough", "Crust", ""}));
    ExpectNear(mesh->positions[5], {3, 0, 0});
    ExpectNear(mesh->BoundsMin(), {0, 0, 0});
    ExpectNear(mesh->BoundsMax(), {3, 1, 0});

    ASSERT_EQ(mesh->uvs.size(), 7u);
    EXPECT_NEAR(mesh->uvs[0].y, 0.0f, 1e-6f);  // flipped: (0, 0) is the picture's bottom-left
    EXPECT_NEAR(mesh->uvs[2].y, 1.0f, 1e-6f);
    ASSERT_EQ(mesh->normals.size(), 7u);
    // glTF is right-handed, our space left-handed: z comes in mirrored.
    ExpectNear(mesh->normals[1], {0, 0, 1});
    EXPECT_TRUE(mesh->tangents.empty());

    // Skin.
    EXPECT_EQ(mesh->boneNames, (std::vector<std::string>{"Root", "Top"}));
    ASSERT_EQ(mesh->bindPoses.size(), 2u);
    ExpectNear(mesh->bindPoses[1].MultiplyPoint3x4({0, 1, 0}), {0, 0, 0});
    ASSERT_EQ(mesh->boneWeights.size(), 7u);
    const BoneWeight& bw = mesh->boneWeights[1];
    EXPECT_EQ(bw.bone[0], 0);
    EXPECT_EQ(bw.bone[1], 1);
    EXPECT_FLOAT_EQ(bw.weight[0], 0.5f);
    EXPECT_FLOAT_EQ(bw.weight[1], 0.5f);
    EXPECT_FLOAT_EQ(mesh->boneWeights[4].weight[0], 0.0f);  // the triangle has no skin weights

    // Blend shapes.
    ASSERT_EQ(mesh->BlendShapeCount(), 2);
    EXPECT_EQ(mesh->BlendShapeIndex("Default"), 0);
    EXPECT_EQ(mesh->BlendShapeIndex("Lid"), 1);
    EXPECT_EQ(mesh->BlendShapeIndex("lid"), -1);
    const BlendShape& lid = mesh->blendShapes[1];
    ASSERT_EQ(lid.deltaPositions.size(), 7u);
    ExpectNear(lid.deltaPositions[3], {0, 0, -1});
    ExpectNear(lid.deltaPositions[6], {0, 2, 0});
    EXPECT_TRUE(lid.deltaNormals.empty());
    EXPECT_FLOAT_EQ(lid.defaultWeight, 30.0f);
    EXPECT_FLOAT_EQ(mesh->blendShapes[0].defaultWeight, 0.0f);
}

TEST(GltfMesh, UnnamedTargetsAndMissingNormals) {
    ModelBuilder b;
    tinygltf::Mesh mesh;
    tinygltf::Primitive p;
    p.attributes = {{"POSITION", b.Vec3s({0, 0, 0, 1, 0, 0, 0, 1, 0})}};
    p.targets = {{{"POSITION", b.Vec3s({0, 0, 1, 0, 0, 1, 0, 0, 1})}}};
    p.mode = TINYGLTF_MODE_TRIANGLES;
    mesh.primitives.push_back(p);
    b.model.meshes.push_back(mesh);
    tinygltf::Node n;
    n.mesh = 0;
    b.model.nodes.push_back(n);
    TempFolder dir;
    ASSERT_TRUE(b.Write(dir.File("tri.glb")));

    LogCapture log;
    auto m = AssetTraits<Mesh>::Load(dir.File("tri.glb"), "tri.glb");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(m->blendShapes[0].name, "Target0");
    EXPECT_FALSE(m->IsSkinned());
    // Normals are made from the faces when the file has none. The triangle is counter-clockwise
    // about +z in the file's right-handed space, so it faces +z there and -z once mirrored.
    ASSERT_EQ(m->normals.size(), 3u);
    EXPECT_NEAR(m->normals[0].z, -1.0f, 1e-5f);
    EXPECT_EQ(m->subMeshes[0], (std::vector<uint32_t>{0, 1, 2}));
    // What the file lacks takes no memory either: loaded meshes stay for the whole run, and
    // skin weights alone would be 32 bytes a vertex.
    EXPECT_EQ(m->tangents.capacity(), 0u);
    EXPECT_EQ(m->uvs.capacity(), 0u);
    EXPECT_EQ(m->boneWeights.capacity(), 0u);
    EXPECT_EQ(m->blendShapes[0].deltaNormals.capacity(), 0u);
}

TEST(GltfMesh, BadFilesGiveOneErrorNamingTheFile) {
    TempFolder dir;
    ScopedContent content(dir.Path());
    std::filesystem::create_directories(dir.File("meshes"));

    tinygltf::Model badIndex = SkinnedFixture();
    // Point the first sub-mesh's indices past the four vertices.
    {
        auto& acc =
            badIndex.accessors[static_cast<size_t>(badIndex.meshes[0].primitives[0].indices)];
        auto& view = badIndex.bufferViews[static_cast<size_t>(acc.bufferView)];
        uint16_t nine = 9;
        std::memcpy(badIndex.buffers[0].data.data() + view.byteOffset, &nine, 2);
    }
    ASSERT_TRUE(WriteModel(badIndex, dir.File("meshes/badindex.glb")));
    tinygltf::Model noMesh = SkinnedFixture();
    noMesh.meshes.clear();
    noMesh.nodes[0].mesh = -1;
    noMesh.nodes[0].skin = -1;
    ASSERT_TRUE(WriteModel(noMesh, dir.File("meshes/nomesh.glb")));
    tinygltf::Model lines = SkinnedFixture();
    lines.meshes[0].primitives[2].mode = TINYGLTF_MODE_LINE;
    ASSERT_TRUE(WriteModel(lines, dir.File("meshes/lines.glb")));
    dir.Write("meshes/text.glb", "this is not a mesh");
    dir.Write("meshes/header.glb", std::string("glTF\x02\0\0\0\x40\0\0\0garbage", 19));
    // A real file cut short.
    std::ifstream whole(dir.File("meshes/badindex.glb"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    dir.Write("meshes/cut.glb", bytes.substr(0, bytes.size() / 2));

    const char* files[] = {"meshes/missing.glb", "meshes/text.glb",     "meshes/header.glb",
                           "meshes/cut.glb",     "meshes/badindex.glb", "meshes/nomesh.glb",
                           "meshes/lines.glb"};
    for (const char* f : files) {
        SCOPED_TRACE(f);
        LogCapture log;
        EXPECT_EQ(AssetStore::Load<Mesh>(f), nullptr);
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Error, f));
        EXPECT_EQ(AssetStore::Load<Mesh>(f),
                  nullptr);  // the failure is remembered, not re-reported
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
    }
}

// A .glb whose chunk lengths disagree with the file is refused before the glTF library reads
// it (the library trusts them and copies past the end of the file's bytes).
TEST(GltfMesh, ChunkLengthsOutsideTheFileAreRefused) {
    TempFolder dir;
    ASSERT_TRUE(WriteModel(SkinnedFixture(), dir.File("good.glb")));
    std::ifstream in(dir.File("good.glb"), std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32At = [](std::string& s, size_t at) -> uint32_t {
        uint32_t v;
        std::memcpy(&v, s.data() + at, 4);
        return v;
    };
    auto setU32 = [](std::string& s, size_t at, uint32_t v) { std::memcpy(s.data() + at, &v, 4); };
    std::string copy = good;
    const size_t bin = 12 + 8 + u32At(copy, 12);
    ASSERT_EQ(copy.substr(bin + 4, 3), "BIN");

    std::string longBin = good;
    setU32(longBin, bin, u32At(longBin, bin) + 8);
    std::string longJson = good;
    setU32(longJson, 12, static_cast<uint32_t>(good.size()));
    std::string wrongTotal = good;
    setU32(wrongTotal, 8, static_cast<uint32_t>(good.size() - 1));
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {{"binary chunk past the end", longBin, "a chunk runs past the end"},
                          {"JSON chunk past the end", longJson, "a chunk runs past the end"},
                          {"header length not the file's", wrongTotal, "the header's length is not the file's"}};
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(GltfMeshReader::ReadMemory(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), "m.glb"),
                  nullptr)
            << c.what;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.reason)) << c.what;
    }
    EXPECT_NE(GltfMeshReader::ReadMemory(reinterpret_cast<const uint8_t*>(good.data()), good.size(), "m.glb"), nullptr);
}

// Faults the glTF library reports by throwing (here a second buffer with neither data nor a
// file, found by fuzzing) are malformed files too, not a crash of the game.
TEST(GltfMesh, FaultsThrownByTheLibraryAreMalformedFiles) {
    std::string json = R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":36},{"byteLength":0}]})";
    while (json.size() % 4) json += ' ';
    const std::string bin(36, '\0');
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    const std::string body = u32(static_cast<uint32_t>(json.size())) + "JSON" + json + u32(36) + std::string("BIN\0", 4) + bin;
    const std::string glb = "glTF" + u32(2) + u32(static_cast<uint32_t>(12 + body.size())) + body;
    LogCapture log;
    EXPECT_EQ(GltfMeshReader::ReadMemory(reinterpret_cast<const uint8_t*>(glb.data()), glb.size(), "two.glb"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "two.glb: malformed glTF"));
}

// Indices, joints and sparse indices held as floats are compared before any conversion: NaN or a
// number beyond every integer is an index out of range, not an undefined conversion (found by
// fuzzing with float indices).
TEST(GltfMesh, FloatIndicesOutOfEveryRangeAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float bad : {nan, 3e38f, -1.0f}) {
        ModelBuilder b;
        tinygltf::Mesh mesh;
        tinygltf::Primitive p;
        p.attributes = {{"POSITION", b.Vec3s({0, 0, 0, 1, 0, 0, 0, 1, 0})}};
        p.indices = b.Accessor(std::vector<float>{0, 1, bad}, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, 3);
        p.mode = TINYGLTF_MODE_TRIANGLES;
        mesh.primitives.push_back(p);
        b.model.meshes.push_back(mesh);
        tinygltf::Node n;
        n.mesh = 0;
        b.model.nodes.push_back(n);
        TempFolder dir;
        ASSERT_TRUE(b.Write(dir.File("f.glb")));
        LogCapture log;
        EXPECT_EQ(AssetTraits<Mesh>::Load(dir.File("f.glb"), "f.glb"), nullptr) << bad;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "has an index past its vertices")) << bad;
    }
}

namespace {

// One triangle of normalised shorts (as quantised files store positions) with a normal and a
// blend shape, placed by its node; `skinned` gives it a one-joint skin, which glTF places by its
// joints only.
tinygltf::Model PlacedTriangle(const tinygltf::Node& placement, bool skinned) {
    ModelBuilder b;
    tinygltf::Primitive p;
    // (0, 0, 0), (1, 0, 0), (0, 1, 0) as normalised shorts, padded to eight bytes.
    p.attributes["POSITION"] =
        b.Accessor(std::vector<int16_t>{0, 0, 0, 0, 32767, 0, 0, 0, 0, 32767, 0, 0},
                   TINYGLTF_COMPONENT_TYPE_SHORT, TINYGLTF_TYPE_VEC3, 3, true);
    b.model.bufferViews.back().byteStride = 8;
    p.attributes["NORMAL"] = b.Accessor(std::vector<int8_t>{0, 0, 127, 0, 0, 0, 127, 0, 0, 0, 127, 0},
                                        TINYGLTF_COMPONENT_TYPE_BYTE, TINYGLTF_TYPE_VEC3, 3, true);
    b.model.bufferViews.back().byteStride = 4;
    p.targets = {{{"POSITION", b.Vec3s({0, 0, 0, 0, 0, 0, 0, 0, 1})}}};
    p.indices = b.Indices({0, 1, 2});
    p.mode = TINYGLTF_MODE_TRIANGLES;
    tinygltf::Mesh mesh;
    mesh.primitives.push_back(p);
    b.model.meshes.push_back(mesh);
    tinygltf::Node node = placement;
    node.name = "mesh";
    node.mesh = 0;
    b.model.nodes.push_back(node);
    if (skinned) {
        b.model.meshes[0].primitives[0].attributes["JOINTS_0"] =
            b.Accessor(std::vector<uint8_t>(12, 0), TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4, 3);
        b.model.meshes[0].primitives[0].attributes["WEIGHTS_0"] =
            b.Accessor(std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0},
                       TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4, 3, true);
        tinygltf::Node joint;
        joint.name = "Root";
        b.model.nodes.push_back(joint);
        tinygltf::Skin skin;
        skin.joints = {1};
        b.model.skins.push_back(skin);
        b.model.nodes[0].skin = 0;
    }
    return b.model;
}

std::shared_ptr<Mesh> ReadModel(const tinygltf::Model& model) {
    tinygltf::TinyGLTF writer;
    std::ostringstream out;
    EXPECT_TRUE(writer.WriteGltfSceneToStream(const_cast<tinygltf::Model*>(&model), out, false, true));
    std::string bytes = out.str();
    LogCapture log;
    auto mesh = GltfMeshReader::ReadMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "placed.glb");
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    return mesh;
}

}  // namespace

// An unskinned mesh stands where its node puts it (quantised files keep the positions' scale
// and offset there); a skinned one ignores its node. Mirrored placements keep the front faces
// in front.
TEST(GltfMesh, UnskinnedMeshesArePlacedByTheirNode) {
    struct Placement {
        const char* name;
        std::vector<double> translation, rotation, scale;
        bool skinned;
        // Expected in our (z-mirrored) space: the vertices, the normal, whether the winding turns.
        Vec3 p0, p1, p2, normal;
        Vec3 delta2;  // the blend shape's offset of the third vertex
        bool turned;
    };
    const double s = std::sqrt(0.5);
    const Placement cases[] = {
        {"none", {}, {}, {}, false, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, -1}, false},
        {"offset and scale", {2, 3, 4}, {}, {0.5, 0.5, 0.5}, false,
         {2, 3, -4}, {2.5f, 3, -4}, {2, 3.5f, -4}, {0, 0, -1}, {0, 0, -0.5f}, false},
        // A quarter turn about y: glTF's x goes to its -z (our +z), its z to x.
        {"turned", {}, {0, s, 0, s}, {}, false, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0}, false},
        {"mirrored", {}, {}, {-1, 1, 1}, false, {0, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, -1}, true},
        {"skinned, node ignored", {2, 3, 4}, {}, {0.5, 0.5, 0.5}, true,
         {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, -1}, false},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(c.name);
        tinygltf::Node node;
        node.translation = c.translation;
        node.rotation = c.rotation;
        node.scale = c.scale;
        auto mesh = ReadModel(PlacedTriangle(node, c.skinned));
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->VertexCount(), 3);
        ExpectNear(mesh->positions[0], c.p0);
        ExpectNear(mesh->positions[1], c.p1);
        ExpectNear(mesh->positions[2], c.p2);
        for (const Vec3& n : mesh->normals) ExpectNear(n, c.normal);
        ExpectNear(mesh->blendShapes[0].deltaPositions[2], c.delta2);
        EXPECT_EQ(mesh->subMeshes[0], c.turned ? (std::vector<uint32_t>{0, 2, 1}) : (std::vector<uint32_t>{0, 1, 2}));
        // Front faces wind counter-clockwise on screen, which makes (c - a) x (b - a) point
        // out of the front in our left-handed space: the normal's side.
        const auto& t = mesh->subMeshes[0];
        Vec3 front = Cross(mesh->positions[t[2]] - mesh->positions[t[0]], mesh->positions[t[1]] - mesh->positions[t[0]]);
        EXPECT_GT(Dot(front, mesh->normals[0]), 0.0f);
    }
}

// Triangle strips come back as lists, every triangle facing the way glTF numbers it, and the
// repeated-vertex links between strips drop out.
TEST(GltfMesh, TriangleStripsBecomeLists) {
    ModelBuilder b;
    tinygltf::Primitive p;
    p.attributes["POSITION"] = b.Vec3s({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 5, 0, 0, 6, 0, 0, 5, 1, 0});
    // Quad 0-1-2-3 as a strip, a link (3, 3, 4, 4), then the triangle 4-5-6.
    p.indices = b.Indices({0, 1, 2, 3, 3, 4, 4, 5, 6});
    p.mode = TINYGLTF_MODE_TRIANGLE_STRIP;
    tinygltf::Mesh mesh;
    mesh.primitives.push_back(p);
    b.model.meshes.push_back(mesh);
    tinygltf::Node node;
    node.mesh = 0;
    b.model.nodes.push_back(node);
    auto m = ReadModel(b.model);
    ASSERT_NE(m, nullptr);
    // Triangle i of a strip is (i, i + 1, i + 2), odd ones (i, i + 2, i + 1). The last one
    // starts at index 6, an even place.
    EXPECT_EQ(m->subMeshes[0], (std::vector<uint32_t>{0, 1, 2, 1, 3, 2, 4, 5, 6}));
}
