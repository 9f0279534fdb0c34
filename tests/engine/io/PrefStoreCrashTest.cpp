// Kills a process in the middle of saving, again and again, and checks the file is always whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "engine/base/Log.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/PrefStore.h"
#include "support/TempDir.h"

namespace knead {
namespace {

// About 400 KB of text, so that a save takes long enough to be caught half-way.
std::string LargeContents(char tag) {
    PrefStore store;
    for (int i = 0; i < 3000; ++i) {
        store.SetString("key" + std::to_string(i), std::string(100, tag) + std::to_string(i));
    }
    store.SetInt("which", tag);
    return store.ToJsonText();
}

TEST(PrefStoreCrashTest, KillDuringSaveLeavesTheOldOrTheNewFileWhole) {
    knead::test::TempDir dir;
    const std::string path = dir.File("prefs.json");
    // Both stores are ready before the fork, so a child starts saving at once.
    PrefStore storeA;
    PrefStore storeB;
    storeA.Open(path);
    storeB.Open(path);
    storeA.LoadJsonText(LargeContents('a'), nullptr);
    storeB.LoadJsonText(LargeContents('b'), nullptr);
    const std::string contentsA = storeA.ToJsonText();
    const std::string contentsB = storeB.ToJsonText();
    ASSERT_NE(contentsA, contentsB);

    // Kill moments are spread over a few saves' time, measured here on this disk.
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE((i % 2 ? storeA : storeB).Save());
    auto saveMicros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count() /
                      4;
    ASSERT_EQ(ReadFile(path), contentsA);

    std::random_device seedSource;
    const unsigned seed = seedSource();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<long long> delayMicros(0, 4 * saveMicros + 500);
    RecordProperty("seed", static_cast<int>(seed));
    RecordProperty("save_micros", static_cast<int>(saveMicros));

    int sawA = 0;
    int sawB = 0;
    int leftUnfinished = 0;
    for (int round = 0; round < 50; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves B, A, B, A, ... until killed; it never exits on its own.
            Log::SetQuiet(true);
            for (;;) {
                storeB.Save();
                storeA.Save();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

        std::optional<std::string> now = ReadFile(path);
        ASSERT_TRUE(now.has_value()) << "prefs.json vanished in round " << round;
        if (*now == contentsA) {
            ++sawA;
        } else if (*now == contentsB) {
            ++sawB;
        } else {
            FAIL() << "prefs.json holds neither version whole after round " << round << " ("
                   << now->size() << " bytes; seed " << seed << ")";
        }
        leftUnfinished += RemoveStaleTempFiles(path) > 0 ? 1 : 0;
    }
    // The child must really have been saving, or the rounds above proved nothing.
    EXPECT_GT(sawB, 0) << "seed " << seed;
    RecordProperty("rounds_old_a", sawA);
    RecordProperty("rounds_new_b", sawB);
    RecordProperty("rounds_killed_mid_save", leftUnfinished);

    PrefStore store;
    EXPECT_TRUE(store.Open(path));
    EXPECT_EQ(store.Keys().size(), 3001u);
}

}  // namespace
}  // namespace knead
