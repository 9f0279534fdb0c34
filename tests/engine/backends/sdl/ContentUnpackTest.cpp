// Unpacking the content out of the app's package (what the Android build does at start, there
// from the APK's assets): the listed files arrive whole, a second start copies nothing, a new
// build replaces and removes, and a manifest cannot write outside the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/backends/sdl/ContentUnpack.h"
#include "support/TempDir.h"

namespace knead {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::TempDir;

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ContentUnpack, TheBuildsContentArrivesWholeAndASecondStartCopiesNothing) {
    TempDir dir;
    const fs::path to = fs::path(dir.Path()) / "content";
    std::string problem;
    ASSERT_TRUE(UnpackContent(KNEAD_TEST_CONTENT_DIR, to.string(), problem)) << problem;
    std::ifstream manifest(fs::path(KNEAD_TEST_CONTENT_DIR) / "content.manifest");
    int files = 0;
    for (std::string rel; std::getline(manifest, rel);) {
        if (rel.empty()) continue;
        ++files;
        ASSERT_EQ(ReadText((to / rel).string()), ReadText((fs::path(KNEAD_TEST_CONTENT_DIR) / rel).string())) << rel;
    }
    EXPECT_GT(files, 100);
    EXPECT_EQ(ReadText((to / "content.manifest").string()),
              ReadText((fs::path(KNEAD_TEST_CONTENT_DIR) / "content.manifest").string()));

    // The same build again: nothing is touched (a file changed by hand stays as it is).
    Write(to / "legal/terms.html", "changed");
    ASSERT_TRUE(UnpackContent(KNEAD_TEST_CONTENT_DIR, to.string(), problem)) << problem;
    EXPECT_EQ(ReadText((to / "legal/terms.html").string()), "changed");
}

TEST(ContentUnpack, ANewBuildReplacesAndRemovesAndBadManifestsAreRefused) {
    TempDir dir;
    const fs::path from = fs::path(dir.Path()) / "packed", to = fs::path(dir.Path()) / "content";
    Write(from / "a.txt", "a1");
    Write(from / "sub/b.bin", std::string("b\0b", 3));
    Write(from / "content.manifest", "a.txt\nsub/b.bin\n");
    std::string problem;
    ASSERT_TRUE(UnpackContent(from.string(), to.string(), problem)) << problem;
    EXPECT_EQ(ReadText((to / "sub/b.bin").string()), std::string("b\0b", 3));

    Write(from / "c.txt", "c2");
    Write(from / "sub/b.bin", "b2");
    Write(from / "content.manifest", "sub/b.bin\nc.txt\n");
    ASSERT_TRUE(UnpackContent(from.string(), to.string(), problem)) << problem;
    EXPECT_FALSE(fs::exists(to / "a.txt"));
    EXPECT_EQ(ReadText((to / "sub/b.bin").string()), "b2");
    EXPECT_EQ(ReadText((to / "c.txt").string()), "c2");

    for (const char* bad : {"../outside.txt", "/etc/hostname", "sub/../../x", "content.manifest"}) {
        Write(from / "content.manifest", std::string("c.txt\n") + bad + "\n");
        EXPECT_FALSE(UnpackContent(from.string(), to.string(), problem)) << bad;
        EXPECT_NE(problem.find("not a plain path"), std::string::npos) << problem;
    }
    EXPECT_FALSE(fs::exists(fs::path(dir.Path()) / "outside.txt"));
    Write(from / "content.manifest", "c.txt\nmissing.txt\n");
    EXPECT_FALSE(UnpackContent(from.string(), to.string(), problem));
    EXPECT_NE(problem.find("missing.txt"), std::string::npos) << problem;
    EXPECT_FALSE(UnpackContent((fs::path(dir.Path()) / "nothing").string(), to.string(), problem));
}

}  // namespace
}  // namespace knead
