// Damaged scene files: one error naming the file, the object and the field; never an abort.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TempDir.h"
#include "TestComponents.h"
#include "engine/assets/Asset.h"
#include "engine/base/Log.h"

using namespace knead;
using knead::test::Recorder;

namespace {
const char* kGoodScene = R"({"objects":[{"id":1,"name":"Kept","components":[{"type":"TestRecorder"}]}]})";
}  // namespace

// Each document has one entry of the wrong JSON type; the load refuses it as a whole, with one
// error that names the object and the field, and the scene already loaded stays.
TEST(SceneFile, WrongTypesAreOneErrorNamingObjectAndField) {
    struct Case {
        const char* doc;
        const char* mentions;  // besides the field name
        const char* field;
    };
    const Case cases[] = {
        {R"({"objects":[{"name":[]}]})", "entry 0", "\"name\""},
        {R"({"objects":[{"name":"Bowl","id":true}]})", "\"Bowl\"", "\"id\""},
        {R"({"objects":[{"name":"Bowl","components":[5]}]})", "\"Bowl\"", "component 0"},
        {R"({"objects":[{"name":"Bowl","components":{"type":"TestRecorder"}}]})", "\"Bowl\"", "\"components\""},
        {R"({"objects":[{"name":"Bowl","layer":1e30}]})", "\"Bowl\"", "\"layer\""},
        {R"({"objects":[{"name":"Bowl","layer":32}]})", "\"Bowl\"", "\"layer\""},
        {R"({"objects":[{"name":"Bowl","layer":-1}]})", "\"Bowl\"", "\"layer\""},
        {R"({"objects":[{"name":"Bowl","parent":"A"}]})", "\"Bowl\"", "\"parent\""},
        {R"({"objects":[{"name":"Bowl","position":[0,1e300,0]}]})", "\"Bowl\"", "\"position\""},
        {R"({"objects":[{"name":"Bowl","active":1}]})", "\"Bowl\"", "\"active\""},
        {R"({"objects":[{"name":"Bowl","components":[{"type":7}]}]})", "\"Bowl\"", "\"type\""},
        {R"({"objects":[{"name":"Bowl","components":[{"type":"TestRecorder","fields":[1]}]}]})", "TestRecorder",
         "\"fields\""},
        {R"({"objects":[{"name":"Bowl","components":[{"type":"TestRecorder","id":18446744073709551615}]}]})",
         "TestRecorder", "\"id\""},
        {R"({"objects":[{"name":"Bowl"}, 3]})", "entry 1", "objects"},
    };
    for (const Case& c : cases) {
        World world;
        ASSERT_TRUE(world.LoadSceneFromJson(Json::parse(kGoodScene), "Good"));
        LogCapture log;
        EXPECT_FALSE(world.LoadSceneFromJson(Json::parse(c.doc), "Broken")) << c.doc;
        ASSERT_EQ(log.Count(LogLevel::Error), 1) << c.doc;
        std::string line = log.Texts(LogLevel::Error)[0];
        EXPECT_NE(line.find("scene Broken"), std::string::npos) << line;
        EXPECT_NE(line.find(c.mentions), std::string::npos) << line;
        EXPECT_NE(line.find(c.field), std::string::npos) << line;
        EXPECT_NE(world.Find("Kept"), nullptr) << c.doc;
        EXPECT_EQ(world.ActiveSceneName(), "Good");
    }
}

TEST(SceneFile, ErrorNamesTheFileItCameFrom) {
    knead::test::TempDir content;
    std::filesystem::create_directories(std::filesystem::path(content.Path()) / "scenes");
    std::ofstream(std::filesystem::path(content.Path()) / "scenes" / "Bad.scene.json") << R"({"objects":[{"name":"Tray","id":true}]})";
    std::string oldRoot = AssetStore::ContentRoot();
    AssetStore::SetContentRoot(content.Path());
    World world;
    LogCapture log;
    EXPECT_FALSE(world.LoadSceneNow("Bad"));
    AssetStore::SetContentRoot(oldRoot);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "scenes/Bad.scene.json: object \"Tray\" (entry 0): field \"id\""));
}

// The next level loads the same scene file again and takes its parsed document from the last
// read; a file that changed since (a new build of the content) is read again, and a file that
// turned bad is refused whole, leaving the loaded scene as it is.
TEST(SceneFile, LoadingTheSameSceneAgainReadsTheFileAgainOnlyWhenItChanged) {
    knead::test::TempDir content;
    const std::filesystem::path file = std::filesystem::path(content.Path()) / "scenes" / "Level.scene.json";
    std::filesystem::create_directories(file.parent_path());
    auto write = [&](const char* text) { std::ofstream(file, std::ios::trunc) << text; };
    std::string oldRoot = AssetStore::ContentRoot();
    AssetStore::SetContentRoot(content.Path());
    World world;
    write(R"({"objects":[{"name":"Bowl"}]})");
    ASSERT_TRUE(world.LoadSceneNow("Level"));
    ASSERT_TRUE(world.LoadSceneNow("Level"));
    EXPECT_NE(world.Find("Bowl"), nullptr);
    EXPECT_EQ(world.Objects().size(), 1u);  // the first load's objects went with the second load

    write(R"({"objects":[{"name":"Bigger bowl"}]})");
    ASSERT_TRUE(world.LoadSceneNow("Level"));
    EXPECT_NE(world.Find("Bigger bowl"), nullptr);
    EXPECT_EQ(world.Find("Bowl"), nullptr);

    write(R"({"objects":[{"name":"Broken bowl","id":true}]})");
    {
        LogCapture log;
        EXPECT_FALSE(world.LoadSceneNow("Level"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Level.scene.json"));
    }
    EXPECT_NE(world.Find("Bigger bowl"), nullptr);
    std::filesystem::remove(file);
    {
        LogCapture log;
        EXPECT_FALSE(world.LoadSceneNow("Level"));  // gone: not loaded from what was kept
    }
    EXPECT_NE(world.Find("Bigger bowl"), nullptr);
    AssetStore::SetContentRoot(oldRoot);
}

// A reference read from a file must be an id or a whole {"ext","gen"} pair: anything else is an
// error for that field, which keeps its value, and the rest of the object still loads.
TEST(SceneFile, MalformedReferencesAreFieldErrors) {
    const char* refs[] = {R"({"ext":1})", R"({"ext":1,"gen":"x"})", R"({"ext":-1,"gen":0})", R"({"local":"a"})",
                          R"("B")", R"(18446744073709551615)"};
    for (const char* ref : refs) {
        World world;
        LogCapture log;
        std::string text = std::string(R"({"objects":[{"id":1,"name":"A","components":[{"type":"TestRecorder",)") +
                           R"("fields":{"count":3,"peer":)" + ref + "}}]}]}";
        ASSERT_TRUE(world.LoadSceneFromJson(Json::parse(text), "Refs")) << ref;
        Recorder* r = world.Find("A")->GetComponent<Recorder>();
        EXPECT_EQ(r->count, 3) << ref;
        EXPECT_FALSE(r->peer) << ref;
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << ref;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "TestRecorder on \"A\": field \"peer\"")) << ref;
    }
}

TEST(SceneFile, TemplateWithWrongTypesDoesNotLoad) {
    knead::test::TempDir content;
    std::ofstream(std::filesystem::path(content.Path()) / "bad.template.json") << R"({"objects":[{"name":"Loaf","components":[5]}]})";
    LogCapture log;
    EXPECT_EQ(AssetStore::Load<Template>((std::filesystem::path(content.Path()) / "bad.template.json").string()), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "object \"Loaf\" (entry 0), component 0 is not a JSON object"));
}
