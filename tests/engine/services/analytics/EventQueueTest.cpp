// The analytics disk queue: persistence across runs, removal, the bound, torn and bad lines.
#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "engine/base/Log.h"
#include "engine/services/analytics/EventQueue.h"

namespace knead {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

std::vector<std::string> Numbers(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i < to; ++i) out.push_back("{\"n\":" + std::to_string(i) + "}");
    return out;
}

TEST(EventQueue, KeepsAppendsAndRemovalsAcrossReopen) {
    TempDir dir;
    const std::string path = dir.File("q");
    {
        EventQueue q(path, 100);
        ASSERT_TRUE(q.Open());
        EXPECT_TRUE(q.Append(Numbers(0, 5)));
        EXPECT_TRUE(q.Remove(2));
        EXPECT_TRUE(q.Append(Numbers(5, 7)));
    }
    EventQueue again(path, 100);
    ASSERT_TRUE(again.Open());
    EXPECT_EQ(again.Peek(100), Numbers(2, 7));
    // Opening compacts: the file holds only the live records.
    EXPECT_EQ(ReadText(path), "+{\"n\":2}\n+{\"n\":3}\n+{\"n\":4}\n+{\"n\":5}\n+{\"n\":6}\n");
}

TEST(EventQueue, PeekDoesNotRemoveAndRemoveIsClamped) {
    TempDir dir;
    EventQueue q(dir.File("q"), 100);
    ASSERT_TRUE(q.Open());
    q.Append(Numbers(0, 3));
    EXPECT_EQ(q.Peek(2), Numbers(0, 2));
    EXPECT_EQ(q.Size(), 3u);
    EXPECT_TRUE(q.Remove(10));
    EXPECT_TRUE(q.Empty());
    q.Append(Numbers(3, 4));
    EventQueue again(dir.File("q"), 100);
    ASSERT_TRUE(again.Open());
    EXPECT_EQ(again.Peek(10), Numbers(3, 4));
}

TEST(EventQueue, BoundDropsOldestWithOneWarning) {
    TempDir dir;
    LogCapture log;
    EventQueue q(dir.File("q"), 10);
    ASSERT_TRUE(q.Open());
    for (int i = 0; i < 25; ++i) q.Append(Numbers(i, i + 1));
    q.Append(Numbers(25, 40));  // one append larger than the bound
    EXPECT_EQ(q.Size(), 10u);
    EXPECT_EQ(q.Peek(10), Numbers(30, 40));
    EXPECT_EQ(q.Dropped(), 30u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);

    EventQueue again(dir.File("q"), 10);
    ASSERT_TRUE(again.Open());
    EXPECT_EQ(again.Peek(10), Numbers(30, 40));
}

TEST(EventQueue, SmallerBoundOnReopenKeepsNewest) {
    TempDir dir;
    {
        EventQueue q(dir.File("q"), 100);
        ASSERT_TRUE(q.Open());
        q.Append(Numbers(0, 20));
    }
    LogCapture log;
    EventQueue q(dir.File("q"), 5);
    ASSERT_TRUE(q.Open());
    EXPECT_EQ(q.Peek(100), Numbers(15, 20));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "full"));
}

TEST(EventQueue, TornLastLineAndUnknownLinesAreSkipped) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"torn record", "+a\n+b\n+c", {"a", "b"}},       {"torn removal", "+a\n+b\n-", {"a", "b"}},
        {"garbage line", "+a\nxyz\n+b\n", {"a", "b"}},   {"bad count", "+a\n-x\n+b\n", {"a", "b"}},
        {"removal past the end", "+a\n-5\n+b\n", {"b"}}, {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteText(dir.File("q"), c.text);
        LogCapture log;
        EventQueue q(dir.File("q"), 100);
        ASSERT_TRUE(q.Open());
        EXPECT_EQ(q.Peek(100), c.expected);
        // New records land on a line of their own, whatever the tail looked like.
        q.Append("z");
        EventQueue again(dir.File("q"), 100);
        ASSERT_TRUE(again.Open());
        std::vector<std::string> withZ = c.expected;
        withZ.push_back("z");
        EXPECT_EQ(again.Peek(100), withZ);
    }
}

TEST(EventQueue, RefusesMultiLineRecords) {
    TempDir dir;
    LogCapture log;
    EventQueue q(dir.File("q"), 100);
    ASSERT_TRUE(q.Open());
    q.Append(std::vector<std::string>{"ok", "two\nlines", "fine"});
    EXPECT_EQ(q.Peek(10), (std::vector<std::string>{"ok", "fine"}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "spans lines"));
}

TEST(EventQueue, CompactionKeepsTheFileSmallUnderChurn) {
    TempDir dir;
    EventQueue q(dir.File("q"), 1000);
    ASSERT_TRUE(q.Open());
    for (int i = 0; i < 5000; ++i) {
        q.Append(Numbers(i, i + 1));
        if (i % 2 == 1) q.Remove(2);
    }
    EXPECT_TRUE(q.Empty());
    q.Append(Numbers(9000, 9003));
    // Without compaction the file would hold 7,500 lines by now.
    EXPECT_LT(ReadText(dir.File("q")).size(), 600u * 12u);
    EXPECT_FALSE(std::filesystem::exists(dir.File("q.tmp")));
    EventQueue again(dir.File("q"), 1000);
    ASSERT_TRUE(again.Open());
    EXPECT_EQ(again.Peek(10), Numbers(9000, 9003));
}

TEST(EventQueue, MissingFolderIsCreated) {
    TempDir dir;
    EventQueue q(dir.File("sub/folder/q"), 10);
    ASSERT_TRUE(q.Open());
    EXPECT_TRUE(q.Append("a"));
    EXPECT_TRUE(std::filesystem::exists(dir.File("sub/folder/q")));
}

}  // namespace
}  // namespace knead

namespace knead {
namespace {

TEST(EventQueue, UnwritableFileKeepsTheRecordsInMemory) {
    test::TempDir dir;
    // A folder where the file should be: nothing can be written there, even as root.
    std::filesystem::create_directory(dir.File("q"));
    LogCapture log;
    EventQueue q(dir.File("q"), 100);
    q.Open();
    EXPECT_FALSE(q.Append(std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(q.Remove(1));
    EXPECT_EQ(q.Peek(10), (std::vector<std::string>{"b", "c"}));
    EXPECT_GE(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("q")));
}

}  // namespace
}  // namespace knead
