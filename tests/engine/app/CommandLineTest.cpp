// Tests of the knead command line: accepted forms, refused ones, help and version.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/app/AppInfo.h"
#include "engine/app/CommandLine.h"

namespace knead {
namespace {

// Builds the argument array that main would receive: the program name first, then the arguments,
// then a null pointer that the count leaves out. Parse({"--frames", "5"}) hands over a count of 3
// and four pointers.
int Parse(std::vector<std::string> args, Options& out, std::string& message) {
    args.insert(args.begin(), "knead");
    std::vector<char*> argv;
    // The pointers refer to the strings inside args, so they are taken only after the insertion
    // above, which moves those strings. Nothing may be added to args from here on.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return ParseCommandLine(static_cast<int>(args.size()), argv.data(), out, message);
}

TEST(CommandLineTest, DefaultsWithoutArguments) {
    Options o;
    o.headless = true;  // must be reset by the parser
    // Both outputs start out dirty, so the test fails if the parser only writes the fields it was
    // given a flag for.
    std::string message = "stale";
    EXPECT_EQ(Parse({}, o, message), kCommandLineRun);
    EXPECT_TRUE(message.empty());
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.frames, 0);
    EXPECT_EQ(o.seconds, 0);
    // The seed is optional because 0 is a valid seed: "not given" and "--seed 0" must stay
    // distinguishable.
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_EQ(o.screenWidth, 1080);
    EXPECT_EQ(o.screenHeight, 1920);
    EXPECT_TRUE(o.screenshotFile.empty());
    EXPECT_EQ(o.screenshotFrame, 0);
}

TEST(CommandLineTest, AcceptedArguments) {
    struct Case {
        std::vector<std::string> args;
        std::function<bool(const Options&)> check;
    };
    const std::vector<Case> cases = {
        {{"--headless"}, [](const Options& o) { return o.headless; }},
        {{"--frame-stats"}, [](const Options& o) { return o.frameStats && !o.headless; }},
        {{"--frames", "600"}, [](const Options& o) { return o.frames == 600; }},
        {{"--frames=5"}, [](const Options& o) { return o.frames == 5; }},
        {{"--seconds", "2.5"}, [](const Options& o) { return o.seconds == 2.5; }},
        {{"--seconds", "1e1"}, [](const Options& o) { return o.seconds == 10; }},
        {{"--seed", "0"}, [](const Options& o) { return o.seed == 0u; }},
        {{"--seed", "18446744073709551615"},
         [](const Options& o) { return o.seed == 18446744073709551615ull; }},
        {{"--screen", "720x1280"},
         [](const Options& o) { return o.screenWidth == 720 && o.screenHeight == 1280; }},
        {{"--data-dir", "/tmp/k d"}, [](const Options& o) { return o.dataDir == "/tmp/k d"; }},
        {{"--scene", "MAIN"}, [](const Options& o) { return o.scene == "MAIN"; }},
        {{"--content", "out/content"},
         [](const Options& o) { return o.contentDir == "out/content"; }},
        {{"--replay", "in.json", "--record", "out.json"},
         [](const Options& o) { return o.replayFile == "in.json" && o.recordFile == "out.json"; }},
        {{"--screenshot", "shot.png"},
         [](const Options& o) { return o.screenshotFile == "shot.png" && o.screenshotFrame == 0; }},
        {{"--screenshot", "shot.png@30"},
         [](const Options& o) {
             return o.screenshotFile == "shot.png" && o.screenshotFrame == 30;
         }},
        {{"--screenshot", "me@home.png"},
         [](const Options& o) {
             return o.screenshotFile == "me@home.png" && o.screenshotFrame == 0;
         }},
        {{"--screenshot", "a@b/shot.png@7"},
         [](const Options& o) {
             return o.screenshotFile == "a@b/shot.png" && o.screenshotFrame == 7;
         }},
        {{"--frames", "10", "--screenshot", "s.png@10"},
         [](const Options& o) { return o.screenshotFrame == 10; }},
        {{"--frames", "1", "--frames", "2"}, [](const Options& o) { return o.frames == 2; }},
        {{"--quality", "low"}, [](const Options& o) { return o.quality == "low"; }},
        {{"--quality", "fixed-high"}, [](const Options& o) { return o.quality == "fixed-high"; }},
        {{"--frame-stats", "--overdraw"}, [](const Options& o) { return o.frameStats && o.overdraw; }},
        {{"--quality=high"}, [](const Options& o) { return o.quality == "high"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        Options o;
        std::string message;
        EXPECT_EQ(Parse(c.args, o, message), kCommandLineRun) << message;
        EXPECT_TRUE(c.check(o));
    }
}

TEST(CommandLineTest, RefusedArgumentsGiveOneClearMessage) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--fast"}, "unknown option \"--fast\""},
        {{"-h"}, "unknown option \"-h\""},
        {{"--fast=1"}, "unknown option \"--fast\""},
        {{"level1"}, "unexpected argument \"level1\""},
        {{"--frames"}, "--frames needs a value (N)"},
        {{"--data-dir", "--headless"}, "--data-dir needs a value (DIR)"},
        {{"--frames", "0"}, "--frames: \"0\" is not a whole number from 1"},
        {{"--frames", "-3"}, "--frames: \"-3\""},
        {{"--frames", "12abc"}, "--frames: \"12abc\""},
        {{"--frames", "99999999999999999999"}, "--frames: \"99999999999999999999\""},
        {{"--frames="}, "--frames: \"\""},
        {{"--seconds", "0"}, "--seconds: \"0\""},
        {{"--seconds", "-1"}, "--seconds: \"-1\""},
        {{"--seconds", "inf"}, "--seconds: \"inf\""},
        {{"--seconds", "nan"}, "--seconds: \"nan\""},
        {{"--seconds", "1e999"}, "--seconds: \"1e999\""},
        {{"--seconds", "2,5"}, "--seconds: \"2,5\""},
        {{"--seconds", " 2"}, "--seconds: \" 2\""},
        {{"--seed", "-1"}, "--seed: \"-1\""},
        {{"--seed", "18446744073709551616"}, "--seed: \"18446744073709551616\""},
        {{"--screen", "1080"}, "--screen: \"1080\""},
        {{"--screen", "0x1920"}, "--screen: \"0x1920\""},
        {{"--screen", "1080x"}, "--screen: \"1080x\""},
        {{"--screen", "100000x100"}, "--screen: \"100000x100\""},
        {{"--screen", "10x10x10"}, "--screen: \"10x10x10\""},
        {{"--scene", ""}, "--scene needs a non-empty value"},
        {{"--data-dir="}, "--data-dir needs a non-empty value"},
        {{"--screenshot", "@5"}, "--screenshot needs a file name"},
        {{"--screenshot", "shot.png@"}, "--screenshot: frame \"\""},
        {{"--screenshot", "shot.png@0"}, "--screenshot: frame \"0\""},
        {{"--screenshot", "shot.png@x"}, "--screenshot: frame \"x\""},
        {{"--frames", "10", "--screenshot", "s.png@11"}, "frame 11 comes after the last frame"},
        {{"--replay", "a.json", "--record", "a.json"}, "name the same file \"a.json\""},
        {{"--headless", "--screenshot", "s.png"}, "--screenshot needs a window; a headless run draws nothing"},
        {{"--screenshot", "s.png@3", "--headless"}, "--screenshot needs a window"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--frame-stats=1"}, "--frame-stats takes no value"},
        {{"--quality", "ultra"}, "--quality: \"ultra\" is not low, medium or high"},
        {{"--quality", "fixed-ultra"}, "--quality: \"fixed-ultra\" is not low, medium or high"},
        {{"--quality", "High"}, "--quality: \"High\""},
        {{"--quality="}, "--quality: \"\""},
        {{"--help", "--bogus"}, ""},                            // help wins when it comes first...
        {{"--bogus", "--help"}, "unknown option \"--bogus\""},  // ...and not after an error
    };
    for (const auto& [args, fragment] : cases) {
        SCOPED_TRACE(args.front());
        Options o;
        std::string message;
        int result = Parse(args, o, message);
        if (fragment.empty()) {
            EXPECT_EQ(result, kCommandLineExit);
            continue;
        }
        EXPECT_EQ(result, kCommandLineError);
        EXPECT_NE(message.find(fragment), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << "one line: " << message;
        EXPECT_EQ(message.rfind("knead: ", 0), 0u) << message;
    }
}

TEST(CommandLineTest, HelpListsEveryFlagAndVersionPrintsTheVersion) {
    Options o;
    std::string message;
    EXPECT_EQ(Parse({"--help"}, o, message), kCommandLineExit);
    // Without game flags the printed help must be exactly what CommandLineHelp returns for no
    // arguments.
    EXPECT_EQ(message, CommandLineHelp());
    // The entries carry the value placeholders too, so the help has to show what each flag
    // expects. The last one is not a flag but the default screen size, which ties the help to the
    // 1080 and 1920 checked in the defaults test.
    for (const char* flag :
         {"--headless", "--frames N", "--seconds S", "--data-dir DIR", "--seed N", "--screen WxH",
          "--scene NAME", "--content DIR", "--replay FILE", "--record FILE",
          "--screenshot FILE[@FRAME]", "--quality LEVEL", "--version", "--help", "1080x1920"}) {
        EXPECT_NE(message.find(flag), std::string::npos) << flag;
    }
    // The flag in front shows that --version also works after accepted arguments, and that it ends
    // the run instead of starting it.
    EXPECT_EQ(Parse({"--headless", "--version"}, o, message), kCommandLineExit);
    EXPECT_EQ(message, "knead " + AppVersion() + "\n");
}

}  // namespace
}  // namespace knead
