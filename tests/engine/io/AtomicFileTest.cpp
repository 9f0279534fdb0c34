// Tests of whole-file reads, atomic replacement and clean-up of unfinished writes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/io/AtomicFile.h"
#include "support/TempDir.h"

namespace knead {
namespace {

using knead::test::TempDir;

// Exercises whole-file reading and atomic replacement on a real temporary folder. Beyond contents
// and return values, the tests compare the folder's entries, since a write goes through a
// temporary file beside the target that must be gone afterwards, whether the write succeeded or
// failed. This helper returns just the permission bits, without the file type that stat mixes into
// the mode.
mode_t PermissionsOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(AtomicFileTest, WritesAndReplacesWholeContentsWithoutLeftovers) {
    TempDir dir;
    std::string path = dir.File("data.bin");
    // The explicit length keeps the bytes after the embedded null, which would otherwise end the
    // string at "a".
    const std::string binary("a\0b\n\xff", 5);
    // The order matters: the empty string must truncate the earlier five bytes, and the long one
    // must grow the file again.
    for (const std::string& contents : {binary, std::string(), std::string(100000, 'x')}) {
        std::string error;
        ASSERT_TRUE(WriteFileAtomic(path, contents, &error)) << error;
        std::optional<std::string> back = ReadFile(path);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, contents);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"data.bin"});
    }
}

TEST(AtomicFileTest, NewFilesArePrivateAndReplacedFilesKeepTheirPermissions) {
    TempDir dir;
    std::string path = dir.File("prefs.json");
    ASSERT_TRUE(WriteFileAtomic(path, "one", nullptr));
    EXPECT_EQ(PermissionsOf(path), 0600u);
    // A mode unlike the 0600 of new files, so the next write shows whether the old file's mode was
    // carried over.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_TRUE(WriteFileAtomic(path, "two", nullptr));
    EXPECT_EQ(PermissionsOf(path), 0644u);
}

TEST(AtomicFileTest, FailureLeavesTargetAndFolderUntouched) {
    TempDir dir;
    std::string error;
    // The parent folder does not exist, and WriteFileAtomic does not create it.
    EXPECT_FALSE(WriteFileAtomic(dir.File("missing/file.txt"), "x", &error));
    EXPECT_NE(error.find("missing/file.txt"), std::string::npos) << error;
    EXPECT_TRUE(dir.Entries().empty());

    // A folder in the way cannot be replaced by a file; the temporary file must go again.
    std::filesystem::create_directories(dir.File("taken/inner"));
    error.clear();
    EXPECT_FALSE(WriteFileAtomic(dir.File("taken"), "x", &error));
    // The error names the rename step, so the temporary file had already been written and the
    // entries check below covers its removal.
    EXPECT_NE(error.find("rename"), std::string::npos) << error;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"taken"});
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("taken/inner")));

    EXPECT_FALSE(WriteFileAtomic("", "x", &error));
}

TEST(AtomicFileTest, ReadFileReportsWhatFailed) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(ReadFile(dir.File("absent.txt"), &error).has_value());
    EXPECT_NE(error.find("absent.txt"), std::string::npos) << error;
    error.clear();
    // A folder can exist and still not be read as a file; that is an error, not empty contents.
    EXPECT_FALSE(ReadFile(dir.Path(), &error).has_value());
    EXPECT_FALSE(error.empty());
}

TEST(AtomicFileTest, RemovesOnlyTheTargetsOwnUnfinishedWrites) {
    TempDir dir;
    for (const char* name :
         {"prefs.json", "prefs.json.tmp.a1B2c3", "prefs.json.tmp.zzzzzz", "prefs.json.tmp.toolong",
          "prefs.json.corrupt", "other.json.tmp.abcdef"}) {
        std::ofstream(dir.File(name)) << "x";
    }
    // Only the two names with exactly six characters after ".tmp." go. "toolong" has seven, and
    // the other file's leftover belongs to a different target.
    EXPECT_EQ(RemoveStaleTempFiles(dir.File("prefs.json")), 2);
    EXPECT_EQ(dir.Entries(),
              (std::vector<std::string>{"other.json.tmp.abcdef", "prefs.json", "prefs.json.corrupt",
                                        "prefs.json.tmp.toolong"}));
    // A folder that does not exist counts as nothing to remove.
    EXPECT_EQ(RemoveStaleTempFiles(dir.File("nowhere/prefs.json")), 0);
}

// A link in place of one of the game's own files is refused, whatever it points at: the
// target is neither created, appended to nor cut short, and the error names the link.
TEST(AtomicFileTest, OwnFilesAreNotOpenedThroughASymbolicLink) {
    TempDir outside;
    TempDir data;
    outside.Write("kept.txt", "the player's notes\n");
    struct Case {
        const char* target;
        int flags;
    } cases[] = {
        {"kept.txt", O_WRONLY | O_CREAT | O_APPEND},
        {"kept.txt", O_WRONLY | O_CREAT | O_TRUNC},
        {"kept.txt", O_RDWR | O_CREAT},
        {"new.txt", O_RDWR | O_CREAT},  // a dangling link would create its target
    };
    for (const Case& c : cases) {
        const std::string link = data.File("own.file");
        std::filesystem::remove(link);
        std::filesystem::create_symlink(outside.File(c.target), link);
        std::string error;
        EXPECT_EQ(OpenOwnFile(link, c.flags, 0600, &error), -1) << c.target;
        EXPECT_NE(error.find(link + " is a symbolic link"), std::string::npos) << error;
        EXPECT_EQ(*ReadFile(outside.File("kept.txt")), "the player's notes\n") << c.target;
        EXPECT_FALSE(std::filesystem::exists(outside.File("new.txt"))) << c.target;
    }
    // A plain file (or none yet) opens as asked.
    std::filesystem::remove(data.File("own.file"));
    std::string error;
    int fd = OpenOwnFile(data.File("own.file"), O_WRONLY | O_CREAT | O_APPEND, 0600, &error);
    ASSERT_GE(fd, 0) << error;
    ::close(fd);
    EXPECT_EQ(PermissionsOf(data.File("own.file")), 0600u);
}

}  // namespace
}  // namespace knead
