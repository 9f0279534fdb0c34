// AmplitudeHelper: client start-up, the session events over runs, the named events, and what
// happens before the first frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "support/TempDir.h"
#include "engine/base/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/io/PrefStore.h"
#include "engine/app/AppInfo.h"
#include "engine/app/Settings.h"
#include "engine/services/analytics/DefaultProductAnalytics.h"
#include "engine/testing/GameAnalyticsRecorder.h"
#include "engine/testing/ProductAnalyticsRecorder.h"
#include "game/services/AmplitudeHelper.h"

namespace knead {
namespace {

using test::ReadText;
using test::TempDir;
using Event = ProductAnalyticsRecorder::Event;

// Drives the analytics component against recording clients and checks which calls and events come
// out. SetUp() points the settings and the preference store at a temporary folder and swaps the
// global clients, keeping the old ones for TearDown(). Run() stands for one launch of the app: the
// world and the recorder are new, but the store stays open, so the session count carries over from
// one Run() to the next. Tests that call the component themselves first run a frame, because the
// client is started there and events sent earlier are dropped.
class AmplitudeHelperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::unsetenv("KNEAD_ANALYTICS_SERVER");
        ::unsetenv("KNEAD_ANALYTICS_KEY");
        SetDataDir(dir.Path());
        // Reloaded after the folder has changed, so settings read from an earlier folder do not
        // stay in use.
        ReloadSettings();
        ASSERT_TRUE(Prefs::Open(dir.File("prefs.json")));
        // SetInstance() returns the client it replaces, which is kept for TearDown(). The slot
        // stays null until a test plugs in its own client.
        previousProduct = ProductAnalyticsClient::SetInstance(nullptr);
        // A recorder stands in for the game client too, so no test reaches whichever client was
        // installed before.
        previousGame = GameAnalyticsClient::SetInstance(std::make_shared<GameAnalyticsRecorder>());
    }
    void TearDown() override {
        // The global clients outlive the fixture, so they are put back for tests elsewhere in the
        // same program.
        ProductAnalyticsClient::SetInstance(previousProduct);
        GameAnalyticsClient::SetInstance(previousGame);
        // The store closes before the temporary folder goes, since dir is destroyed only with the
        // fixture.
        Prefs::Close();
        SetDataDir("");
        ReloadSettings();
        ::unsetenv("KNEAD_ANALYTICS_SERVER");
        ::unsetenv("KNEAD_ANALYTICS_KEY");
    }

    // Installs a new recorder and also returns it. The caller shares ownership, so its records
    // stay readable after another client has taken the slot.
    std::shared_ptr<ProductAnalyticsRecorder> PlugRecorder() {
        auto r = std::make_shared<ProductAnalyticsRecorder>();
        ProductAnalyticsClient::SetInstance(r);
        return r;
    }

    // One run of the app as far as analytics goes: the component's creation and first frame.
    std::shared_ptr<ProductAnalyticsRecorder> Run(const std::string& apiKey = "") {
        // The recorder has to be in place before the frame below, because that is where the
        // component starts the client.
        auto recorder = PlugRecorder();
        World world;
        AmplitudeHelper* amp = world.CreateObject("Analytics")->AddComponent<AmplitudeHelper>();
        // Set after the component exists but before its first frame, which is when the key is
        // read.
        amp->apiKey = apiKey;
        world.RunFrame(1.0f / 60);
        world.Quit();
        return recorder;
    }

    TempDir dir;
    std::shared_ptr<ProductAnalyticsClient> previousProduct;
    std::shared_ptr<GameAnalyticsClient> previousGame;
};

TEST_F(AmplitudeHelperTest, FirstRunSendsSessionFirstThenSessionStartWithZero) {
    auto recorder = Run();
    // The whole call list is compared: server, logging and session tracking are set before
    // Initialize, and events follow it. An extra call or a changed order fails.
    EXPECT_EQ(recorder->Calls(), (std::vector<std::string>{
                                     "SetServerUrl", "SetLogging", "TrackSessions", "Initialize",
                                     "LogEvent session_first", "LogEvent session_start_custom"}));
    auto events = recorder->Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[0].hasProperties);
    // The count sent is the number of sessions before this one, so the first run sends 0 and then
    // stores 1.
    EXPECT_EQ(events[1].properties,
              (AnalyticsProperties{{"session_count", 0}, {"custom_id", DeviceUniqueIdentifier()}}));
    EXPECT_TRUE(recorder->Logging());
    EXPECT_TRUE(recorder->SessionTracking());

    // The count is in the stored file, not only in memory.
    PrefStore stored;
    // A second store opens the same file while the first is still open, so the count must have
    // been written during the run and not on closing.
    ASSERT_TRUE(stored.Open(dir.File("prefs.json")));
    // The default of -1 tells a missing key from a stored number.
    EXPECT_EQ(stored.GetInt("session_count", -1), 1);
}

TEST_F(AmplitudeHelperTest, LaterRunsSendOnlySessionStartWithTheCountBefore) {
    // This run sends 0 and leaves 1 in the store, so the three runs in the loop send 1, 2 and 3.
    Run();
    for (int expected = 1; expected <= 3; ++expected) {
        SCOPED_TRACE(expected);
        auto events = Run()->Events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].name, "session_start_custom");
        // Asking for int32 also checks the type: a count sent as text would throw and fail the
        // test.
        EXPECT_EQ(std::get<std::int32_t>(events[0].properties.at("session_count")), expected);
    }
}

TEST_F(AmplitudeHelperTest, WipedStoreMakesTheNextRunAFirstSessionAgain) {
    Run();
    Run();
    // Removes the stored count, so the two runs above are forgotten and session_first is sent once
    // more.
    Prefs::DeleteAll();
    auto names = Run()->EventNames();
    EXPECT_EQ(names, (std::vector<std::string>{"session_first", "session_start_custom"}));
}

TEST_F(AmplitudeHelperTest, KeyAndServerComeFromTheFieldOrTheSettings) {
    ::setenv("KNEAD_ANALYTICS_KEY", "key-from-build", 1);
    ::setenv("KNEAD_ANALYTICS_SERVER", "https://events.example.com/batch", 1);
    // The variables take effect without a ReloadSettings() call, so they are looked up when the
    // component starts.
    auto fromSettings = Run();
    EXPECT_EQ(fromSettings->ApiKey(), "key-from-build");
    EXPECT_EQ(fromSettings->ServerUrl(), "https://events.example.com/batch");
    // The environment key is still set here, so this also shows that the component's own field
    // wins over it.
    EXPECT_EQ(Run("key-from-scene")->ApiKey(), "key-from-scene");
}

TEST_F(AmplitudeHelperTest, EveryOperationSendsItsNameAndProperties) {
    // One call with the event it should send. hasProperties is separate because an event sent
    // without properties and one sent with an empty set would both compare equal to {}.
    struct Case {
        std::function<void(AmplitudeHelper&)> call;
        std::string name;
        AnalyticsProperties properties;
        bool hasProperties;
    };
    // Where a method takes a level and a part, the two numbers differ, so mixing them up would
    // show: LevelPartNStarted(7, 2) puts 2 in the name and in "number", and 7 in "level_id".
    const std::vector<Case> cases = {
        {[](AmplitudeHelper& a) { a.SendEvent("custom"); }, "custom", {}, false},
        {[](AmplitudeHelper& a) {
             a.SendEvent("custom_props", {{"k", "v"}, {"n", -2}});
         },
         "custom_props",
         {{"k", "v"}, {"n", -2}},
         true},
        {[](AmplitudeHelper& a) { a.TutorialStarted(); }, "tutorial_started", {}, false},
        {[](AmplitudeHelper& a) { a.TutorialNStarted(3); },
         "tutorial_3_started",
         {{"number", 3}},
         true},
        {[](AmplitudeHelper& a) { a.TutorialNCompleted(12); },
         "tutorial_12_completed",
         {{"number", 12}},
         true},
        {[](AmplitudeHelper& a) { a.TutorialCompleted(); }, "tutorial_completed", {}, false},
        {[](AmplitudeHelper& a) { a.LevelStarted(5); }, "level_started", {{"level_id", 5}}, true},
        {[](AmplitudeHelper& a) { a.LevelCompleted(4); },
         "level_completed",
         {{"level_id", 4}},
         true},
        {[](AmplitudeHelper& a) { a.LevelFailed(2); }, "level_failed", {{"level_id", 2}}, true},
        {[](AmplitudeHelper& a) { a.LevelRestart(2); }, "level_restart", {{"level_id", 2}}, true},
        {[](AmplitudeHelper& a) { a.LevelPartNStarted(7, 2); },
         "level_part_2_started",
         {{"level_id", 7}, {"number", 2}},
         true},
        {[](AmplitudeHelper& a) { a.LevelPartNFinished(7, 10); },
         "level_part_10_finished",
         {{"level_id", 7}, {"number", 10}},
         true},
        {[](AmplitudeHelper& a) { a.UsedBooster(9); }, "used_booster", {{"level_id", 9}}, true},
        {[](AmplitudeHelper& a) { a.InterstitialStarted("menu"); },
         "interstitial_started",
         {{"placement", "menu"}},
         true},
        {[](AmplitudeHelper& a) { a.InterstitialComplete("menu"); },
         "interstitial_complete",
         {{"placement", "menu"}},
         true},
        {[](AmplitudeHelper& a) { a.RewardedStarted("x5"); },
         "rewarded_started",
         {{"placement", "x5"}},
         true},
        {[](AmplitudeHelper& a) { a.RewardedComplete("x5"); },
         "rewarded_complete",
         {{"placement", "x5"}},
         true},
        {[](AmplitudeHelper& a) { a.BannerStarted(); }, "banner_started", {}, false},
        {[](AmplitudeHelper& a) { a.BannerCompleted(); }, "banner_completed", {}, false},
        {[](AmplitudeHelper& a) { a.PurchaseSuccess(); }, "purchase_success", {}, false},
        {[](AmplitudeHelper& a) { a.PurchaseInappSuccess(); }, "purchase_inapp_success", {}, false},
        {[](AmplitudeHelper& a) { a.PurchaseSubscriptionSuccess(); },
         "purchase_subscription_success",
         {},
         false},
        {[](AmplitudeHelper& a) { a.SubscriptionShow(); }, "subscription_show", {}, false},
    };
    auto recorder = PlugRecorder();
    World world;
    AmplitudeHelper* amp = world.CreateObject("Analytics")->AddComponent<AmplitudeHelper>();
    // Starts the client. Without this frame the calls in the loop would be dropped and each case
    // would see no event.
    world.RunFrame(1.0f / 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the session events of the first frame, and later the previous case's event, so
        // exactly one is expected below.
        recorder->Clear();
        c.call(*amp);
        auto events = recorder->Events();
        // ASSERT leaves the test at once on a wrong count, as the next lines read events[0].
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].name, c.name);
        EXPECT_EQ(events[0].hasProperties, c.hasProperties);
        EXPECT_EQ(events[0].properties, c.properties);
    }
}

TEST_F(AmplitudeHelperTest, EventsBeforeTheFirstFrameAreDroppedSilently) {
    auto recorder = PlugRecorder();
    LogCapture log;
    World world;
    AmplitudeHelper* amp = world.CreateObject("Analytics")->AddComponent<AmplitudeHelper>();
    amp->LevelStarted(1);
    amp->TutorialNStarted(3);
    amp->SendEvent("early");
    EXPECT_TRUE(recorder->Events().empty());
    // Goes further than the event check: not even Initialize has been called, so creating the
    // component does not touch the client.
    EXPECT_TRUE(recorder->Calls().empty());
    // Dropping early events is normal behaviour and must not fill the log with warnings or errors.
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
    world.RunFrame(1.0f / 60);
    // Only the session events arrive, which shows that the early ones were discarded and not
    // queued for the first frame.
    EXPECT_EQ(recorder->EventNames(),
              (std::vector<std::string>{"session_first", "session_start_custom"}));
}

TEST_F(AmplitudeHelperTest, FirstComponentIsInctanceAndBothSurviveSceneLoads) {
    auto recorder = PlugRecorder();
    World world;
    SceneObject* first = world.CreateObject("First");
    AmplitudeHelper* a = first->AddComponent<AmplitudeHelper>();
    SceneObject* second = world.CreateObject("Second");
    AmplitudeHelper* b = second->AddComponent<AmplitudeHelper>();
    // Already set before any frame, so it happens when the component is added. The second
    // component does not replace the first.
    EXPECT_EQ(AmplitudeHelper::Inctance(), a);
    EXPECT_NE(AmplitudeHelper::Inctance(), b);
    EXPECT_TRUE(first->SurvivesSceneLoad());
    EXPECT_TRUE(second->SurvivesSceneLoad());
    // The first component sends session_first and a count of 0 and stores 1. The second finds that
    // 1, so it sends only session_start_custom.
    world.RunFrame(1.0f / 60);
    // The second one also starts the client and runs the session events again.
    EXPECT_EQ(recorder->EventNames(),
              (std::vector<std::string>{"session_first", "session_start_custom",
                                        "session_start_custom"}));
}

TEST_F(AmplitudeHelperTest, PauseFlushesBothClients) {
    auto recorder = PlugRecorder();
    // Replaces the recorder from SetUp() with one the test holds itself, so its flushes can be
    // counted.
    auto game = std::make_shared<GameAnalyticsRecorder>();
    GameAnalyticsClient::SetInstance(game);
    World world;
    world.CreateObject("Analytics")->AddComponent<AmplitudeHelper>();
    world.RunFrame(1.0f / 60);
    world.SetAppPaused(true);
    EXPECT_EQ(recorder->Flushes(), 1);
    EXPECT_EQ(game->Flushes(), 1);
    world.SetAppPaused(false);
    // Still 1 after resuming: only going into pause flushes, not coming back.
    EXPECT_EQ(recorder->Flushes(), 1);
}

TEST_F(AmplitudeHelperTest, WithTheDefaultClientTheSessionsLandInTheLocalLog) {
    for (int run = 0; run < 2; ++run) {
        // A new client for each run, as after a restart of the app; the stored session count is
        // what links the two runs.
        ProductAnalyticsClient::SetInstance(std::make_shared<DefaultProductAnalytics>());
        World world;
        world.CreateObject("Analytics")->AddComponent<AmplitudeHelper>();
        world.RunFrame(1.0f / 60);
        world.Quit();
        // Lets go of this run's client. The next one has to append to the same log, or the lines
        // of the first run would be missing below.
        ProductAnalyticsClient::SetInstance(nullptr);
    }
    const std::string id = DeviceUniqueIdentifier();
    // The first run writes two lines and the second one, with counts 0 and 1. The text is compared
    // exactly, so the key order matters too: custom_id comes before session_count.
    EXPECT_EQ(ReadText(dir.File("analytics.jsonl")),
              "{\"client\":\"product\",\"event\":\"session_first\"}\n"
              "{\"client\":\"product\",\"event\":\"session_start_custom\",\"properties\":"
              "{\"custom_id\":\"" +
                  id +
                  "\",\"session_count\":0}}\n"
                  "{\"client\":\"product\",\"event\":\"session_start_custom\",\"properties\":"
                  "{\"custom_id\":\"" +
                  id + "\",\"session_count\":1}}\n");
}

}  // namespace
}  // namespace knead
