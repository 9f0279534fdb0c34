// A headless run of the knead app with both analytics servers on a loopback test server.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "support/TempDir.h"
#include "TestHttpServer.h"

extern char** environ;

namespace knead {
namespace {

using namespace std::chrono_literals;
using test::TempDir;
using test::TestHttpServer;
using test::WriteText;

// The smallest content the launch needs: the loader scene with the three persistent objects
// (the scenes loader before the analytics component, as in the game) and an empty "MAIN".
void WriteMinimalContent(const std::string& dir) {
    std::filesystem::create_directories(dir + "/scenes");
    WriteText(dir + "/scenes/Loader.scene.json",
              R"({"objects":[{"id":1,"name":"GameManager","components":[{"type":"GameManager"}]},)"
              R"({"id":2,"name":"ScenesLoader","components":[{"type":"ScenesLoader"}]},)"
              R"({"id":3,"name":"Analytics","components":[{"type":"AmplitudeHelper"}]}]})");
    WriteText(dir + "/scenes/MAIN.scene.json", R"({"objects":[{"id":1,"name":"Placeholder"}]})");
}

// Runs bin/knead with extra environment variables; returns its exit status (-1 if it failed
// to start or did not exit normally).
int RunKnead(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    std::string exe = std::string(KNEAD_TEST_BIN_DIR) + "/knead";
    std::vector<std::string> argStore = {exe};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore = extraEnv;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("KNEAD_", 0) != 0) envStore.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(KneadRun, HeadlessRunDeliversSessionAndProgressionEventsToTheServers) {
    TempDir dir;
    TempDir content;
    WriteMinimalContent(content.Path());
    TestHttpServer server;
    ASSERT_TRUE(server.Start());
    const std::vector<std::string> env = {
        "KNEAD_ANALYTICS_SERVER=" + server.Url("/product"),
        "KNEAD_GAME_ANALYTICS_SERVER=" + server.Url("/game"),
        "KNEAD_ANALYTICS_KEY=run-key-1",
    };
    const std::vector<std::string> args = {"--headless", "--frames", "60", "--data-dir", dir.Path(),
                                           "--content", content.Path()};
    ASSERT_EQ(RunKnead(args, env), 0);

    std::vector<std::string> product;
    std::vector<std::string> game;
    for (const auto& r : server.Requests()) {
        if (r.answeredStatus != 200) continue;
        auto batch = nlohmann::json::parse(r.body);
        for (const auto& e : batch["events"]) {
            if (r.target == "/product") product.push_back(e["event"]);
            else game.push_back(e.value("status", "") + " " + e.value("progression", ""));
        }
    }
    EXPECT_EQ(product, (std::vector<std::string>{"session_first", "session_start_custom"}));
    ASSERT_FALSE(game.empty());
    EXPECT_EQ(game.front(), "start MAIN");

    // Everything was acknowledged, so a second run sends only its own session event.
    server.Stop();
    TestHttpServer second;
    ASSERT_TRUE(second.Start());
    const std::vector<std::string> env2 = {
        "KNEAD_ANALYTICS_SERVER=" + second.Url("/product"),
        "KNEAD_GAME_ANALYTICS_SERVER=" + second.Url("/game"),
    };
    ASSERT_EQ(RunKnead(args, env2), 0);
    std::vector<std::string> again;
    for (const auto& e : second.AcceptedEvents())
        if (e.value("event", "") != "progression") again.push_back(e["event"]);
    EXPECT_EQ(again, std::vector<std::string>{"session_start_custom"});
}

}  // namespace
}  // namespace knead
