// The generated meshes: each loads through the runtime's reader, is well formed, faces outward,
// and carries the bones, blend shapes and material slots the game's components look up.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <fstream>
#include <set>

#include "ContentFixtures.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/render/Material.h"
#include "engine/assets/Mesh.h"

using namespace knead;
using namespace knead::contenttest;

namespace {

// Fixture for the mesh tests below. They go through its Load, so any mesh they touch is also
// checked for a quiet load.
class MeshContent : public ContentTest {
  protected:
    // Loads a mesh by bare name: "dough" becomes "meshes/dough.glb". The log capture starts before
    // the load, so errors the reader logs count as failures here. A gtest ASSERT needs a void
    // function, so this uses EXPECT and can still return null; callers must test the pointer
    // before using it.
    std::shared_ptr<Mesh> Load(const std::string& name) {
        LogCapture log;
        auto mesh = AssetStore::Load<Mesh>("meshes/" + name + ".glb");
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << name;
        EXPECT_NE(mesh, nullptr) << name;
        return mesh;
    }
};

// The side a triangle is drawn from: front faces are counter-clockwise on screen, which in the
// runtime's left-handed space makes (c - a) x (b - a) point out of the front.
Vec3 FrontNormal(Vec3 a, Vec3 b, Vec3 c) { return Cross(c - a, b - a); }

// Not normalised: the length is twice the triangle's area. The indices are not checked here, so a
// caller must first know they are below the vertex count.
Vec3 FaceNormal(const Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
    return FrontNormal(m.positions[a], m.positions[b], m.positions[c]);
}

// The signed volume enclosed, measured from the origin: positive when the front faces are
// outside.
double SignedVolume(const Mesh& m) {
    // Summed as double because many small terms of both signs cancel; float would lose more of the
    // result.
    double v = 0;
    for (const auto& sub : m.subMeshes) {
        // Written as t + 2 < size() because size() - 2 would wrap around to a huge number on an
        // empty list.
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            Vec3 a = m.positions[sub[t]], b = m.positions[sub[t + 1]], c = m.positions[sub[t + 2]];
            // Six times the signed volume of the tetrahedron from the origin to this triangle. The
            // order c, b matches FrontNormal. With a = (1,0,0), b = (0,0,1), c = (0,1,0), c x b is
            // (1,0,0) and the term is +1, a volume of 1/6; swapping b and c gives -1.
            v += Dot(a, Cross(c, b));
        }
    }
    return v / 6.0;
}

// Where a bone sits in mesh space: its bind pose is the inverse of a translation there.
Vec3 BonePosition(const Mesh& m, size_t bone) {
    // The bone's own origin taken back through the inverse: a bind pose that moves by (0, -0.1, 0)
    // puts the bone at (0, 0.1, 0).
    return m.bindPoses[bone].Inverse().MultiplyPoint3x4({0, 0, 0});
}

// What a scene or template file draws: each MeshRenderer's or SkinnedMesh's mesh path and
// material paths, in file order.
struct Drawn {
    std::string mesh;
    std::vector<std::string> materials;
    std::string shadowMesh;  // a MeshRenderer's, or empty
};
std::vector<Drawn> DrawnIn(const std::string& file) {
    std::ifstream in(fs::path(ContentDir()) / file);
    Json scene = Json::parse(in, nullptr, false);
    EXPECT_FALSE(scene.is_discarded()) << file;
    std::vector<Drawn> out;
    if (scene.is_discarded()) return out;
    for (const Json& object : scene.value("objects", Json::array()))
        for (const Json& c : object.value("components", Json::array())) {
            const Json& fields = c.value("fields", Json::object());
            Drawn d;
            d.mesh = fields.value("mesh", fields.value("sharedMesh", std::string()));
            if (fields.contains("shadowMesh") && fields["shadowMesh"].is_string())
                d.shadowMesh = fields["shadowMesh"].get<std::string>();
            if (d.mesh.empty() || !fields.contains("materials")) continue;
            for (const Json& m : fields["materials"])
                if (m.is_string()) d.materials.push_back(m.get<std::string>());
            out.push_back(d);
        }
    return out;
}

// Whether any of these materials (by name) draws a normal map, which needs tangents.
bool NormalMapped(const std::vector<std::string>& materialPaths, bool byName = true) {
    for (const std::string& m : materialPaths) {
        auto material = AssetStore::Load<Material>(byName ? "materials/" + m + ".mat.json" : m);
        if (material && material->IsKeywordEnabled("_NORMALMAP")) return true;
    }
    return false;
}

// What a mesh covers seen along one of its axes: cells of `cell` metres over [lo, hi] across
// the other two, set where a cell's centre lies in a triangle.
struct Coverage {
    int width = 0, height = 0;
    std::vector<uint8_t> cells;
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && cells[size_t(y) * size_t(width) + size_t(x)]; }
};
Coverage Outline(const Mesh& m, int axis, Vec3 lo, Vec3 hi, float cell) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    auto along = [](Vec3 p, int a) { return a == 0 ? p.x : a == 1 ? p.y : p.z; };
    Coverage c;
    c.width = static_cast<int>(std::ceil((along(hi, u) - along(lo, u)) / cell)) + 1;
    c.height = static_cast<int>(std::ceil((along(hi, v) - along(lo, v)) / cell)) + 1;
    c.cells.assign(size_t(c.width) * size_t(c.height), 0);
    for (const auto& sub : m.subMeshes)
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            Vec2 q[3];
            for (int j = 0; j < 3; ++j) {
                Vec3 p = m.positions[sub[t + size_t(j)]];
                q[j] = {(along(p, u) - along(lo, u)) / cell, (along(p, v) - along(lo, v)) / cell};
            }
            const float area = (q[1].x - q[0].x) * (q[2].y - q[0].y) - (q[2].x - q[0].x) * (q[1].y - q[0].y);
            if (std::fabs(area) < 1e-9f) continue;
            const int x0 = std::max(0, static_cast<int>(std::floor(std::min({q[0].x, q[1].x, q[2].x}))));
            const int x1 = std::min(c.width - 1, static_cast<int>(std::ceil(std::max({q[0].x, q[1].x, q[2].x}))));
            const int y0 = std::max(0, static_cast<int>(std::floor(std::min({q[0].y, q[1].y, q[2].y}))));
            const int y1 = std::min(c.height - 1, static_cast<int>(std::ceil(std::max({q[0].y, q[1].y, q[2].y}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                    auto side = [&](Vec2 a, Vec2 b) { return ((b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y)) * area; };
                    if (side(q[0], q[1]) >= 0 && side(q[1], q[2]) >= 0 && side(q[2], q[0]) >= 0)
                        c.cells[size_t(y) * size_t(c.width) + size_t(x)] = 1;
                }
        }
    return c;
}
// Covered cells of `a` farther than `reach` cells (in x or y) from every covered cell of `b`.
size_t CellsBeyond(const Coverage& a, const Coverage& b, int reach) {
    size_t beyond = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (!a.At(x, y)) continue;
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; ++dy)
                for (int dx = -reach; dx <= reach && !near; ++dx) near = b.At(x + dx, y + dy);
            beyond += !near;
        }
    return beyond;
}

// Sheets that enclose no volume, so the outward test cannot judge them. rfind with position 0 can
// match only at the start, which makes it a prefix test.
bool IsFlat(const std::string& name) {
    return name.rfind("contour_", 0) == 0 || name == "mix_surface";
}

}  // namespace

TEST_F(MeshContent, EveryMeshIsWellFormedAndFacesOutward) {
    auto files = ListContent("meshes", ".glb");
    ASSERT_GT(files.size(), 40u);
    for (const std::string& file : files) {
        std::string name = Stem(file, ".glb");
        SCOPED_TRACE(name);
        auto mesh = Load(name);
        if (!mesh) continue;
        size_t n = mesh->positions.size();
        ASSERT_GT(n, 0u);
        ASSERT_EQ(mesh->normals.size(), n);
        ASSERT_EQ(mesh->uvs.size(), n);
        ASSERT_EQ(mesh->subMeshes.size(), mesh->materialNames.size());
        // Tangents where a material draws a normal map, and only there.
        ASSERT_EQ(mesh->tangents.size(), NormalMapped(mesh->materialNames) ? n : 0u);
        for (size_t i = 0; i < n; ++i) {
            ASSERT_NEAR(mesh->normals[i].Length(), 1.0f, 1e-3f) << "vertex " << i;
            if (mesh->tangents.empty()) continue;
            Vec4 t = mesh->tangents[i];
            ASSERT_NEAR(Vec3(t.x, t.y, t.z).Length(), 1.0f, 1e-3f) << "vertex " << i;
            ASSERT_EQ(std::fabs(t.w), 1.0f);
        }
        size_t agree = 0, faces = 0;
        for (const auto& sub : mesh->subMeshes) {
            ASSERT_FALSE(sub.empty());
            ASSERT_EQ(sub.size() % 3, 0u);
            for (size_t k = 0; k + 2 < sub.size(); k += 3) {
                for (int j = 0; j < 3; ++j) ASSERT_LT(sub[k + j], n);
                Vec3 f = FaceNormal(*mesh, sub[k], sub[k + 1], sub[k + 2]);
                float d = 0;
                for (int j = 0; j < 3; ++j) d += Dot(f, mesh->normals[sub[k + j]]);
                agree += d > 0;
                ++faces;
            }
        }
        // Normals and winding tell the same story (the reader and the shaders rely on both).
        EXPECT_GE(agree, faces * 99 / 100);
        if (IsFlat(name)) {
            for (const Vec3& nn : mesh->normals) ASSERT_GT(nn.y, 0.99f) << "flat meshes face up";
        } else if (name.rfind("room_", 0) != 0) {
            EXPECT_GT(SignedVolume(*mesh), 0.0) << "closed meshes wind outward";
        }
    }
}

// Meshes carry tangents only for their own normal-mapped materials: a scene or template that
// draws a mesh with a normal-mapped material must draw one that has them.
TEST_F(MeshContent, NormalMapsAreDrawnOnMeshesWithTangents) {
    std::vector<std::string> files = ListContent("scenes", ".json");
    for (const std::string& t : ListContent("templates", ".json")) files.push_back(t);
    size_t normalMapped = 0;
    for (const std::string& file : files)
        for (const Drawn& d : DrawnIn(file)) {
            if (!NormalMapped(d.materials, false)) continue;
            ++normalMapped;
            SCOPED_TRACE(file + ": " + d.mesh);
            auto m = AssetStore::Load<Mesh>(d.mesh);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->tangents.size(), m->positions.size());
        }
    EXPECT_GT(normalMapped, 0u) << "the water draws a normal map";
}

// The download carries each shape once and no mesh that nothing draws: every mesh file is named
// by a scene, template or data file, and no two hold the same vertex data.
TEST_F(MeshContent, EveryMeshFileIsNamedAndHoldsAShapeOfItsOwn) {
    std::set<std::string> named;
    for (const char* folder : {"scenes", "templates", "data"})
        for (const std::string& f : ListContent(folder, ".json")) {
            std::vector<uint8_t> bytes = ReadBytes(fs::path(ContentDir()) / f);
            std::string text(bytes.begin(), bytes.end());
            for (size_t at = text.find("\"meshes/"); at != std::string::npos; at = text.find("\"meshes/", at + 1))
                named.insert(text.substr(at + 1, text.find('"', at + 1) - at - 1));
        }
    std::map<std::vector<uint8_t>, std::string> shapes;  // binary chunk -> file
    for (const std::string& file : ListContent("meshes", ".glb")) {
        EXPECT_TRUE(named.count(file)) << file << " is in the content but nothing draws it";
        std::vector<uint8_t> glb = ReadBytes(fs::path(ContentDir()) / file);
        ASSERT_GT(glb.size(), 20u);
        const size_t json = size_t(glb[12]) | size_t(glb[13]) << 8 | size_t(glb[14]) << 16 | size_t(glb[15]) << 24;
        ASSERT_LE(20 + json, glb.size());
        auto [first, fresh] = shapes.emplace(std::vector<uint8_t>(glb.begin() + 20 + json, glb.end()), file);
        EXPECT_TRUE(fresh) << file << " holds the same data as " << first->second;
    }
    for (const std::string& path : named) EXPECT_TRUE(fs::exists(fs::path(ContentDir()) / path)) << path;
}

// Follows each slot name from the meshes to "materials/<slot>.mat.json". The set is shared by the
// whole loop, so a material used by several meshes is loaded here once, and the trace names the
// first mesh that uses it.
TEST_F(MeshContent, EveryMaterialSlotNamesAMaterialAsset) {
    std::set<std::string> seen;
    for (const std::string& file : ListContent("meshes", ".glb")) {
        auto mesh = Load(Stem(file, ".glb"));
        if (!mesh) continue;
        for (const std::string& m : mesh->materialNames) {
            // insert().second is false when the name was already there.
            if (!seen.insert(m).second) continue;
            SCOPED_TRACE(file + " slot " + m);
            LogCapture log;
            auto material = AssetStore::Load<Material>("materials/" + m + ".mat.json");
            ASSERT_NE(material, nullptr);
            EXPECT_EQ(material->name, m);
            EXPECT_EQ(log.Count(LogLevel::Error), 0);
        }
    }
}

// Skips meshes without a skin. For the rest it checks that weights, bone names and bind poses line
// up, then that the weights of each vertex are usable.
TEST_F(MeshContent, SkinsAreComplete) {
    for (const std::string& file : ListContent("meshes", ".glb")) {
        std::string name = Stem(file, ".glb");
        auto mesh = Load(name);
        if (!mesh || !mesh->IsSkinned()) continue;
        SCOPED_TRACE(name);
        ASSERT_EQ(mesh->boneWeights.size(), mesh->positions.size());
        ASSERT_EQ(mesh->bindPoses.size(), mesh->boneNames.size());
        // strongest[b] ends up as the largest weight that any vertex gives bone b. It stays 0 for
        // a bone that moves nothing.
        std::vector<float> strongest(mesh->boneNames.size(), 0.0f);
        for (const BoneWeight& w : mesh->boneWeights) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                // The range checks come before the index is used on strongest. They cover all four
                // slots, so a slot with zero weight must still name a real bone.
                ASSERT_GE(w.bone[k], 0);
                ASSERT_LT(static_cast<size_t>(w.bone[k]), mesh->boneNames.size());
                ASSERT_GE(w.weight[k], 0.0f);
                sum += w.weight[k];
                strongest[static_cast<size_t>(w.bone[k])] =
                    std::max(strongest[static_cast<size_t>(w.bone[k])], w.weight[k]);
            }
            // Weights that add up to less or more than 1 would shrink or stretch the vertex
            // relative to the origin when the skin is blended.
            ASSERT_NEAR(sum, 1.0f, 1e-4f);
        }
        std::set<std::string> names(mesh->boneNames.begin(), mesh->boneNames.end());
        EXPECT_EQ(names.size(), mesh->boneNames.size()) << "bone names are unique";
        // Each bone of a soft body carries a rigid body: every one must move some of the surface.
        if (mesh->boneNames.size() > 2) {
            // Small skins, such as the flour boxes with Root and Stream, are exempt. In larger
            // ones a bone whose best vertex weight is 0.2 fails.
            for (size_t b = 0; b < strongest.size(); ++b)
                EXPECT_GT(strongest[b], 0.25f) << mesh->boneNames[b];
        }
    }
}

struct SkinExpectation {
    std::string mesh;  // a mesh name, or the template whose skinned mesh it is
    size_t bones;
    std::vector<std::string> firstBones;
    std::vector<std::string> blendShapes;
    std::vector<std::string> slots;  // material names, slot by slot, as drawn
};

TEST_F(MeshContent, TheGameFindsItsNames) {
    std::vector<SkinExpectation> table = {
        {"dough", 50, {"Dough_0_0_0", "Dough_0_0_1"}, {}, {"Dough_Wheat"}},
        {"flour_heap", 50, {"Heap_0_0_0"}, {"Pile", "Default"}, {"Flour_Wheat"}},
        {"water", 19, {"Water_0", "Water_1"}, {"Wave"}, {"Water", "Lumps"}},
    };
    // The flours' boxes share one shape; each flour's template draws it in its own materials.
    for (const char* key : {"Wheat", "Rye", "WholeGrain", "Corn", "Buckwheat"}) {
        table.push_back({std::string("templates/FlourBox_") + key + ".json",
                         2,
                         {"Root", "Stream"},
                         {"Close 1", "Close 2", "FlourFall 2", "ReduceFlour"},
                         {std::string("FlourBox_") + key, "FlourBoxLabel", std::string("Flour_") + key}});
    }
    for (const SkinExpectation& e : table) {
        SCOPED_TRACE(e.mesh);
        std::shared_ptr<Mesh> mesh;
        std::vector<std::string> slots;
        if (e.mesh.rfind("templates/", 0) == 0) {
            std::vector<Drawn> drawn = DrawnIn(e.mesh);
            ASSERT_EQ(drawn.size(), 1u);
            mesh = AssetStore::Load<Mesh>(drawn[0].mesh);
            ASSERT_NE(mesh, nullptr);
            for (const std::string& m : drawn[0].materials)
                slots.push_back(Stem(m.substr(m.find('/') + 1), ".mat.json"));
        } else {
            mesh = Load(e.mesh);
            if (!mesh) continue;
            slots = mesh->materialNames;
        }
        EXPECT_EQ(mesh->boneNames.size(), e.bones);
        for (size_t b = 0; b < e.firstBones.size() && b < mesh->boneNames.size(); ++b) {
            EXPECT_EQ(mesh->boneNames[b], e.firstBones[b]);
        }
        std::vector<std::string> shapes;
        for (const auto& s : mesh->blendShapes) shapes.push_back(s.name);
        EXPECT_EQ(shapes, e.blendShapes);
        EXPECT_EQ(slots, e.slots);
        EXPECT_EQ(slots.size(), mesh->subMeshes.size());
    }
}

TEST_F(MeshContent, FlourBoxShapesOpenTheLidAndPourTheStream) {
    auto box = Load("flour_box_wheat");
    ASSERT_NE(box, nullptr);
    // Authored closed (the lid opening runs the flaps from 100 down to 0), stream not poured.
    EXPECT_EQ(box->blendShapes[box->BlendShapeIndex("Close 1")].defaultWeight, 100.0f);
    EXPECT_EQ(box->blendShapes[box->BlendShapeIndex("Close 2")].defaultWeight, 100.0f);
    EXPECT_EQ(box->blendShapes[box->BlendShapeIndex("FlourFall 2")].defaultWeight, 0.0f);
    // The farthest that any vertex moves along a unit axis under this shape. It starts at 0, so a
    // shape that moves vertices only the opposite way gives 0 and fails the limits below.
    auto reach = [&](const std::string& shape, Vec3 axis) {
        const BlendShape& s = box->blendShapes[static_cast<size_t>(box->BlendShapeIndex(shape))];
        float best = 0;
        for (const Vec3& d : s.deltaPositions) best = std::max(best, Dot(d, axis));
        return best;
    };
    EXPECT_GT(reach("FlourFall 2", {0, 1, 0}), 0.3f) << "the stream reaches out of the opening";
    // Closing swings each flap in over the opening: front flap toward +z, back flap toward -z.
    EXPECT_GT(reach("Close 1", {0, 0, 1}), 0.05f);
    EXPECT_GT(reach("Close 2", {0, 0, -1}), 0.05f);
    // The stream hangs on its own bone so it can be aimed.
    int stream = -1;
    for (size_t b = 0; b < box->boneNames.size(); ++b)
        if (box->boneNames[b] == "Stream") stream = static_cast<int>(b);
    ASSERT_GE(stream, 0);
    const BlendShape& fall =
        box->blendShapes[static_cast<size_t>(box->BlendShapeIndex("FlourFall 2"))];
    // Delta v belongs to vertex v, as does weight v. Vertices the shape moves by more than 0.0001
    // (squared, 1e-8) must have Stream in their first bone slot, or part of the stream would stay
    // behind when the bone turns.
    for (size_t v = 0; v < fall.deltaPositions.size(); ++v) {
        if (fall.deltaPositions[v].SqrLength() > 1e-8f) {
            ASSERT_EQ(box->boneWeights[v].bone[0], stream);
        }
    }
}

TEST_F(MeshContent, SlicedLoavesHaveEveryPartWithItsSeam) {
    const std::pair<const char*, int> loaves[] = {{"round", 6}, {"square", 7}, {"oval", 7}};
    for (const auto& [shape, parts] : loaves) {
        // Runs one past the last part on purpose. For "round" parts 0 to 5 must exist and part 6
        // must not, so both a missing and a surplus part are caught.
        for (int i = 0; i <= parts; ++i) {
            std::string name = std::string("bread_") + shape + "_part_" + std::to_string(i);
            SCOPED_TRACE(name);
            bool exists = fs::exists(fs::path(ContentDir()) / "meshes" / (name + ".glb"));
            ASSERT_EQ(exists, i < parts);
            if (!exists) continue;
            auto part = Load(name);
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(part->boneNames, std::vector<std::string>{"Root"});
            EXPECT_EQ(part->materialNames,
                      (std::vector<std::string>{"Crust_Wheat", "Crumb_Wheat"}));
            int seam = part->BlendShapeIndex("SliceEffect");
            ASSERT_GE(seam, 0);
            // The seam leans the part away from the loaf (+x), pivoting on its foot.
            float top = 0, foot = 1;
            // top takes the largest +x shift in the upper tenth of the height: for a part reaching
            // y = 0.2, the vertices above 0.18. foot takes the smallest shift among vertices
            // within 0.002 of the ground or below it. It starts at 1, so a part with no vertices
            // down there fails.
            for (size_t v = 0; v < part->positions.size(); ++v) {
                float dx = part->blendShapes[static_cast<size_t>(seam)].deltaPositions[v].x;
                if (part->positions[v].y > part->BoundsMax().y * 0.9f) top = std::max(top, dx);
                if (part->positions[v].y < 0.002f) foot = std::min(foot, std::fabs(dx));
            }
            EXPECT_GT(top, 0.02f);
            EXPECT_LT(foot, 0.002f);
        }
    }
}

// Casts a ray down from each vertex of the water and the flour heap onto each bowl, since the same
// two meshes are used with all of them.
TEST_F(MeshContent, WhatGoesInTheBowlFitsEveryBowl) {
    std::vector<std::string> names;
    for (const auto& f : ListContent("meshes", ".glb")) {
        if (Stem(f, ".glb").rfind("bowl_", 0) == 0) names.push_back(Stem(f, ".glb"));
    }
    ASSERT_GE(names.size(), 4u);
    auto water = Load("water"), heap = Load("flour_heap");
    ASSERT_TRUE(water && heap);
    // Collects distinct lists of slot names; two bowls with the same list would leave this set
    // smaller than names.
    std::set<std::vector<std::string>> looks;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto bowl = Load(name);
        ASSERT_NE(bowl, nullptr);
        Vec3 size = bowl->BoundsMax() - bowl->BoundsMin();
        EXPECT_NEAR(size.x, 0.5f, 0.03f) << "the bowl is about 0.5 across";
        EXPECT_NEAR(size.z, 0.5f, 0.03f);
        looks.insert(bowl->materialNames);
        // Straight down from every vertex of what lies in the bowl, the first surface met is the
        // bowl's inside (facing up), never the underside of its wall or nothing at all.
        for (const auto& content : {water, heap}) {
            for (const Vec3& p : content->positions) {
                // Marks "nothing hit yet". The check after the loops compares with -1e8, far below
                // any real height.
                float best = -1e9f;
                Vec3 bestNormal;
                for (const auto& sub : bowl->subMeshes) {
                    for (size_t t = 0; t + 2 < sub.size(); t += 3) {
                        Vec3 a = bowl->positions[sub[t]], b = bowl->positions[sub[t + 1]],
                             c = bowl->positions[sub[t + 2]];
                        // Cheap rejection by the triangle's x-z bounding box, before the costlier
                        // work below.
                        if (std::max({a.x, b.x, c.x}) < p.x || std::min({a.x, b.x, c.x}) > p.x ||
                            std::max({a.z, b.z, c.z}) < p.z || std::min({a.z, b.z, c.z}) > p.z) {
                            continue;
                        }
                        // A vertical ray cannot hit a wall-on face; skip those and use the
                        // barycentric coordinates of the rest in the x-z plane.
                        Vec3 n = FrontNormal(a, b, c);
                        if (std::fabs(n.y) < 1e-3f * n.Length()) continue;
                        // u, v and 1 - u - v are the shares of a, b and c. With a, b, c at (0,0),
                        // (1,0), (0,1) in x-z and p at (0.25, 0.25), d = 1, u = 0.5 and v = 0.25,
                        // leaving 0.25 for c.
                        float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
                        float u = ((b.z - c.z) * (p.x - c.x) + (c.x - b.x) * (p.z - c.z)) / d;
                        float v = ((c.z - a.z) * (p.x - c.x) + (a.x - c.x) * (p.z - c.z)) / d;
                        // A little slack so that a point right on an edge shared by two triangles
                        // is not missed by both through rounding.
                        const float eps = 1e-5f;
                        if (u < -eps || v < -eps || u + v > 1 + eps) continue;
                        float y = u * a.y + v * b.y + (1 - u - v) * c.y;
                        // Keeps the highest surface at or below the point, which is the first one
                        // a falling ray meets, along with its normal for the check after the
                        // loops.
                        if (y <= p.y && y > best) {
                            best = y;
                            bestNormal = n;
                        }
                    }
                }
                ASSERT_GT(best, -1e8f) << "nothing under " << p.x << ", " << p.y << ", " << p.z;
                ASSERT_GT(bestNormal.y, 0.0f)
                    << "inside the wall at " << p.x << ", " << p.y << ", " << p.z;
            }
        }
    }
    EXPECT_EQ(looks.size(), names.size()) << "each bowl looks different";
}

TEST_F(MeshContent, DoughDeformsSmoothly) {
    // Weights change gradually across the surface: moving one bone bends the dough, it does not
    // tear it. A rigid nearest-bone skin changes a weight by 1 across an edge of 1 to 2 cm.
    for (const char* name : {"dough", "flour_heap"}) {
        SCOPED_TRACE(name);
        auto mesh = Load(name);
        ASSERT_NE(mesh, nullptr);
        size_t bones = mesh->boneNames.size();
        // Weight of one bone at a vertex, 0 when none of the four slots names it. Summing copes
        // with a bone that fills more than one slot.
        auto weightOf = [&](uint32_t v, size_t bone) {
            float w = 0;
            for (int k = 0; k < 4; ++k)
                if (static_cast<size_t>(mesh->boneWeights[v].bone[k]) == bone)
                    w += mesh->boneWeights[v].weight[k];
            return w;
        };
        float worst = 0;
        for (const auto& sub : mesh->subMeshes) {
            for (size_t t = 0; t + 2 < sub.size(); t += 3) {
                for (int e = 0; e < 3; ++e) {
                    // The edges of the triangle in turn: 0-1, 1-2, 2-0.
                    uint32_t a = sub[t + e], b = sub[t + (e + 1) % 3];
                    float len = Distance(mesh->positions[a], mesh->positions[b]);
                    // Vertices split along a seam share a position; dividing by such a length
                    // would give a huge or undefined rate.
                    if (len < 1e-4f) continue;
                    for (size_t bone = 0; bone < bones; ++bone) {
                        // A jump of 1 across 0.02 gives 50 and fails the limit of 45, while a
                        // change of 0.3 across 0.01 gives 30 and passes.
                        float r = std::fabs(weightOf(a, bone) - weightOf(b, bone)) / len;
                        worst = std::max(worst, r);
                    }
                }
            }
        }
        EXPECT_LT(worst, 45.0f) << "largest weight change per unit of surface";
        size_t blended = 0;
        // Adds 1 for each vertex whose first slot holds less than 0.9, meaning other bones have a
        // real share in it.
        for (const BoneWeight& w : mesh->boneWeights) blended += w.weight[0] < 0.9f;
        EXPECT_GT(blended, mesh->boneWeights.size() / 2)
            << "most of the surface follows several bones";
        // Bones sit inside the body they move.
        for (size_t b = 0; b < bones; ++b) {
            Vec3 p = BonePosition(*mesh, b);
            EXPECT_GE(p.x, mesh->BoundsMin().x);
            EXPECT_LE(p.x, mesh->BoundsMax().x);
            EXPECT_GE(p.y, mesh->BoundsMin().y);
            EXPECT_LE(p.y, mesh->BoundsMax().y);
        }
    }
}

TEST_F(MeshContent, BeatersSpinAboutTheirOwnForwardAxis) {
    auto beater = Load("mixer_beater");
    ASSERT_NE(beater, nullptr);
    Vec3 lo = beater->BoundsMin(), hi = beater->BoundsMax();
    // lo + hi is twice the centre, so a sum within 0.002 keeps the beater within 0.001 of the z
    // axis. Off centre, it would wobble when spun.
    EXPECT_NEAR(lo.x + hi.x, 0.0f, 2e-3f);
    EXPECT_NEAR(lo.y + hi.y, 0.0f, 2e-3f);
    EXPECT_NEAR(lo.z, 0.0f, 1e-3f) << "the socket end is at the origin";
    EXPECT_GT(hi.z, 0.15f);
}

// A renderer's shadow mesh stands in for its mesh in the shadow pass, whose map box and redrawn
// part are fitted to the mesh's bounds: it lies inside them, costs fewer triangles, and has the
// mesh's outline seen along each axis to within 2 mm (the beaters' wires are 7 mm thick).
TEST_F(MeshContent, ShadowMeshesThrowTheirMeshsOutline) {
    std::vector<std::string> files = ListContent("scenes", ".json");
    for (const std::string& t : ListContent("templates", ".json")) files.push_back(t);
    std::set<std::pair<std::string, std::string>> pairs;
    for (const std::string& file : files)
        for (const Drawn& d : DrawnIn(file))
            if (!d.shadowMesh.empty()) pairs.insert({d.mesh, d.shadowMesh});
    EXPECT_FALSE(pairs.empty()) << "the mixer's beaters cast with a plainer mesh";
    const float cell = 0.25e-3f, tolerance = 2e-3f;
    for (const auto& [meshPath, shadowPath] : pairs) {
        SCOPED_TRACE(meshPath + " cast as " + shadowPath);
        auto mesh = AssetStore::Load<Mesh>(meshPath);
        auto shadow = AssetStore::Load<Mesh>(shadowPath);
        ASSERT_NE(mesh, nullptr);
        ASSERT_NE(shadow, nullptr);
        auto triangles = [](const Mesh& m) {
            size_t n = 0;
            for (const auto& sub : m.subMeshes) n += sub.size() / 3;
            return n;
        };
        EXPECT_LT(triangles(*shadow), triangles(*mesh));
        const Vec3 lo = mesh->BoundsMin(), hi = mesh->BoundsMax();
        const float slack = 1e-4f;
        for (const Vec3& p : shadow->positions) {
            const bool inside = p.x >= lo.x - slack && p.y >= lo.y - slack && p.z >= lo.z - slack &&
                                p.x <= hi.x + slack && p.y <= hi.y + slack && p.z <= hi.z + slack;
            ASSERT_TRUE(inside) << "a vertex outside the mesh's bounds: " << p.x << ", " << p.y << ", " << p.z;
        }
        const int reach = static_cast<int>(std::lround(tolerance / cell));
        for (int axis = 0; axis < 3; ++axis) {
            SCOPED_TRACE("seen along axis " + std::to_string(axis));
            const Coverage full = Outline(*mesh, axis, lo, hi, cell), plain = Outline(*shadow, axis, lo, hi, cell);
            EXPECT_EQ(CellsBeyond(full, plain, reach), 0u) << "the mesh shows where the shadow mesh does not";
            EXPECT_EQ(CellsBeyond(plain, full, reach), 0u) << "the shadow mesh shows where the mesh does not";
        }
    }
}

TEST_F(MeshContent, ShopItemsDifferAtAGlance) {
    // What each shop item's template draws (rooms and stoves of one shape share a file and
    // differ in their materials).
    std::map<std::string, std::set<std::pair<std::string, std::vector<std::string>>>> looks;
    for (const auto& f : ListContent("templates/shop", ".json")) {
        std::string name = Stem(f.substr(f.rfind('/') + 1), ".json");
        for (const char* kind : {"Knife_", "Room_"}) {
            if (name.rfind(kind, 0) != 0) continue;
            std::vector<Drawn> drawn = DrawnIn(f);
            ASSERT_FALSE(drawn.empty()) << f;
            looks[kind].insert({drawn[0].mesh, drawn[0].materials});
        }
    }
    std::set<Json> stoveDoors;
    size_t rooms = 0;
    for (const auto& f : ListContent("data/decor", ".json")) {
        std::ifstream in(fs::path(ContentDir()) / f);
        Json decor = Json::parse(in, nullptr, false);
        ASSERT_TRUE(decor.contains("stoveDoor")) << f;
        stoveDoors.insert(decor["stoveDoor"]);
        ++rooms;
    }
    EXPECT_GE(looks["Knife_"].size(), 4u);
    EXPECT_GE(looks["Room_"].size(), 3u);
    EXPECT_EQ(rooms, looks["Room_"].size());
    EXPECT_EQ(stoveDoors.size(), rooms) << "one stove finish per room";
}
