// One data folder serves one running game: the lock, and stale temporary files removed only
// while no other game holds the folder.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "support/TempDir.h"
#include "engine/io/DataFolderLock.h"
#include "engine/io/PrefStore.h"

using namespace knead;
using knead::test::TempDir;

namespace {
// Another game, as a child process holding the folder until told to go.
class OtherGame {
public:
    explicit OtherGame(const std::string& folder) {
        int up[2], down[2];
        if (pipe(up) != 0 || pipe(down) != 0) std::abort();
        pid_ = fork();
        if (pid_ == 0) {
            close(up[0]);
            close(down[1]);  // else the child's own copy keeps its "go" pipe open forever
            DataFolderLock lock;
            std::string error;
            char ok = lock.Acquire(folder, error) ? 'y' : 'n';
            (void)!write(up[1], &ok, 1);
            char c;
            (void)!read(down[0], &c, 1);  // until the parent closes its end
            _exit(0);
        }
        close(up[1]);
        close(down[0]);
        toChild_ = down[1];
        char ok = 'n';
        (void)!read(up[0], &ok, 1);
        close(up[0]);
        holds_ = ok == 'y';
    }
    ~OtherGame() { Quit(); }
    bool Holds() const { return holds_; }
    void Quit() {
        if (pid_ <= 0) return;
        close(toChild_);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    bool holds_ = false;
};
}  // namespace

TEST(DataFolderLock, SecondHolderIsRefusedUntilTheFirstEnds) {
    TempDir dir;
    {
        OtherGame other(dir.Path());
        ASSERT_TRUE(other.Holds());
        DataFolderLock lock;
        std::string error;
        EXPECT_FALSE(lock.Acquire(dir.Path(), error));
        EXPECT_NE(error.find("in use by another running knead"), std::string::npos) << error;
        EXPECT_NE(error.find(dir.Path()), std::string::npos) << error;
    }
    DataFolderLock lock;
    std::string error;
    EXPECT_TRUE(lock.Acquire(dir.Path(), error)) << error;
    EXPECT_TRUE(DataFolderLock::HeldHere(dir.Path()));
    // Within one process too, a folder has one holder.
    DataFolderLock again;
    EXPECT_FALSE(again.Acquire(dir.Path(), error));
    lock.Release();
    EXPECT_FALSE(DataFolderLock::HeldHere(dir.Path()));
}

// A second game's start-up must not remove the first one's save in flight; once no game holds
// the folder, leftovers are stale and go.
TEST(DataFolderLock, TemporaryFilesStayWhileAnotherGameHoldsTheFolder) {
    TempDir dir;
    const std::string path = dir.File("prefs.json");
    std::ofstream(path) << "{\"coins\": {\"int\": 3}}";
    const std::string inFlight = path + ".tmp.Ab12Cd";
    {
        OtherGame other(dir.Path());
        ASSERT_TRUE(other.Holds());
        std::ofstream(inFlight) << "{\"coins\": {\"in";
        PrefStore store;
        EXPECT_TRUE(store.Open(path));
        EXPECT_EQ(store.GetInt("coins"), 3);
        EXPECT_TRUE(std::filesystem::exists(inFlight));
    }
    PrefStore store;
    EXPECT_TRUE(store.Open(path));
    EXPECT_FALSE(std::filesystem::exists(inFlight));
    // And the folder's own holder cleans up as well.
    std::ofstream(inFlight) << "x";
    DataFolderLock lock;
    std::string error;
    ASSERT_TRUE(lock.Acquire(dir.Path(), error)) << error;
    EXPECT_TRUE(store.Open(path));
    EXPECT_FALSE(std::filesystem::exists(inFlight));
}
