// Network delivery of analytics events against a loopback server: order, restarts, failures,
// stalls, the queue bound, refused events, crashes, and the API key staying out of the log.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "support/TempDir.h"
#include "TestHttpServer.h"
#include "engine/base/Log.h"
#include "engine/services/analytics/EventQueue.h"
#include "engine/app/AppInfo.h"
#include "engine/services/analytics/DefaultGameAnalytics.h"
#include "engine/services/analytics/DefaultProductAnalytics.h"

namespace knead {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::ReadText;
using test::TempDir;
using test::TestHttpServer;

constexpr const char* kKey = "KEY-7d1f-never-in-logs";

class NetworkDelivery : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir.Path().empty());
        tuning.dataDir = dir.Path();
        tuning.batchDelay = 20ms;
        tuning.backoffBase = 20ms;
        tuning.backoffCap = 200ms;
        tuning.connectTimeout = 1000ms;
        tuning.requestTimeout = 5000ms;
        tuning.quitBudget = 500ms;
    }

    std::unique_ptr<DefaultProductAnalytics> Product(const std::string& url) {
        auto c = std::make_unique<DefaultProductAnalytics>(tuning);
        c->SetServerUrl(url);
        c->SetLogging(true);
        c->TrackSessions(true);
        c->Initialize(kKey);
        return c;
    }

    // A loopback port with nothing listening on it.
    int ClosedPort() {
        TestHttpServer probe;
        EXPECT_TRUE(probe.Start());
        int port = probe.Port();
        probe.Stop();
        return port;
    }
    static std::string UrlFor(int port) {
        return "http://127.0.0.1:" + std::to_string(port) + "/events";
    }

    std::string QueuePath() const { return dir.File("analytics-product.queue"); }
    std::size_t QueuedOnDisk() const {
        EventQueue q(QueuePath(), 1000000);
        q.Open();
        return q.Size();
    }

    static std::vector<std::string> Names(const std::vector<nlohmann::json>& events) {
        std::vector<std::string> out;
        for (const auto& e : events) out.push_back(e.value("event", ""));
        return out;
    }
    static std::vector<std::string> Sequence(const std::string& prefix, int from, int to) {
        std::vector<std::string> out;
        for (int i = from; i < to; ++i) out.push_back(prefix + std::to_string(i));
        return out;
    }
    static void ExpectUniqueIds(const std::vector<nlohmann::json>& events) {
        std::set<std::string> ids;
        for (const auto& e : events) {
            std::string id = e.value("id", "");
            EXPECT_TRUE(IsUuidV4(id)) << id;
            ids.insert(id);
        }
        EXPECT_EQ(ids.size(), events.size());
    }

    TempDir dir;
    AnalyticsTuning tuning;
};

TEST_F(NetworkDelivery, EventsOfARunArriveInOrderWithTheirProperties) {
    TestHttpServer server;
    ASSERT_TRUE(server.Start());
    auto client = Product(server.Url());
    ASSERT_TRUE(client->SendsOverNetwork());
    for (int i = 0; i < 30; ++i) {
        if (i % 3 == 0)
            client->LogEvent("e" + std::to_string(i));
        else
            client->LogEvent("e" + std::to_string(i), {{"i", i}, {"tag", "t" + std::to_string(i)}});
    }
    client->Flush();
    ASSERT_TRUE(server.WaitForAcceptedEvents(30, 5s));
    EXPECT_TRUE(client->Shutdown(Clock::now() + 2s));

    auto events = server.AcceptedEvents();
    ASSERT_EQ(Names(events), Sequence("e", 0, 30));
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        if (i % 3 == 0) {
            EXPECT_FALSE(events[i].contains("properties"));
        } else {
            EXPECT_EQ(events[i]["properties"],
                      (nlohmann::json{{"i", i}, {"tag", "t" + std::to_string(i)}}));
        }
        EXPECT_EQ(events[i]["session_id"], events[0]["session_id"]);
        EXPECT_TRUE(events[i]["time"].is_number_integer());
    }
    ExpectUniqueIds(events);

    auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    for (const auto& r : requests) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, "/events");
        EXPECT_EQ(r.headers.at("authorization"), std::string("Bearer ") + kKey);
        EXPECT_EQ(r.headers.at("content-type"), "application/json");
        auto batch = nlohmann::json::parse(r.body);
        EXPECT_EQ(batch["client"], "product");
        EXPECT_EQ(batch["app_version"], AppVersion());
        EXPECT_TRUE(batch["sent_at"].is_number_integer());
    }
    EXPECT_EQ(QueuedOnDisk(), 0u);
}

TEST_F(NetworkDelivery, ServerDownForAWholeRunThenUpDeliversEverythingOnce) {
    const int port = ClosedPort();
    {
        auto run1 = Product(UrlFor(port));
        for (int i = 0; i < 10; ++i) run1->LogEvent("first_" + std::to_string(i), {{"n", i}});
        run1->Flush();
        EXPECT_FALSE(run1->Shutdown(Clock::now() + 300ms));
    }
    EXPECT_EQ(QueuedOnDisk(), 10u);

    TestHttpServer server;
    ASSERT_TRUE(server.Start(port));
    {
        auto run2 = Product(UrlFor(port));
        for (int i = 0; i < 5; ++i) run2->LogEvent("second_" + std::to_string(i));
        EXPECT_TRUE(run2->Shutdown(Clock::now() + 3s));
    }
    std::vector<std::string> expected = Sequence("first_", 0, 10);
    for (const auto& s : Sequence("second_", 0, 5)) expected.push_back(s);
    auto events = server.AcceptedEvents();
    EXPECT_EQ(Names(events), expected);
    ExpectUniqueIds(events);
    EXPECT_EQ(events[3]["properties"]["n"], 3);

    // A third run finds nothing left to send: what was acknowledged is never sent again.
    std::size_t requestsBefore = server.Requests().size();
    {
        auto run3 = Product(UrlFor(port));
        run3->Flush();
        EXPECT_TRUE(run3->Shutdown(Clock::now() + 1s));
    }
    EXPECT_EQ(server.Requests().size(), requestsBefore);
    EXPECT_EQ(server.AcceptedEvents().size(), 15u);
}

TEST_F(NetworkDelivery, FailingServerIsRetriedWithBackoffUntilItRecovers) {
    TestHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetMode(TestHttpServer::Mode::Fail500);
    LogCapture log;
    auto client = Product(server.Url());
    for (int i = 0; i < 20; ++i) client->LogEvent("retry_" + std::to_string(i), {{"n", i}});
    ASSERT_TRUE(server.WaitForRequests(4, 5s));
    auto failed = server.Requests();
    // Backing off: with a 20 ms base, four attempts take at least the first three waits
    // (0.75 x (20 + 40 + 80) ms with the jitter at its lowest).
    EXPECT_GE(failed[3].at - failed[0].at, 105ms);
    server.SetMode(TestHttpServer::Mode::Ok);
    ASSERT_TRUE(server.WaitForAcceptedEvents(20, 5s));
    EXPECT_TRUE(client->Shutdown(Clock::now() + 2s));
    EXPECT_EQ(Names(server.AcceptedEvents()), Sequence("retry_", 0, 20));
    // One warning for the outage, not one per retry.
    int deliveryWarnings = 0;
    for (const auto& w : log.Texts(LogLevel::Warning))
        if (w.find("cannot deliver") != std::string::npos) ++deliveryWarnings;
    EXPECT_EQ(deliveryWarnings, 1);
}

TEST_F(NetworkDelivery, StalledServerNeverHoldsTheCallerAndQuitKeepsTheEvents) {
    TestHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetMode(TestHttpServer::Mode::Stall);
    server.SetStall(2000ms);
    const int port = server.Port();
    {
        auto client = Product(server.Url());
        auto longest = Clock::duration::zero();
        // About a second of 60 Hz frames, each logging an event and every tenth flushing.
        for (int frame = 0; frame < 60; ++frame) {
            auto t0 = Clock::now();
            client->LogEvent("stall_" + std::to_string(frame), {{"frame", frame}});
            if (frame % 10 == 0) client->Flush();
            longest = std::max(longest, Clock::now() - t0);
            std::this_thread::sleep_for(16ms);
        }
        EXPECT_TRUE(server.WaitForRequests(1, 1s));
        EXPECT_LT(longest, 50ms);

        auto t0 = Clock::now();
        EXPECT_FALSE(client->Shutdown(Clock::now() + 300ms));
        EXPECT_LT(Clock::now() - t0, 1000ms);  // bounded by the quit deadline, not the stall
    }
    EXPECT_EQ(QueuedOnDisk(), 60u);

    server.Stop();
    server.SetMode(TestHttpServer::Mode::Ok);
    ASSERT_TRUE(server.Start(port));
    {
        auto next = Product(UrlFor(port));
        EXPECT_TRUE(next->Shutdown(Clock::now() + 3s));
    }
    auto names = Names(server.AcceptedEvents());
    EXPECT_EQ(names, Sequence("stall_", 0, 60));
}

TEST_F(NetworkDelivery, QueueBoundKeepsTheNewestWithOneWarning) {
    tuning.maxQueueEvents = 20;
    const int port = ClosedPort();
    LogCapture log;
    {
        auto run1 = Product(UrlFor(port));
        for (int i = 0; i < 50; ++i) {
            run1->LogEvent("b" + std::to_string(i));
            if (i % 10 == 9) std::this_thread::sleep_for(10ms);  // several appends, not one
        }
        run1->Shutdown(Clock::now() + 500ms);
    }
    EXPECT_EQ(QueuedOnDisk(), 20u);
    int fullWarnings = 0;
    for (const auto& w : log.Texts(LogLevel::Warning))
        if (w.find("full") != std::string::npos) ++fullWarnings;
    EXPECT_EQ(fullWarnings, 1);

    TestHttpServer server;
    ASSERT_TRUE(server.Start(port));
    {
        auto run2 = Product(UrlFor(port));
        EXPECT_TRUE(run2->Shutdown(Clock::now() + 3s));
    }
    EXPECT_EQ(Names(server.AcceptedEvents()), Sequence("b", 30, 50));
}

TEST_F(NetworkDelivery, RefusedEventIsIsolatedAndDroppedTheRestDelivered) {
    TestHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetMode(TestHttpServer::Mode::RejectMarked);
    LogCapture log;
    auto client = Product(server.Url());
    for (int i = 0; i < 8; ++i) client->LogEvent(i == 5 ? "poison" : "ok_" + std::to_string(i));
    EXPECT_TRUE(client->Shutdown(Clock::now() + 3s));
    EXPECT_EQ(Names(server.AcceptedEvents()),
              (std::vector<std::string>{"ok_0", "ok_1", "ok_2", "ok_3", "ok_4", "ok_6", "ok_7"}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "refused an event"));
}

TEST_F(NetworkDelivery, EventsOnDiskSurviveACrash) {
    const int port = ClosedPort();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Dies by SIGKILL once its events are on disk: no shutdown, no destructors.
        auto* crashing = Product(UrlFor(port)).release();
        for (int i = 0; i < 12; ++i) crashing->LogEvent("crash_" + std::to_string(i));
        for (int tries = 0; tries < 300; ++tries) {
            std::string text = ReadText(QueuePath());
            if (std::count(text.begin(), text.end(), '+') >= 12) ::raise(SIGKILL);
            std::this_thread::sleep_for(10ms);
        }
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child never saw its events on disk";

    TestHttpServer server;
    ASSERT_TRUE(server.Start(port));
    auto next = Product(UrlFor(port));
    EXPECT_TRUE(next->Shutdown(Clock::now() + 3s));
    EXPECT_EQ(Names(server.AcceptedEvents()), Sequence("crash_", 0, 12));
}

TEST_F(NetworkDelivery, ApiKeyTravelsInTheHeaderAndNeverInTheLogOrOnDisk) {
    LogCapture log;
    TestHttpServer server;
    ASSERT_TRUE(server.Start());
    {
        server.SetMode(TestHttpServer::Mode::Fail500);
        auto client = Product(server.Url());
        client->LogEvent("with_key", {{"n", 1}});
        client->Flush();
        ASSERT_TRUE(server.WaitForRequests(2, 5s));
        server.SetMode(TestHttpServer::Mode::Ok);
        client->LogEvent("after_recovery");
        EXPECT_TRUE(client->Shutdown(Clock::now() + 3s));
    }
    {
        auto down = Product(UrlFor(ClosedPort()));
        down->LogEvent("down");
        down->Shutdown(Clock::now() + 300ms);
    }
    {
        auto refused = Product("http://198.51.100.7/events");
        EXPECT_FALSE(refused->SendsOverNetwork());
        refused->LogEvent("refused");
        refused->Shutdown(Clock::now() + 1s);
    }
    ASSERT_GE(server.Requests().size(), 3u);
    EXPECT_EQ(server.Requests().back().headers.at("authorization"), std::string("Bearer ") + kKey);
    EXPECT_TRUE(log.Contains("with_key"));  // console logging was on and did echo the events
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find(kKey), std::string::npos) << line.text;
    for (const auto& r : server.Requests()) EXPECT_EQ(r.body.find(kKey), std::string::npos);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(ReadText(entry.path().string()).find(kKey), std::string::npos) << entry.path();
}

TEST_F(NetworkDelivery, RefusedPlainHttpAddressFallsBackToTheLocalLog) {
    LogCapture log;
    auto client = Product("http://203.0.113.9:8080/events");
    EXPECT_FALSE(client->SendsOverNetwork());
    client->LogEvent("local_only");
    EXPECT_TRUE(client->Shutdown(Clock::now() + 1s));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "refusing the server address"));
    EXPECT_EQ(ReadText(dir.File("analytics.jsonl")),
              "{\"client\":\"product\",\"event\":\"local_only\"}\n");
}

TEST_F(NetworkDelivery, GameClientTakesServerAndKeyFromTheEnvironment) {
    TestHttpServer server;
    ASSERT_TRUE(server.Start());
    ::setenv("KNEAD_GAME_ANALYTICS_SERVER", server.Url("/game").c_str(), 1);
    ::setenv("KNEAD_GAME_ANALYTICS_KEY", "game-key-1", 1);
    {
        DefaultGameAnalytics game(tuning);
        game.Initialize();
        EXPECT_TRUE(game.SendsOverNetwork());
        game.AddProgressionEvent(ProgressionStatus::Start, "MAIN");
        game.AddProgressionEvent(ProgressionStatus::Complete, "4");
        EXPECT_TRUE(game.Shutdown(Clock::now() + 3s));
    }
    ::unsetenv("KNEAD_GAME_ANALYTICS_SERVER");
    ::unsetenv("KNEAD_GAME_ANALYTICS_KEY");
    auto events = server.AcceptedEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["event"], "progression");
    EXPECT_EQ(events[0]["status"], "start");
    EXPECT_EQ(events[0]["progression"], "MAIN");
    EXPECT_EQ(events[1]["status"], "complete");
    EXPECT_EQ(events[1]["progression"], "4");
    auto request = server.Requests().front();
    EXPECT_EQ(request.target, "/game");
    EXPECT_EQ(request.headers.at("authorization"), "Bearer game-key-1");
    EXPECT_EQ(nlohmann::json::parse(request.body)["client"], "game");
}

// Delivery without worker threads (the browser build): the game's frame loop pumps the sinks.
class MainLoopDelivery : public NetworkDelivery {
  protected:
    void SetUp() override {
        NetworkDelivery::SetUp();
        tuning.mainLoop = true;
    }
    // Frames of about 2 ms, each pumping once, until `done` or the time is up.
    template <class Done>
    static bool PumpUntil(ProductAnalyticsClient& client, Done done,
                          std::chrono::milliseconds timeout = 5s) {
        auto end = Clock::now() + timeout;
        while (!done()) {
            if (Clock::now() > end) return false;
            client.Pump();
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
    // Records the sink has removed from its queue file (acknowledged or dropped) since it
    // opened it: the "-<n>" lines. Read as text, since opening the queue would compact it.
    std::size_t RemovedOnDisk() const {
        std::size_t removed = 0;
        std::istringstream lines(ReadText(QueuePath()));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line[0] == '-') removed += std::stoul(line.substr(1));
        return removed;
    }
    static std::size_t ThreadCount() {
        std::size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
            (void)entry;
            ++n;
        }
        return n;
    }
};

TEST_F(MainLoopDelivery, StartsNoThreadAndDeliversOnlyWhenPumped) {
    TestHttpServer server;
    ASSERT_TRUE(server.Start());
    std::size_t before = ThreadCount();
    auto client = Product(server.Url());
    ASSERT_TRUE(client->SendsOverNetwork());
    for (int i = 0; i < 30; ++i) client->LogEvent("m" + std::to_string(i), {{"i", i}});
    client->Flush();
    EXPECT_EQ(ThreadCount(), before);
    // Nothing moves between frames: no thread is doing the work behind the loop's back.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(QueuedOnDisk(), 0u);

    ASSERT_TRUE(PumpUntil(*client, [&] { return RemovedOnDisk() == 30; }));
    EXPECT_EQ(ThreadCount(), before);
    auto events = server.AcceptedEvents();
    EXPECT_EQ(Names(events), Sequence("m", 0, 30));
    ExpectUniqueIds(events);
    EXPECT_EQ(events[7]["properties"]["i"], 7);
    EXPECT_EQ(server.Requests().front().headers.at("authorization"), std::string("Bearer ") + kKey);
    EXPECT_TRUE(client->Shutdown(Clock::now() + 1s));
    EXPECT_EQ(QueuedOnDisk(), 0u);
}

TEST_F(MainLoopDelivery, StalledServerNeverHoldsAFrameAndQuitKeepsTheEventsForTheNextRun) {
    TestHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetMode(TestHttpServer::Mode::Stall);
    server.SetStall(3000ms);
    const int port = server.Port();
    {
        auto client = Product(server.Url());
        for (int frame = 0; frame < 40; ++frame) {
            client->LogEvent("stall_" + std::to_string(frame));
            if (frame % 10 == 0) client->Flush();
            client->Pump();
            std::this_thread::sleep_for(5ms);
        }
        // The first batch is still unanswered while the frames went on and stored the rest.
        ASSERT_TRUE(server.WaitForRequests(1, 1s));
        EXPECT_EQ(server.Requests().front().answeredStatus, 0);
        EXPECT_EQ(QueuedOnDisk(), 40u);
        auto t0 = Clock::now();
        EXPECT_FALSE(client->Shutdown(Clock::now() + 1s));
        EXPECT_LT(Clock::now() - t0, 500ms);  // quit does not wait for the stalled answer
    }
    EXPECT_EQ(QueuedOnDisk(), 40u);

    server.Stop();
    server.SetMode(TestHttpServer::Mode::Ok);
    ASSERT_TRUE(server.Start(port));
    auto next = Product(UrlFor(port));
    ASSERT_TRUE(PumpUntil(*next, [&] { return RemovedOnDisk() == 40; }));
    EXPECT_TRUE(next->Shutdown(Clock::now() + 1s));
    EXPECT_EQ(Names(server.AcceptedEvents()), Sequence("stall_", 0, 40));
    EXPECT_EQ(QueuedOnDisk(), 0u);
}

TEST_F(MainLoopDelivery, FailuresBackOffAndRefusedEventsAreIsolatedAsOnTheWorker) {
    TestHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetMode(TestHttpServer::Mode::Fail500);
    LogCapture log;
    auto client = Product(server.Url());
    for (int i = 0; i < 8; ++i) client->LogEvent(i == 5 ? "poison" : "ok_" + std::to_string(i));
    ASSERT_TRUE(PumpUntil(*client, [&] { return server.Requests().size() >= 4; }));
    auto failed = server.Requests();
    EXPECT_GE(failed[3].at - failed[0].at, 105ms);  // as NetworkDelivery's back-off test
    server.SetMode(TestHttpServer::Mode::RejectMarked);
    ASSERT_TRUE(PumpUntil(*client, [&] { return RemovedOnDisk() == 8; }));  // 7 sent, 1 dropped
    EXPECT_EQ(Names(server.AcceptedEvents()),
              (std::vector<std::string>{"ok_0", "ok_1", "ok_2", "ok_3", "ok_4", "ok_6", "ok_7"}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "refused an event"));
    int deliveryWarnings = 0;
    for (const auto& w : log.Texts(LogLevel::Warning))
        if (w.find("cannot deliver") != std::string::npos) ++deliveryWarnings;
    EXPECT_EQ(deliveryWarnings, 1);
}

TEST_F(MainLoopDelivery, LocalLogIsWrittenByThePumpInCallOrder) {
    std::size_t before = ThreadCount();
    DefaultProductAnalytics product(tuning);
    DefaultGameAnalytics game(tuning);
    game.Configure("", "");
    product.Initialize(kKey);
    game.Initialize();
    EXPECT_EQ(ThreadCount(), before);
    product.LogEvent("first");
    game.AddProgressionEvent(ProgressionStatus::Start, "MAIN");
    product.LogEvent("second", {{"level_id", 2}});
    EXPECT_EQ(ReadText(dir.File("analytics.jsonl")), "");
    product.Pump();
    EXPECT_EQ(ReadText(dir.File("analytics.jsonl")),
              "{\"client\":\"product\",\"event\":\"first\"}\n"
              "{\"client\":\"game\",\"event\":\"progression\",\"status\":\"start\",\"progression\":\"MAIN\"}\n"
              "{\"client\":\"product\",\"event\":\"second\",\"properties\":{\"level_id\":2}}\n");
    // Quit writes what a last frame did not.
    game.AddProgressionEvent(ProgressionStatus::Complete, "2");
    EXPECT_TRUE(game.Shutdown(Clock::now() + 1s));
    EXPECT_NE(ReadText(dir.File("analytics.jsonl")).find("\"status\":\"complete\""),
              std::string::npos);
}

}  // namespace
}  // namespace knead
