// Command-line parsing for knead: flags with values ("--frames 10" or "--frames=10"), checked.
#include "engine/app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>
#include <string_view>
#include <vector>

#include "engine/app/AppInfo.h"

namespace knead {

namespace {

// Turns argv into Options, or into a message and a result code. ParseCommandLine walks the
// arguments once, looks each name up in kFlags and then in the game's flags, and finds the value
// after '=' or in the next argument. Apply checks a built-in flag's value and stores it, using the
// Parse helpers for numbers, sizes and screenshots. The first problem ends the parse, and checks
// that compare two flags wait until the loop is done. CommandLineHelp prints from the same table.
constexpr int kMaxScreenSide = 16384;

// from_chars skips no spaces and reports overflow, and ptr must reach the end, so "10" passes
// while "10x", " 10" and a number too big for T fail. After "10x" out already holds 10, so use it
// only on true.
template <typename T>
bool ParseInteger(std::string_view text, T& out) {
    if (text.empty() || text[0] == '+' || text[0] == '-') return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Decimal numbers in the C locale whatever the process locale (no from_chars for double in
// every standard library we build with).
bool ParseNumber(std::string_view text, double& out) {
    if (text.empty() || text[0] == '+' || text[0] == '-' || text[0] == ' ') return false;
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    // A number must have been read and nothing may be left over: "2.5" passes, while "2.5s" stops
    // at the 's' and fails.
    if (in.fail() || in.peek() != std::char_traits<char>::eof()) return false;
    out = value;
    return true;
}

bool ParseScreen(std::string_view text, int& width, int& height) {
    size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    // Parsed into locals so that width and height change together or not at all. "1080x1920"
    // splits at index 4; "10x20x30" fails because its second part is "20x30".
    int w = 0;
    int h = 0;
    if (!ParseInteger(text.substr(0, x), w) || !ParseInteger(text.substr(x + 1), h)) return false;
    if (w < 1 || h < 1 || w > kMaxScreenSide || h > kMaxScreenSide) return false;
    width = w;
    height = h;
    return true;
}

// FILE or FILE@FRAME. Text after the last '@' names a frame unless it looks like part of a file
// name (holds '/' or '.'), so "me@home.png" stays a file while "shot.png@x" is an error.
bool ParseScreenshot(std::string_view text, std::string& file, std::int64_t& frame,
                     std::string& problem) {
    size_t at = text.rfind('@');
    std::string_view name = text;
    // 0 means no frame was given; the check below refuses anything under 1, so the two cannot be
    // confused. This also clears a frame left by an earlier --screenshot.
    frame = 0;
    if (at != std::string_view::npos) {
        std::string_view tail = text.substr(at + 1);
        if (tail.find_first_of("/.") == std::string_view::npos) {
            // "shot.png@120" gives the name "shot.png" and frame 120; "shot.png@" has an empty
            // tail, which ParseInteger refuses.
            name = text.substr(0, at);
            if (!ParseInteger(tail, frame) || frame < 1) {
                problem = "--screenshot: frame \"" + std::string(tail) +
                          "\" after '@' must be a whole number from 1";
                return false;
            }
        }
    }
    if (name.empty()) {
        problem = "--screenshot needs a file name (FILE or FILE@FRAME)";
        return false;
    }
    file = std::string(name);
    return true;
}

struct FlagInfo {
    const char* name;
    const char* value;  // nullptr for a flag without value
    const char* help;
};

constexpr FlagInfo kFlags[] = {
    {"--headless", nullptr, "run without window or sound device, with a fixed frame time"},
    {"--frames", "N", "stop after N frames"},
    {"--seconds", "S", "stop after S seconds of game time (decimals allowed)"},
    {"--data-dir", "DIR", "keep player data (prefs.json, device id) in DIR"},
    {"--seed", "N", "seed the shared random generator with N (0 to 2^64-1)"},
    {"--screen", "WxH", "screen size in pixels (default 1080x1920)"},
    {"--scene", "NAME", "start in scene NAME"},
    {"--content", "DIR", "load game content from DIR (default: next to the executable)"},
    {"--replay", "FILE", "play back the timed pointer events in FILE"},
    {"--record", "FILE", "write the timed pointer events of this run to FILE"},
    {"--screenshot", "FILE[@FRAME]", "save a PNG of frame FRAME (from 1; default: the last)"},
    {"--quality", "LEVEL", "rendering quality to start at: low, medium or high (default: the device's); fixed-LEVEL keeps it"},
    {"--frame-stats", nullptr, "windowed: print frame times, the worst frame, what each moment of play draws and peak memory at exit"},
    {"--overdraw", nullptr, "with --frame-stats: also measure overdraw in every 30th frame (an extra counting render)"},
    {"--version", nullptr, "print the version and exit"},
    {"--help", nullptr, "print this help and exit"},
};

const FlagInfo* FindFlag(std::string_view name) {
    for (const FlagInfo& flag : kFlags) {
        if (name == flag.name) return &flag;
    }
    return nullptr;
}

// Applies one flag and its value; returns an error text, empty when fine.
std::string Apply(std::string_view flag, const std::string& value, Options& out) {
    auto bad = [&](const char* expected) {
        return std::string(flag) + ": \"" + value + "\" is not " + expected;
    };
    if (flag == "--frames") {
        if (!ParseInteger(value, out.frames) || out.frames < 1) return bad("a whole number from 1");
    } else if (flag == "--seconds") {
        if (!ParseNumber(value, out.seconds) || !std::isfinite(out.seconds) || out.seconds <= 0) {
            return bad("a number of seconds above 0");
        }
    } else if (flag == "--seed") {
        std::uint64_t seed = 0;
        if (!ParseInteger(value, seed)) return bad("a whole number from 0 to 18446744073709551615");
        out.seed = seed;
    } else if (flag == "--screen") {
        if (!ParseScreen(value, out.screenWidth, out.screenHeight)) {
            return bad("a size WxH with sides from 1 to 16384 (like 1080x1920)");
        }
    } else if (flag == "--screenshot") {
        std::string problem;
        if (!ParseScreenshot(value, out.screenshotFile, out.screenshotFrame, problem)) {
            return problem;
        }
    } else if (flag == "--quality") {
        const std::string level = value.rfind("fixed-", 0) == 0 ? value.substr(6) : value;
        if (level != "low" && level != "medium" && level != "high")
            return bad("low, medium or high, or fixed-low, fixed-medium or fixed-high");
        out.quality = value;
    } else if (value.empty()) {
        return std::string(flag) + " needs a non-empty value";
    } else if (flag == "--data-dir") {
        out.dataDir = value;
    } else if (flag == "--scene") {
        out.scene = value;
    } else if (flag == "--content") {
        out.contentDir = value;
    } else if (flag == "--replay") {
        out.replayFile = value;
    } else if (flag == "--record") {
        out.recordFile = value;
    }
    return {};
}

}  // namespace

std::string CommandLineHelp(const std::vector<GameFlag>& gameFlags) {
    std::string text =
        "Usage: knead [options]\n"
        "Knead: bake a loaf to each customer's order.\n\n"
        "Options (a value may also follow '=', as in --frames=100):\n";
    auto line = [&text](const std::string& name, const char* value, const std::string& help) {
        std::string left = "  " + name;
        if (value && *value) left += std::string(" ") + value;
        // Help texts start after 28 characters: "  --frames N" is 12 long and gets 16 spaces. A
        // left part of 28 or more gets two spaces, so the texts never run together.
        if (left.size() < 28)
            left.resize(28, ' ');
        else
            left += "  ";
        text += left + help + "\n";
    };
    for (const FlagInfo& flag : kFlags) line(flag.name, flag.value, flag.help);
    for (const GameFlag& flag : gameFlags) line(flag.name, flag.value.c_str(), flag.help);
    text += "\nExit status: 0 when the run ends normally, 2 for a bad command line.\n";
    return text;
}

int ParseCommandLine(int argc, char** argv, Options& out, std::string& message,
                     const std::vector<GameFlag>& gameFlags) {
    out = Options{};
    message.clear();
    auto fail = [&](std::string text) {
        message = "knead: " + text + " (see knead --help)";
        return kCommandLineError;
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        std::string_view name = arg;
        std::optional<std::string> inlineValue;
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = std::string(arg.substr(eq + 1));
        }
        const FlagInfo* flag = FindFlag(name);
        const GameFlag* gameFlag = nullptr;
        for (const GameFlag& g : gameFlags)
            if (!flag && name == g.name) gameFlag = &g;
        if (gameFlag) {
            // The game's own flags: read like ours, their values checked by the game.
            std::string value;
            if (gameFlag->value.empty()) {
                if (inlineValue) return fail(std::string(name) + " takes no value");
            } else if (inlineValue) {
                value = *inlineValue;
            } else {
                if (i + 1 >= argc || !argv[i + 1] || std::string_view(argv[i + 1]).rfind("--", 0) == 0)
                    return fail(std::string(name) + " needs a value (" + gameFlag->value + ")");
                value = argv[++i];
            }
            if (!gameFlag->value.empty() && value.empty()) return fail(std::string(name) + " needs a non-empty value");
            out.gameOptions[gameFlag->name] = value;
            continue;
        }
        if (!flag) {
            if (arg.rfind("-", 0) == 0) return fail("unknown option \"" + std::string(name) + "\"");
            return fail("unexpected argument \"" + std::string(arg) + "\"");
        }
        if (!flag->value) {
            if (inlineValue) return fail(std::string(name) + " takes no value");
            if (name == "--help") {
                message = CommandLineHelp(gameFlags);
                return kCommandLineExit;
            }
            if (name == "--version") {
                message = "knead " + AppVersion() + "\n";
                return kCommandLineExit;
            }
            if (name == "--frame-stats") out.frameStats = true;
            else if (name == "--overdraw") out.overdraw = true;
            else out.headless = true;  // --headless, the only other flag without a value
            continue;
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else {
            // A following flag is not taken as the value: "--data-dir --headless" is a mistake.
            if (i + 1 >= argc || !argv[i + 1] ||
                std::string_view(argv[i + 1]).rfind("--", 0) == 0) {
                return fail(std::string(name) + " needs a value (" + flag->value + ")");
            }
            value = argv[++i];
        }
        if (std::string problem = Apply(name, value, out); !problem.empty()) return fail(problem);
    }
    if (out.frames > 0 && out.screenshotFrame > out.frames) {
        return fail("--screenshot frame " + std::to_string(out.screenshotFrame) +
                    " comes after the last frame (--frames " + std::to_string(out.frames) + ")");
    }
    if (out.headless && !out.screenshotFile.empty()) {
        // A headless run draws nothing: a screenshot of it would be an empty promise.
        return fail("--screenshot needs a window; a headless run draws nothing (leave out --headless; "
                    "SDL_VIDEODRIVER=offscreen draws without a display)");
    }
    if (!out.replayFile.empty() && out.replayFile == out.recordFile) {
        return fail("--replay and --record name the same file \"" + out.replayFile + "\"");
    }
    return kCommandLineRun;
}

}  // namespace knead
