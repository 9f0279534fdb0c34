// Tests of the quit signals: the first sets the flag, a second one ends the process.
#include <gtest/gtest.h>

#include <csignal>

#include "engine/app/Signals.h"

namespace knead {
namespace {

TEST(SignalsTest, FirstSignalOnlyRequestsQuit) {
    InstallQuitSignalHandlers();
    for (int sig : {SIGINT, SIGTERM}) {
        ClearQuitRequest();
        EXPECT_FALSE(QuitRequested());
        std::raise(sig);
        EXPECT_TRUE(QuitRequested()) << sig;
    }
    ClearQuitRequest();
    RequestQuit();
    EXPECT_TRUE(QuitRequested());
    ClearQuitRequest();
}

TEST(SignalsDeathTest, SecondSignalEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int sig : {SIGINT, SIGTERM}) {
        EXPECT_EXIT(
            {
                InstallQuitSignalHandlers();
                ClearQuitRequest();
                std::raise(sig);
                if (!QuitRequested()) std::_Exit(3);
                std::raise(sig);
                std::_Exit(4);  // not reached when the second signal ends the process
            },
            ::testing::KilledBySignal(sig), "");
    }
}

}  // namespace
}  // namespace knead
