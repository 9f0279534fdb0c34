// The launch, the run counter, the version wipe and booking completed levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/base/Log.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/io/PrefStore.h"
#include "engine/app/AppInfo.h"
#include "engine/scene/JsonRecord.h"
#include "engine/testing/GameAnalyticsRecorder.h"
#include "engine/testing/ProductAnalyticsRecorder.h"
#include "game/core/GameManager.h"
#include "game/core/ScenesLoader.h"
#include "game/services/AmplitudeHelper.h"

using namespace knead;

namespace {
// Plays the launch of the app in a small world and checks what it leaves in the store, the
// analytics recorders and the singletons. This loader scene holds the two managers; after a short
// wait the launch moves on to "MAIN", which the fixture writes to disk as a nearly empty scene.
// The content root, the data directory and Prefs must be set before a scene is loaded, as the
// launch works on them. Tests of several launches call Run, while the others step a world
// themselves to reach the managers while it is alive.
const Json kLoader = Json::parse(R"({"objects": [
  {"id": 1, "name": "GameManager", "components": [{"type": "GameManager"}]},
  {"id": 2, "name": "ScenesLoader", "components": [{"type": "ScenesLoader"}]}]})");

class ScenesLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              (std::string("knead-sl-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "content/scenes");
        std::ofstream(dir / "content/scenes/MAIN.scene.json") << R"({"objects": [{"id": 1, "name": "Level"}]})";
        AssetStore::SetContentRoot((dir / "content").string());
        SetDataDir((dir / "data").string());
        Prefs::Open((dir / "data/prefs.json").string());
        recorder = std::make_shared<GameAnalyticsRecorder>();
        GameAnalyticsClient::SetInstance(recorder);
    }
    void TearDown() override {
        GameAnalyticsClient::SetInstance(nullptr);
        Prefs::Close();
        std::filesystem::remove_all(dir);
    }
    // One run of the app: the loader scene, then frames until "MAIN" is up.
    void Run(int frames = 10) {
        Prefs::Open((dir / "data/prefs.json").string());
        World world;
        ASSERT_TRUE(world.LoadSceneFromJson(kLoader, "Loader"));
        for (int i = 0; i < frames; ++i) world.RunFrame(1.0f / 60);
        EXPECT_EQ(world.ActiveSceneName(), "MAIN");
        world.Quit();
    }
    // The loader scene up to "MAIN" in a world the test keeps; true when both singletons live.
    bool Launch(World& world) {
        if (!world.LoadSceneFromJson(kLoader, "Loader")) return false;
        for (int i = 0; i < 10; ++i) world.RunFrame(1.0f / 60);
        return GameManager::Instance() && ScenesLoader::Instance();
    }
    std::filesystem::path dir;
    std::shared_ptr<GameAnalyticsRecorder> recorder;
};
}  // namespace

TEST_F(ScenesLoaderTest, RunCounterOverThreeRuns) {
    Run();
    EXPECT_EQ(Prefs::GetString("app_version"), AppVersion());
    // The first run writes no counter at all; the key appears with the second run and starts at 2.
    EXPECT_FALSE(Prefs::HasKey("currentSession"));
    EXPECT_TRUE(Prefs::HasKey("PlayerData"));
    Run();
    EXPECT_EQ(Prefs::GetInt("currentSession"), 2);
    Run();
    EXPECT_EQ(Prefs::GetInt("currentSession"), 3);
    // Each run initialised the client and started "MAIN" once.
    int starts = 0;
    for (const auto& p : recorder->Progressions())
        if (p.status == ProgressionStatus::Start && p.progression == "MAIN") ++starts;
    EXPECT_EQ(starts, 3);
}

TEST_F(ScenesLoaderTest, VersionChangeWipesEverything) {
    Run();
    // The second run creates "currentSession", so its absence after the wipe proves something.
    Run();
    Prefs::SetString("app_version", "0.0.old");
    Prefs::SetString("PlayerData", R"({"key":"PlayerData","lastCompletedLevel":5,"money":300})");
    Prefs::SetInt("other", 1);
    // Run opens the file again, so these edits have to be on disk first.
    Prefs::Save();
    Run();
    EXPECT_FALSE(Prefs::HasKey("other"));
    // The run that wipes counts as a first run again, hence no counter.
    EXPECT_FALSE(Prefs::HasKey("currentSession"));
    EXPECT_EQ(Prefs::GetString("app_version"), AppVersion());
    // Looks for two neighbouring fields as one piece of text, so it also relies on their order in
    // the record.
    EXPECT_NE(Prefs::GetString("PlayerData").find(R"("lastCompletedLevel":0,"money":0)"), std::string::npos);
}

// Before the wipe the old store is kept, named after the old version, with one log line; the
// copy reads back as a store holding the old progress.
TEST_F(ScenesLoaderTest, VersionChangeKeepsACopyOfTheOldStore) {
    Run();
    // Searching backwards from position 0 can match only at the very start of the name, so
    // "prefs.json" passes and a name beginning with "prefs-" fails.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "data"))  // a first install keeps none
        EXPECT_EQ(entry.path().filename().string().rfind("prefs-", 0), std::string::npos) << entry.path();
    const std::string old = R"({"key":"PlayerData","lastCompletedLevel":5,"money":300})";
    // The slash is deliberate: it must become an underscore, or the copy's name would point into a
    // subdirectory.
    Prefs::SetString("app_version", "0.0/old");
    Prefs::SetString("PlayerData", old);
    Prefs::Save();
    LogCapture log;
    Run();
    EXPECT_EQ(ScenesLoader::StoreCopyName("0.0/old"), "prefs-0.0_old.json");
    std::filesystem::path copy = dir / "data" / "prefs-0.0_old.json";
    ASSERT_TRUE(std::filesystem::exists(copy));
    // A store of its own reads the copy, which leaves the global Prefs on the live file.
    PrefStore kept;
    ASSERT_TRUE(kept.Open(copy.string()));
    EXPECT_EQ(kept.GetString("PlayerData"), old);
    EXPECT_EQ(kept.GetString("app_version"), "0.0/old");
    int lines = 0;
    for (const std::string& t : log.Texts(LogLevel::Info))
        if (t.find("prefs-0.0_old.json") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    // The store itself was still wiped, and a later run at the same version keeps no copy.
    EXPECT_EQ(Prefs::GetString("PlayerData").find(R"("money":300)"), std::string::npos);
    // Removed so that a copy made by the next run would be noticed; by now the stored version
    // equals the current one.
    std::filesystem::remove(copy);
    Run();
    EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(ScenesLoaderTest, FirstSceneLoadWaitsAtLeastATenthOfASecond) {
    World world;
    ASSERT_TRUE(world.LoadSceneFromJson(kLoader, "Loader"));
    // Stays negative if "MAIN" never comes up within 20 frames, and the lower bound below then
    // fails.
    double loadedAt = -1;
    for (int i = 0; i < 20 && loadedAt < 0; ++i) {
        world.RunFrame(1.0f / 60);
        if (world.ActiveSceneName() == "MAIN") loadedAt = Time::TimeSinceStart();
    }
    // The launch ran in frame 1 (t = 1/60); the load follows no sooner than 0.1 s later.
    EXPECT_GE(loadedAt + 1e-6, 1.0 / 60 + 0.1);
    // The load may come at most a frame or so late: the bound is 9/60 s, which leaves frames 7 and
    // 8.
    EXPECT_LT(loadedAt, 1.0 / 60 + 0.1 + 2.0 / 60);
}

TEST_F(ScenesLoaderTest, RegisterLevelCompleteBooksTheLevel) {
    World world;
    ASSERT_TRUE(Launch(world));
    GameManager* gm = GameManager::Instance();
    ScenesLoader* sl = ScenesLoader::Instance();
    EXPECT_EQ(sl->GetCurrentLevel(), 1);
    EXPECT_TRUE(sl->IsFirstLevel());
    gm->playerData.lastCompletedLevel = 2;
    gm->playerData.money = 40;
    recorder->Clear();
    sl->RegisterLevelComplete(150);
    ASSERT_EQ(recorder->Progressions().size(), 1u);
    EXPECT_EQ(recorder->Progressions()[0].status, ProgressionStatus::Complete);
    EXPECT_EQ(recorder->Progressions()[0].progression, "3");
    EXPECT_EQ(gm->playerData.money, 190);
    EXPECT_EQ(gm->playerData.lastCompletedLevel, 3);
    EXPECT_NE(Prefs::GetString("PlayerData").find(R"("lastCompletedLevel":3,"money":190)"), std::string::npos);
    EXPECT_FALSE(sl->IsFirstLevel());

    // Next reloads "MAIN"; the booked coins live on in the survivor.
    sl->Next();
    world.RunFrame(1.0f / 60);
    EXPECT_EQ(world.ActiveSceneName(), "MAIN");
    EXPECT_EQ(GameManager::Instance(), gm);
    EXPECT_EQ(gm->playerData.money, 190);
    ASSERT_GE(recorder->Progressions().size(), 2u);
    EXPECT_EQ(recorder->Progressions().back().progression, "MAIN");
}

// At the counters' limit a completed level keeps the coins and the level count where they are
// instead of wrapping round to negative numbers (all coins lost, level -2147483647).
TEST_F(ScenesLoaderTest, RegisterLevelCompleteStopsAtTheCountersLimit) {
    World world;
    ASSERT_TRUE(Launch(world));
    GameManager* gm = GameManager::Instance();
    ScenesLoader* sl = ScenesLoader::Instance();
    gm->playerData.money = 2147483647 - 100;
    gm->playerData.lastCompletedLevel = 2147483647 - 1;
    sl->RegisterLevelComplete(500);
    EXPECT_EQ(gm->playerData.money, 2147483647);
    EXPECT_EQ(gm->playerData.lastCompletedLevel, 2147483647);
    EXPECT_EQ(sl->GetCurrentLevel(), 2147483647);
    recorder->Clear();
    sl->RegisterLevelComplete(500);
    EXPECT_EQ(gm->playerData.money, 2147483647);
    EXPECT_EQ(gm->playerData.lastCompletedLevel, 2147483647);
    ASSERT_EQ(recorder->Progressions().size(), 1u);
    EXPECT_EQ(recorder->Progressions()[0].progression, "2147483647");
    EXPECT_FALSE(sl->IsFirstLevel());
    EXPECT_NE(Prefs::GetString("PlayerData").find(R"("lastCompletedLevel":2147483647,"money":2147483647)"),
              std::string::npos);
}

TEST_F(ScenesLoaderTest, SecondSingletonLogsAndStepsAside) {
    World world;
    ASSERT_TRUE(world.LoadSceneFromJson(kLoader, "Loader"));
    GameManager* first = GameManager::Instance();
    // The capture has to exist before the component is added, because the duplicate is detected
    // during AddComponent and no frame is run.
    LogCapture log;
    SceneObject* extra = world.CreateObject("extra");
    extra->AddComponent<GameManager>();
    EXPECT_EQ(GameManager::Instance(), first);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Попытка повторного создания синглтона - GameManager"));
}

// A second loader made later (a loader scene opened again by mistake) logs the duplicate and
// does nothing else: no second launch, run count or scene load.
TEST_F(ScenesLoaderTest, SecondLoaderRunsNoSecondLaunch) {
    World world;
    ASSERT_TRUE(Launch(world));
    const int session = Prefs::GetInt("currentSession", 0);
    const auto loads = world.SceneLoads();
    recorder->Clear();
    LogCapture log;
    world.CreateObject("another loader")->AddComponent<ScenesLoader>();
    for (int i = 0; i < 30; ++i) world.RunFrame(1.0f / 60);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Попытка повторного создания синглтона - ScenesLoader"));
    EXPECT_EQ(world.SceneLoads(), loads);
    EXPECT_EQ(Prefs::GetInt("currentSession", 0), session);
    EXPECT_TRUE(recorder->Progressions().empty());
}

// With the product-analytics component in the loader scene, a completed level is reported to it
// as "level_completed" with the number of the level just completed.
TEST_F(ScenesLoaderTest, RegisterLevelCompleteReportsTheLevelToProductAnalytics) {
    auto product = std::make_shared<ProductAnalyticsRecorder>();
    // SetInstance returns the client it replaces, which is put back at the end of the test.
    auto previous = ProductAnalyticsClient::SetInstance(product);
    {
        World world;
        // Works on a copy, since the other tests share the loader scene.
        Json withAnalytics = kLoader;
        withAnalytics["objects"].push_back(
            Json::parse(R"({"id": 3, "name": "Analytics", "components": [{"type": "AmplitudeHelper"}]})"));
        ASSERT_TRUE(world.LoadSceneFromJson(withAnalytics, "Loader"));
        for (int i = 0; i < 10; ++i) world.RunFrame(1.0f / 60);
        ASSERT_NE(AmplitudeHelper::Inctance(), nullptr);
        // Level 6 was the last one completed, so the report must carry 7.
        GameManager::Instance()->playerData.lastCompletedLevel = 6;
        product->Clear();
        ScenesLoader::Instance()->RegisterLevelComplete(10);
        auto events = product->Events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].name, "level_completed");
        EXPECT_EQ(events[0].properties, (AnalyticsProperties{{"level_id", 7}}));
        // The world quits and is destroyed at the end of this block, while the recorder is still
        // the installed client.
        world.Quit();
    }
    ProductAnalyticsClient::SetInstance(previous);
}

// The save record reaches the file whenever the app is paused, resumed or quits after a change
// (a phone may kill a paused app without another word).
TEST_F(ScenesLoaderTest, RecordIsSavedOnPauseResumeAndQuit) {
    World world;
    ASSERT_TRUE(world.LoadSceneFromJson(kLoader, "Loader"));
    for (int i = 0; i < 10; ++i) world.RunFrame(1.0f / 60);
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    auto storedMoney = [this] {
        PrefStore disk;  // what the next launch would read
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(disk.Open((dir / "data/prefs.json").string()));
        PlayerData record;
        EXPECT_TRUE(FromJsonText(disk.GetString("PlayerData"), record));
        return record.money;
    };
    struct Step {
        const char* what;
        std::function<void()> run;
        int money;
    };
    // The order matters: resuming needs the pause before it, and quitting ends the world. Each
    // step has its own amount, so a value saved by an earlier step cannot pass for a new one.
    const Step steps[] = {
        {"pause", [&] { world.SetAppPaused(true); }, 11},
        {"resume", [&] { world.SetAppPaused(false); }, 22},
        {"quit", [&] { world.Quit(); }, 33},
    };
    for (const Step& s : steps) {
        gm->playerData.money = s.money;
        // Shows that changing the field alone does not reach the file, so the match after the
        // event is due to the event.
        EXPECT_NE(storedMoney(), s.money) << s.what << ": saved before the event";
        s.run();
        EXPECT_EQ(storedMoney(), s.money) << s.what;
    }
}
