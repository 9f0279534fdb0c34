// The privacy policy shipped with the game names every field the analytics events carry: the
// fields are taken from real batches the network sender makes and from the game's event code,
// so a new field or event cannot go out unmentioned.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "TestHttpServer.h"
#include <knead/BuildConfig.h>
#include "engine/services/analytics/DefaultGameAnalytics.h"
#include "engine/services/analytics/DefaultProductAnalytics.h"
#include "support/TempDir.h"

namespace knead {
namespace {

using namespace std::chrono_literals;

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void CollectKeys(const nlohmann::json& j, std::set<std::string>& keys) {
    if (j.is_object()) {
        for (const auto& [key, value] : j.items()) {
            keys.insert(key);
            CollectKeys(value, keys);
        }
    } else if (j.is_array()) {
        for (const auto& value : j) CollectKeys(value, keys);
    }
}

// Every key of the batches both clients send, with a property map and a session.
std::set<std::string> BatchFields() {
    test::TempDir dir;
    AnalyticsTuning tuning;
    tuning.dataDir = dir.Path();
    tuning.batchDelay = 10ms;
    test::TestHttpServer server;
    EXPECT_TRUE(server.Start());
    {
        DefaultProductAnalytics product(tuning);
        product.SetServerUrl(server.Url());
        product.TrackSessions(true);
        product.Initialize("key");
        product.LogEvent("with_properties", {{"a_property", 1}});
        DefaultGameAnalytics game(tuning);
        game.Configure(server.Url(), "key");
        game.Initialize();
        game.AddProgressionEvent(ProgressionStatus::Start, "MAIN");
        EXPECT_TRUE(product.Shutdown(std::chrono::steady_clock::now() + 3s));
        EXPECT_TRUE(game.Shutdown(std::chrono::steady_clock::now() + 3s));
    }
    std::set<std::string> keys;
    for (const auto& r : server.Requests()) CollectKeys(nlohmann::json::parse(r.body), keys);
    keys.erase("a_property");  // the test's own; the game's come from its code below
    return keys;
}

TEST(PrivacyPage, NamesEveryFieldAndEventTheAnalyticsSend) {
    const std::string page = ReadWhole(std::string(KNEAD_TEST_CONTENT_DIR) + "/legal/privacy.html");
    ASSERT_FALSE(page.empty()) << "legal/privacy.html is missing from the content folder";
    auto named = [&](const std::string& name) {
        return page.find("<code>" + name + "</code>") != std::string::npos;
    };

    std::set<std::string> fields = BatchFields();
    // The envelope, the record and both payloads: a sender that loses one fails here too.
    for (const char* expected : {"client", "app_version", "sent_at", "events", "id", "time",
                                 "session_id", "event", "properties", "status", "progression"})
        EXPECT_TRUE(fields.count(expected)) << "the batches no longer carry " << expected;

    // The game's events: their names and property keys, as its event code writes them.
    const std::string code = ReadWhole(std::string(KNEAD_SOURCE_DIR) + "/game/services/AmplitudeHelper.cpp");
    ASSERT_FALSE(code.empty());
    std::set<std::string> events = {"progression"};
    std::smatch m;
    const std::regex property(R"re(\{"([a-z_0-9]+)",)re");
    const std::regex plain(R"re(SendEvent\("([a-z_0-9]+)")re");
    const std::regex numbered(R"re(Numbered\("([a-z_0-9]+)",\s*[a-z_]+,\s*"([a-z_0-9]+)"\))re");
    for (auto it = code.cbegin(); std::regex_search(it, code.cend(), m, property); it = m.suffix().first)
        fields.insert(m[1]);
    for (auto it = code.cbegin(); std::regex_search(it, code.cend(), m, plain); it = m.suffix().first)
        events.insert(m[1]);
    for (auto it = code.cbegin(); std::regex_search(it, code.cend(), m, numbered); it = m.suffix().first)
        events.insert(m[1].str() + "N" + m[2].str());
    // The scan found the game's events at all (a changed call form would find none).
    EXPECT_TRUE(fields.count("level_id") && fields.count("custom_id") && fields.count("session_count"));
    EXPECT_TRUE(events.count("level_started") && events.count("level_part_N_started"));

    for (const std::string& f : fields) EXPECT_TRUE(named(f)) << "the privacy page does not name the field " << f;
    for (const std::string& e : events) EXPECT_TRUE(named(e)) << "the privacy page does not name the event " << e;
}

}  // namespace
}  // namespace knead
