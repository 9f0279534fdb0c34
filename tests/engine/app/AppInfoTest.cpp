// Tests of the app facts: version text, frame rate, data-folder resolution and the device id.
#include <gtest/gtest.h>
#include <knead/BuildConfig.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/base/Log.h"
#include "engine/io/AtomicFile.h"
#include "support/TempDir.h"
#include "engine/app/AppInfo.h"

namespace knead {
namespace {

using knead::test::ScopedEnv;
using knead::test::TempDir;

// Every test starts from "no override" and leaves it so.
class AppInfoTest : public ::testing::Test {
  protected:
    // An empty string clears the override. The override belongs to the process, not to the
    // fixture, so one left behind would change which folder later tests resolve.
    void SetUp() override { SetDataDir(""); }
    void TearDown() override { SetDataDir(""); }
};

TEST_F(AppInfoTest, VersionComesFromTheBuild) {
    // The expected text is the build's own macro rather than a literal, so raising the version
    // needs no edit here.
    EXPECT_EQ(AppVersion(), KNEAD_VERSION_TEXT);
    EXPECT_FALSE(AppVersion().empty());
}

TEST_F(AppInfoTest, TargetFrameRateDefaultsTo60AndCanBeSet) {
    EXPECT_EQ(TargetFrameRate(), 60);
    SetTargetFrameRate(30);
    EXPECT_EQ(TargetFrameRate(), 30);
    // The rate is shared by the whole process, so it goes back to 60 for tests that run later and
    // expect the default.
    SetTargetFrameRate(60);
}

// Each row drives the three sources at once, and a higher one must hide the lower ones even when
// they are set too. Only the two lower sources get "/knead" appended; the flag and KNEAD_DATA_DIR
// name the folder itself.
TEST_F(AppInfoTest, DataDirFollowsOverrideThenEnvironmentThenPlatformFolder) {
    TempDir root;
    const std::string home = root.File("home");
    const std::string xdg = root.File("xdg");
    const std::string env = root.File("env");
    const std::string flag = root.File("flag");
    struct Case {
        const char* name;
        std::string override;
        const char* knead;
        const char* xdgDataHome;
        std::string expected;
    };
    // The rows hold borrowed pointers into env and xdg, so those strings must stay alive and
    // unchanged for as long as the table is used.
    const std::vector<Case> cases = {
        {"flag beats everything", flag, env.c_str(), xdg.c_str(), flag},
        {"environment beats the platform folder", "", env.c_str(), xdg.c_str(), env},
        {"XDG_DATA_HOME", "", nullptr, xdg.c_str(), xdg + "/knead"},
        {"empty KNEAD_DATA_DIR counts as unset", "", "", xdg.c_str(), xdg + "/knead"},
        {"relative XDG_DATA_HOME is ignored", "", nullptr, "relative/dir",
         home + "/.local/share/knead"},
        {"home folder", "", nullptr, nullptr, home + "/.local/share/knead"},
        {"trailing slash dropped", flag + "/", nullptr, nullptr, flag},
    };
    // HOME is redirected for the whole loop, so the rows that fall back to it create their folder
    // inside the temporary root and not in the real home of whoever runs the tests.
    ScopedEnv homeEnv("HOME", home.c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv kneadEnv("KNEAD_DATA_DIR", c.knead);
        ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdgDataHome);
        SetDataDir(c.override);
        EXPECT_EQ(DataDir(), c.expected);
        // This comes after the DataDir call on purpose: asking for the folder is what has to bring
        // it into being.
        EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << "created on demand";
    }
}

TEST_F(AppInfoTest, RelativeDataDirIsMadeAbsolute) {
    SetDataDir("some/relative");
    EXPECT_EQ(DataDir(), (std::filesystem::current_path() / "some/relative").string());
    // The relative path resolves against the working directory, outside any TempDir, so it is
    // cleaned up by hand. Removing "some" takes the nested "relative" with it.
    std::filesystem::remove_all("some");
}

TEST_F(AppInfoTest, UuidV4Check) {
    // The third group must start with 4 and the fourth with 8, 9, a or b, in either case of
    // letter. The row with the doubled dash still has 36 characters and four dashes, so a check of
    // length and dash count alone would let it through; the positions matter.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"3f2504e0-4f89-41d3-9a0c-0305e82c3301", true},
        {"3F2504E0-4F89-41D3-BA0C-0305E82C3301", true},
        {"3f2504e0-4f89-11d3-9a0c-0305e82c3301", false},  // version 1
        {"3f2504e0-4f89-41d3-7a0c-0305e82c3301", false},  // wrong variant
        {"3f2504e0-4f89-41d3-9a0c-0305e82c330", false},
        {"3f2504e0-4f89-41d3-9a0c-0305e82c33011", false},
        {"3f2504e04f89-41d3-9a0c--0305e82c3301", false},
        {"3f2504e0-4f89-41d3-9a0c-0305e82c330g", false},
        {"", false},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(IsUuidV4(text), valid) << text;

    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string id = NewUuidV4();
        EXPECT_TRUE(IsUuidV4(id)) << id;
        // IsUuidV4 accepts capitals, so the lower-case form of new ids needs a check of its own.
        EXPECT_EQ(id.find_first_of("ABCDEF"), std::string::npos) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST_F(AppInfoTest, DeviceIdIsMadeOnceAndReadBackFromTheDataFolder) {
    TempDir first;
    TempDir second;
    SetDataDir(first.Path());
    const std::string id = DeviceUniqueIdentifier();
    EXPECT_TRUE(IsUuidV4(id)) << id;
    // Within one folder, repeated calls must agree, and the file must hold the same id followed by
    // one newline.
    EXPECT_EQ(DeviceUniqueIdentifier(), id);
    EXPECT_EQ(ReadFile(first.File("device_id")), id + "\n");

    SetDataDir(second.Path());
    const std::string other = DeviceUniqueIdentifier();
    // An id kept in memory has to be tied to its data folder. If it outlived the switch, the
    // second folder would report the first one's id.
    EXPECT_NE(other, id);

    // Back in the first folder the id is read from its file, not made again.
    SetDataDir(first.Path());
    EXPECT_EQ(DeviceUniqueIdentifier(), id);
}

TEST_F(AppInfoTest, DeviceIdFileWithoutAValidIdIsReplaced) {
    const std::vector<std::string> bad = {"", "not-a-uuid\n",
                                          "3f2504e0-4f89-11d3-9a0c-0305e82c3301"};
    for (const std::string& contents : bad) {
        SCOPED_TRACE(contents);
        // A new folder for each bad text keeps the id made in the previous round from being found
        // again.
        TempDir dir;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the id is read.
        std::ofstream(dir.File("device_id")) << contents;
        SetDataDir(dir.Path());
        LogCapture log;
        std::string id = DeviceUniqueIdentifier();
        EXPECT_TRUE(IsUuidV4(id));
        // The warning must name the full path of the file, and the replacement is written back so
        // that the next run finds a valid id.
        EXPECT_TRUE(log.Contains(LogLevel::Warning, dir.File("device_id")));
        EXPECT_EQ(ReadFile(dir.File("device_id")), id + "\n");
    }

    // An id in capitals with surrounding space is still the same id.
    TempDir dir;
    // Reading trims the spaces and the line ending and lowers the letters, so an id edited by hand
    // does not turn into a new device.
    std::ofstream(dir.File("device_id")) << "  3F2504E0-4F89-41D3-9A0C-0305E82C3301\r\n";
    SetDataDir(dir.Path());
    EXPECT_EQ(DeviceUniqueIdentifier(), "3f2504e0-4f89-41d3-9a0c-0305e82c3301");
}

}  // namespace
}  // namespace knead
