// The knead command line: its options and the parser that fills them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace knead {

struct Options {
    bool headless = false;
    std::int64_t frames = 0;  // --frames N: stop after N frames; 0 = no limit
    double seconds = 0;       // --seconds S: stop after S seconds of game time; 0 = no limit
    std::string dataDir;      // --data-dir DIR; empty = the usual data folder
    std::optional<std::uint64_t> seed;  // --seed N; none = the app picks one
    int screenWidth = 1080;             // --screen WxH
    int screenHeight = 1920;
    std::string scene;                 // --scene NAME; empty = the normal start scene
    std::string contentDir;            // --content DIR; empty = next to the executable
    std::string replayFile;            // --replay FILE: pointer events to play back
    std::string recordFile;            // --record FILE: pointer events to write
    std::string screenshotFile;        // --screenshot FILE[@FRAME]; empty = none
    std::int64_t screenshotFrame = 0;  // the frame (from 1) to capture; 0 = the last one
    std::string quality;               // --quality [fixed-]low|medium|high; empty = settings.json or the device's
    bool frameStats = false;           // --frame-stats: the windowed run reports its frame times at exit
    bool overdraw = false;             // --overdraw: with --frame-stats, also count the fragments shaded per pixel
    // Flags the game added (GameFlag), by name ("--bot" -> "perfect"; "" for one without a
    // value). The game checks their values itself.
    std::map<std::string, std::string> gameOptions;
};

// A flag that the game (not the runtime) understands, such as the bot's. The parser accepts it
// like its own and passes the value through in Options::gameOptions.
struct GameFlag {
    std::string name;   // "--bot"
    std::string value;  // "STRATEGY"; empty for a flag without a value
    std::string help;
};

enum : int {
    kCommandLineRun = 0,    // options filled: run the app
    kCommandLineExit = 1,   // --help or --version: print `message` to stdout, exit 0
    kCommandLineError = 2,  // bad command line: print `message` to stderr, exit 2
};

// Parses argv (argv[0] is the program) into `out`. Prints nothing; returns one of the values
// above, with the text to print in `message` (one line for an error).
int ParseCommandLine(int argc, char** argv, Options& out, std::string& message,
                     const std::vector<GameFlag>& gameFlags = {});

// The text --help prints: every flag, one line each.
std::string CommandLineHelp(const std::vector<GameFlag>& gameFlags = {});

}  // namespace knead
