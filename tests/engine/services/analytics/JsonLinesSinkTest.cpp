// The local analytics log on its own: bounded by rotation, silent while the disk is nearly full,
// and never a partial line, so a line never glues onto another.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "engine/base/Log.h"
#include "engine/services/analytics/JsonLinesSink.h"

namespace knead {
namespace {

using test::ReadText;
using test::TempDir;

AnalyticsEvent Event(int n) {
    AnalyticsEvent e;
    e.name = "level_completed";
    e.properties = {{"level_id", n}};
    e.hasProperties = true;
    return e;
}

// Posts the events and waits until they are on disk.
void Log(JsonLinesSink& sink, int from, int to) {
    for (int i = from; i < to; ++i) sink.Post(Event(i));
    ASSERT_TRUE(sink.Shutdown(std::chrono::steady_clock::now() + std::chrono::seconds(10)));
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

const std::string kLine = R"({"client":"product","event":"level_completed","properties":{"level_id":)";

TEST(JsonLinesSink, PastItsBoundTheLogRotatesIntoOneOlderFile) {
    TempDir dir;
    const std::string path = dir.File("analytics.jsonl");
    JsonLinesSink::Limits limits;
    limits.maxFileBytes = 2000;
    {
        JsonLinesSink sink(path, limits);
        for (int round = 0; round < 10; ++round) Log(sink, round * 20, round * 20 + 20);
    }
    const std::string now = ReadText(path), older = ReadText(path + ".1");
    EXPECT_LE(now.size(), 2000u);
    EXPECT_LE(older.size(), 2000u);
    EXPECT_GT(older.size(), 1000u);
    std::vector<std::string> all = Lines(older);
    for (const std::string& line : Lines(now)) all.push_back(line);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), kLine + "199}}") << "the newest line is the last one logged";
    for (size_t i = 1; i < all.size(); ++i) EXPECT_EQ(all[i].rfind(kLine, 0), 0u) << all[i];
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"analytics.jsonl", "analytics.jsonl.1"}));
}

TEST(JsonLinesSink, ANearlyFullDiskGetsNoLinesSoSavesKeepTheirSpace) {
    TempDir dir;
    const std::string path = dir.File("analytics.jsonl");
    static std::uint64_t free = 0;
    JsonLinesSink::Limits limits;
    limits.freeBytes = [](const std::string&) { return free; };
    LogCapture log;
    free = 10 * 1024 * 1024;
    {
        JsonLinesSink sink(path, limits);
        Log(sink, 0, 2);
        free = limits.keepFreeBytes + 10;  // less than the reserve and a line
        Log(sink, 2, 5);
        Log(sink, 5, 6);
        free = 10 * 1024 * 1024;
        Log(sink, 6, 7);
    }
    EXPECT_EQ(Lines(ReadText(path)), (std::vector<std::string>{kLine + "0}}", kLine + "1}}", kLine + "6}}"}));
    int warnings = 0;
    for (const std::string& line : log.Texts(LogLevel::Warning)) warnings += line.find("nearly full") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST(JsonLinesSink, ATornLastLineIsCutOffBeforeTheNextOne) {
    TempDir dir;
    const std::string path = dir.File("analytics.jsonl");
    dir.Write("analytics.jsonl", kLine + "0}}\n" + R"({"client":"product","eve)");
    {
        JsonLinesSink sink(path);
        Log(sink, 1, 2);
    }
    EXPECT_EQ(Lines(ReadText(path)), (std::vector<std::string>{kLine + "0}}", kLine + "1}}"}));
}

// A write the disk takes only in part (here a file size limit, as a full disk would) is cut
// back to the last whole line; the next lines start clean.
TEST(JsonLinesSink, AWriteTakenInPartLeavesNoPartialLine) {
    TempDir dir;
    const std::string path = dir.File("analytics.jsonl");
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    {
        JsonLinesSink sink(path);
        Log(sink, 0, 1);
        rlimit tight = before;
        tight.rlim_cur = ReadText(path).size() + kLine.size() / 2;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
        Log(sink, 1, 3);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
        Log(sink, 3, 4);
    }
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(Lines(ReadText(path)), (std::vector<std::string>{kLine + "0}}", kLine + "3}}"}));
}

}  // namespace
}  // namespace knead
