// The bot through the knead executable: a headless run starts a level, picks the ordered flour
// and reports the stage it reached; the wrong player picks another; bad bot flags are refused.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Json.h"

using knead::Json;

namespace {

struct KneadRun {
    // Stays -1 when the command could not be started or did not exit normally.
    int status = -1;
    std::string out;
    std::vector<Json> lines;  // the JSON lines the bot printed
};

// Runs the executable through the shell and waits for it to end. Standard error is merged into the
// output, so refusal messages land in `out` as well. The arguments reach the shell as written, so
// a value with spaces needs its own quotes.
KneadRun Knead(const std::string& args) {
    KneadRun run;
    std::string cmd = std::string(KNEAD_TEST_BIN_DIR) + "/knead " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    char buf[1024];
    while (fgets(buf, sizeof buf, p)) run.out += buf;
    int status = pclose(p);
    // pclose returns a wait status, not the exit code, so the code has to be extracted before it
    // can be compared with 0 or 2.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(run.out);
    // Other output shares the stream, so only lines starting with a brace are parsed. A malformed
    // one is kept as a discarded value instead of throwing.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '{') run.lines.push_back(Json::parse(line, nullptr, false));
    return run;
}

class BotRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests apart when they run at the same time.
        dir = std::filesystem::temp_directory_path() /
              ("knead-botrun-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string DataDir(const std::string& name) const { return (dir / name).string(); }
    std::filesystem::path dir;
};

}  // namespace

TEST_F(BotRunTest, APerfectRunStartsALevelAndPicksTheOrderedFlour) {
    KneadRun run = Knead("--headless --bot perfect --levels 1 --seconds 40 --data-dir " + DataDir("data"));
    ASSERT_EQ(run.status, 0) << run.out;
    // One line for the level, then the summary.
    ASSERT_EQ(run.lines.size(), 2u) << run.out;
    const Json& level = run.lines[0];
    EXPECT_EQ(level["level"], 1);
    // Two JSON nulls would compare equal, so the order must be text before the pick is compared
    // with it.
    ASSERT_TRUE(level["order"]["flour"].is_string()) << run.out;
    EXPECT_EQ(level["picks"]["flour"], level["order"]["flour"]);
    // Past the flour pick: the stage reached is one the level enters after it.
    std::string stage = level["stage"];
    EXPECT_NE(stage, "start");
    EXPECT_NE(stage, "flour choice");
    const Json& summary = run.lines[1];
    EXPECT_EQ(summary["summary"], true);
    EXPECT_EQ(summary["end"], "seconds");
    EXPECT_EQ(summary["stage"], stage);
    EXPECT_NEAR(summary["seconds"].get<double>(), 40.0, 0.05);
}

TEST_F(BotRunTest, AWrongRunPicksAnotherFlour) {
    KneadRun run = Knead("--headless --bot wrong --seconds 20 --data-dir " + DataDir("data"));
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_GE(run.lines.size(), 1u);
    // A null pick would also differ from the order, so first make sure that something was picked.
    ASSERT_TRUE(run.lines[0]["picks"]["flour"].is_string()) << run.out;
    EXPECT_NE(run.lines[0]["picks"]["flour"], run.lines[0]["order"]["flour"]);
}

TEST_F(BotRunTest, BadBotFlagsAreRefused) {
    // In turn: an unknown strategy, a level count without a bot, a count of zero, and a bot
    // combined with a replay.
    for (const char* args : {"--bot juggler", "--levels 2", "--bot perfect --levels 0",
                             "--bot perfect --replay x.jsonl"}) {
        KneadRun run = Knead(std::string("--headless ") + args + " --data-dir " + DataDir("data"));
        EXPECT_EQ(run.status, 2) << args << ": " << run.out;
        EXPECT_NE(run.out.find("knead:"), std::string::npos) << args;
    }
}
