// Flags the game adds to the command line: read like the runtime's own and passed through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/CommandLine.h"

namespace knead {
namespace {

// The three texts are the flag, the placeholder for its value and the help line. An empty
// placeholder means that the flag takes no value, which is why "--demo=1" is refused further down.
const std::vector<GameFlag> kGameFlags = {
    {"--bot", "STRATEGY", "let the bot play"},
    {"--levels", "N", "levels to play"},
    {"--demo", "", "a flag without a value"},
};

// Builds a main-style argument array and passes the game's list as the extra parameter. Without
// that parameter the parser knows the runtime's flags alone.
int ParseWith(std::vector<std::string> args, Options& out, std::string& message) {
    args.insert(args.begin(), "knead");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return ParseCommandLine(static_cast<int>(args.size()), argv.data(), out, message, kGameFlags);
}

// The map is the complete expected content of gameOptions, compared whole, so a runtime flag
// leaking into it fails the test as well.
struct Accepted {
    std::vector<std::string> args;
    std::map<std::string, std::string> game;
};

class GameFlagAcceptedTest : public ::testing::TestWithParam<Accepted> {};

TEST_P(GameFlagAcceptedTest, ValuesPassThrough) {
    Options o;
    std::string message;
    // Stops here on a refusal, because the options of a failed parse say nothing about passing
    // values through.
    ASSERT_EQ(ParseWith(GetParam().args, o, message), kCommandLineRun) << message;
    EXPECT_EQ(o.gameOptions, GetParam().game);
}

// Runtime flags may stand between the game's flags and are left out of the map. A repeated flag
// keeps its last value, so "wrong" then "random" gives "random", and a flag without a value is
// present with an empty text.
INSTANTIATE_TEST_SUITE_P(
    Forms, GameFlagAcceptedTest,
    ::testing::Values(Accepted{{"--headless", "--bot", "perfect", "--levels", "1", "--seconds", "40"},
                               {{"--bot", "perfect"}, {"--levels", "1"}}},
                      Accepted{{"--bot=monkey"}, {{"--bot", "monkey"}}},
                      Accepted{{"--bot", "wrong", "--bot", "random"}, {{"--bot", "random"}}},
                      Accepted{{"--demo", "--frames", "5"}, {{"--demo", ""}}},
                      Accepted{{"--frames", "5"}, {}}));

TEST(GameFlagTest, MistakesAreRefusedLikeTheRuntimesOwn) {
    // These follow the rules of the runtime's own flags, including the one that a following flag
    // does not serve as a value.
    const std::vector<std::vector<std::string>> refused = {
        {"--bot"},                   // no value
        {"--bot", "--headless"},     // a flag is not a value
        {"--bot="},                  // empty value
        {"--demo=1"},                // takes no value
        {"--shop", "x"},             // not a flag of either
    };
    for (const auto& args : refused) {
        Options o;
        std::string message;
        EXPECT_EQ(ParseWith(args, o, message), kCommandLineError) << args.front();
        EXPECT_FALSE(message.empty());
    }
    // Without the game's list its flags are unknown.
    Options o;
    std::string message;
    std::vector<std::string> args = {"knead", "--bot", "perfect"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    EXPECT_EQ(ParseCommandLine(3, argv.data(), o, message), kCommandLineError);
}

TEST(GameFlagTest, HelpListsTheGamesFlags) {
    Options o;
    std::string message;
    ASSERT_EQ(ParseWith({"--help"}, o, message), kCommandLineExit);
    EXPECT_NE(message.find("--bot STRATEGY"), std::string::npos);
    EXPECT_NE(message.find("let the bot play"), std::string::npos);
    EXPECT_NE(message.find("--levels N"), std::string::npos);
    // Equality with the text built from the same list shows that --help uses the game's flags and
    // not the plain help.
    EXPECT_EQ(message, CommandLineHelp(kGameFlags));
}

}  // namespace
}  // namespace knead
