// The default clients without a server address: the analytics.jsonl log.
#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "engine/base/Log.h"
#include "engine/services/analytics/DefaultGameAnalytics.h"
#include "engine/services/analytics/DefaultProductAnalytics.h"
#include "engine/testing/GameAnalyticsRecorder.h"
#include "engine/testing/ProductAnalyticsRecorder.h"

namespace knead {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::ReadText;
using test::TempDir;

constexpr const char* kKey = "local-KEY-55aa";

class JsonLinesClients : public ::testing::Test {
  protected:
    void SetUp() override { tuning.dataDir = dir.Path(); }
    TempDir dir;
    AnalyticsTuning tuning;
};

TEST_F(JsonLinesClients, BothClientsWriteOneObjectPerLineInCallOrder) {
    LogCapture log;
    {
        DefaultProductAnalytics product(tuning);
        DefaultGameAnalytics game(tuning);
        game.Configure("", "");
        product.SetServerUrl("");
        product.SetLogging(true);
        product.TrackSessions(true);
        product.Initialize(kKey);
        game.Initialize();
        EXPECT_FALSE(product.SendsOverNetwork());
        EXPECT_FALSE(game.SendsOverNetwork());

        product.LogEvent("session_first");
        product.LogEvent("session_start_custom", {{"session_count", 0}, {"custom_id", "3f0c-id"}});
        game.AddProgressionEvent(ProgressionStatus::Start, "MAIN");
        product.LogEvent("level_completed", {{"level_id", 4}});
        game.AddProgressionEvent(ProgressionStatus::Complete, "4");
        game.AddProgressionEvent(ProgressionStatus::Start, "");
        product.LogEvent("placement", {{"placement", "quote \" and \\ back"}});
        EXPECT_TRUE(product.Shutdown(Clock::now() + 2s));
        EXPECT_TRUE(game.Shutdown(Clock::now() + 2s));
    }
    EXPECT_EQ(
        ReadText(dir.File("analytics.jsonl")),
        "{\"client\":\"product\",\"event\":\"session_first\"}\n"
        "{\"client\":\"product\",\"event\":\"session_start_custom\",\"properties\":"
        "{\"custom_id\":\"3f0c-id\",\"session_count\":0}}\n"
        "{\"client\":\"game\",\"event\":\"progression\",\"status\":\"start\",\"progression\":"
        "\"MAIN\"}\n"
        "{\"client\":\"product\",\"event\":\"level_completed\",\"properties\":{\"level_id\":4}}\n"
        "{\"client\":\"game\",\"event\":\"progression\",\"status\":\"complete\",\"progression\":"
        "\"4\"}\n"
        "{\"client\":\"game\",\"event\":\"progression\",\"status\":\"start\",\"progression\":\"\"}"
        "\n"
        "{\"client\":\"product\",\"event\":\"placement\",\"properties\":"
        "{\"placement\":\"quote \\\" and \\\\ back\"}}\n");
    // Console logging echoes the events, never the key.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "session_start_custom"));
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find(kKey), std::string::npos) << line.text;
}

TEST_F(JsonLinesClients, AppendsAcrossRunsAndDropsEventsBeforeInitialize) {
    for (int run = 0; run < 2; ++run) {
        DefaultProductAnalytics product(tuning);
        product.LogEvent("too_early");
        product.Initialize("");
        product.LogEvent("run", {{"n", run}});
        product.Shutdown(Clock::now() + 2s);
    }
    EXPECT_EQ(ReadText(dir.File("analytics.jsonl")),
              "{\"client\":\"product\",\"event\":\"run\",\"properties\":{\"n\":0}}\n"
              "{\"client\":\"product\",\"event\":\"run\",\"properties\":{\"n\":1}}\n");
}

TEST_F(JsonLinesClients, TextThatIsNotUtf8IsStoredReplacedNotLost) {
    {
        DefaultProductAnalytics product(tuning);
        product.Initialize("");
        product.LogEvent("odd", {{"placement", std::string("a\xff"
                                                           "b")}});
        product.LogEvent("after");
        product.Shutdown(Clock::now() + 2s);
    }
    std::string text = ReadText(dir.File("analytics.jsonl"));
    EXPECT_NE(text.find("\"event\":\"odd\""), std::string::npos);
    EXPECT_NE(text.find("\"event\":\"after\""), std::string::npos);
    EXPECT_NE(text.find("a\xEF\xBF\xBD"
                        "b"),
              std::string::npos);  // U+FFFD
}

TEST(AnalyticsInstances, SharedClientsCanBeReplacedByRecorders) {
    auto recorder = std::make_shared<ProductAnalyticsRecorder>();
    auto previous = ProductAnalyticsClient::SetInstance(recorder);
    EXPECT_EQ(ProductAnalyticsClient::Instance(), recorder);
    ProductAnalyticsClient::Instance()->LogEvent("x", {{"n", 1}});
    ProductAnalyticsClient::SetInstance(previous);
    ASSERT_EQ(recorder->Events().size(), 1u);
    EXPECT_EQ(std::get<std::int32_t>(recorder->Events()[0].properties.at("n")), 1);

    auto gameRecorder = std::make_shared<GameAnalyticsRecorder>();
    auto previousGame = GameAnalyticsClient::SetInstance(gameRecorder);
    GameAnalyticsClient::Instance()->AddProgressionEvent(ProgressionStatus::Complete, "3");
    GameAnalyticsClient::SetInstance(previousGame);
    EXPECT_EQ(gameRecorder->Calls(), std::vector<std::string>{"complete 3"});
}

}  // namespace
}  // namespace knead
