// Runs of the generator itself: the same bytes every time, hand-made overrides win, files it no
// longer makes are removed (and nothing outside its folder), bad arguments are refused, and
// the scene files that scene steps write keep the format.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ContentFixtures.h"
#include "engine/base/Json.h"

using namespace knead::contenttest;

namespace {

// Every file below `root`, by relative path, with its bytes.
std::map<std::string, std::vector<uint8_t>> Snapshot(const fs::path& root) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file())
            files[fs::relative(e.path(), root).generic_string()] = ReadBytes(e.path());
    }
    return files;
}

std::string Args(const fs::path& out, const fs::path& data) {
    return "--out " + Quote(out) + " --data " + Quote(data);
}

}  // namespace

TEST(GeneratorRun, TwoRunsWriteTheSameBytes) {
    ScratchFolder a, b, data;
    AddLegalPages(data.Path());
    ASSERT_EQ(RunGenerator(Args(a.Path() / "content", data.Path())), 0);
    ASSERT_EQ(RunGenerator(Args(b.Path() / "content", data.Path())), 0);
    auto first = Snapshot(a.Path() / "content"), second = Snapshot(b.Path() / "content");
    ASSERT_GT(first.size(), 100u);
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [path, bytes] : first) {
        auto it = second.find(path);
        ASSERT_NE(it, second.end()) << path;
        EXPECT_TRUE(it->second == bytes) << path << " differs between runs";
    }
    // The build's own content came from the same program.
    auto built = ReadBytes(fs::path(ContentDir()) / "meshes/dough.glb");
    EXPECT_TRUE(built == first["meshes/dough.glb"]);
}

TEST(GeneratorRun, HandMadeFilesReplaceGeneratedOnes) {
    ScratchFolder out, data;
    AddLegalPages(data.Path());
    fs::path overrides = data.Path() / "overrides";
    const std::vector<uint8_t> wood = {'h', 'a', 'n', 'd', '-', 'm', 'a', 'd', 'e'};
    WriteBytes(overrides / "textures/wood.png", wood);
    // A hand-made mesh at a generated mesh's path (any valid glb will do: the glass bowl's).
    std::vector<uint8_t> glass = ReadBytes(fs::path(ContentDir()) / "meshes/bowl_glass.glb");
    ASSERT_FALSE(glass.empty());
    WriteBytes(overrides / "meshes/bowl_ceramic.glb", glass);
    WriteBytes(overrides / "data/extra.json", {'{', '}'});
    WriteBytes(overrides / "README.md", {'n', 'o', 't', 'e'});

    fs::path content = out.Path() / "content";
    for (int run = 0; run < 2; ++run) {  // the second run must not put the generated file back
        ASSERT_EQ(RunGenerator(Args(content, data.Path())), 0);
        EXPECT_EQ(ReadBytes(content / "textures/wood.png"), wood);
        EXPECT_EQ(ReadBytes(content / "meshes/bowl_ceramic.glb"), glass);
        EXPECT_TRUE(fs::exists(content / "data/extra.json"));
        EXPECT_FALSE(fs::exists(content / "README.md"));
        EXPECT_TRUE(fs::exists(content / "textures/crumb.png")) << "the rest is still generated";
    }
    // Taking the override away brings the generated file back.
    fs::remove(overrides / "textures/wood.png");
    ASSERT_EQ(RunGenerator(Args(content, data.Path())), 0);
    EXPECT_EQ(ReadBytes(content / "textures/wood.png"),
              ReadBytes(fs::path(ContentDir()) / "textures/wood.png"));
}

TEST(GeneratorRun, RemovesOnlyWhatItWroteBefore) {
    ScratchFolder out, data;
    AddLegalPages(data.Path());
    fs::path content = out.Path() / "content";
    ASSERT_EQ(RunGenerator(Args(content, data.Path())), 0);
    // A file of an earlier run that this one no longer makes, a file someone else put there,
    // and a manifest line pointing outside the folder.
    WriteBytes(content / "meshes/retired.glb", {1, 2, 3});
    WriteBytes(content / "notes.txt", {4});
    WriteBytes(out.Path() / "outside.txt", {5});
    {
        std::ofstream manifest(content / "content.manifest", std::ios::app);
        manifest << "meshes/retired.glb\n../outside.txt\n/etc/hostname\n";
    }
    ASSERT_EQ(RunGenerator(Args(content, data.Path())), 0);
    EXPECT_FALSE(fs::exists(content / "meshes/retired.glb"));
    EXPECT_TRUE(fs::exists(content / "notes.txt"));
    EXPECT_TRUE(fs::exists(out.Path() / "outside.txt"));
    std::ifstream manifest(content / "content.manifest");
    std::string text((std::istreambuf_iterator<char>(manifest)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("retired"), std::string::npos);
    EXPECT_NE(text.find("meshes/dough.glb\n"), std::string::npos);
}

TEST(GeneratorRun, RefusesBadArguments) {
    ScratchFolder out;
    EXPECT_EQ(RunGenerator("--bogus"), 2);
    EXPECT_EQ(RunGenerator("--data " + Quote(out.Path())), 2) << "--out is required";
    EXPECT_EQ(RunGenerator("--out"), 2);
    EXPECT_EQ(RunGenerator("--list"), 0);
}

TEST(GeneratorRun, CopiesTheFonts) {
    for (const char* font : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        auto copied = ReadBytes(fs::path(ContentDir()) / "fonts" / font);
        ASSERT_FALSE(copied.empty()) << font;
        EXPECT_EQ(copied, ReadBytes(fs::path("/usr/share/fonts/truetype/dejavu") / font)) << font;
    }
}

TEST(GeneratorRun, SceneFilesFollowTheFormat) {
    // Whatever scene steps wrote: ids unique across objects and components, parents listed
    // before their children, transforms and layers in range, components fully described.
    std::vector<std::string> files = ListContent("scenes", ".scene.json");
    for (const std::string& t : ListContent("templates", ".json")) files.push_back(t);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::ifstream in(fs::path(ContentDir()) / file);
        knead::Json scene = knead::Json::parse(in, nullptr, false);
        ASSERT_FALSE(scene.is_discarded());
        ASSERT_TRUE(scene["name"].is_string());
        ASSERT_TRUE(scene["objects"].is_array());
        std::set<int> ids, objects;
        for (const auto& o : scene["objects"]) {
            int id = o["id"].get<int>();
            ASSERT_TRUE(ids.insert(id).second) << "id " << id << " used twice";
            int parent = o.value("parent", 0);
            ASSERT_TRUE(parent == 0 || objects.count(parent))
                << "parent " << parent << " not listed before " << id;
            objects.insert(id);
            ASSERT_TRUE(o["name"].is_string());
            int layer = o.value("layer", 0);
            ASSERT_TRUE(layer >= 0 && layer <= 31);
            for (const char* key : {"position", "scale"}) ASSERT_EQ(o[key].size(), 3u) << key;
            ASSERT_TRUE(o.contains("rotation") ? o["rotation"].size() == 3u
                                               : o["quat"].size() == 4u);
            for (const auto& c : o["components"]) {
                ASSERT_TRUE(c["type"].is_string());
                ASSERT_TRUE(ids.insert(c["id"].get<int>()).second) << "component id used twice";
                ASSERT_TRUE(c["enabled"].is_boolean());
                ASSERT_TRUE(c["fields"].is_object());
            }
        }
    }
}
