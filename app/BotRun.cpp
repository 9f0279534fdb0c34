// Runs the app with the bot attached: the bot looks after every frame, the run ends when it is
// done (or at --frames / --seconds), and its summary closes the output.
#include "app/BotRun.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "engine/app/AppRunner.h"
#include "engine/backends/gl/Screenshot.h"
#include "engine/ui/Screen.h"
#include "game/bot/Bot.h"

namespace knead {

namespace {

// Game seconds a bot run may last when nothing else limits it; the watchdog ends a stuck run
// long before. A monkey has no watchdog, so it stops after a minute unless told otherwise.
constexpr double kBotRunLimitSeconds = 6 * 3600.0;
constexpr double kMonkeyDefaultSeconds = 60.0;
const char* const kStuckScreenshot = "knead-bot-stuck.png";

// Whether the run will have a window: asked for and a display present. Screenshots are only
// tried then, since reading pixels needs the window's GL context.
bool ExpectWindow(const Options& options) {
    if (options.headless) return false;
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

bool ParseLevels(const std::string& text, int& levels) {
    if (text.empty() || text[0] == '+' || text[0] == '-') return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), levels);
    return ec == std::errc() && ptr == text.data() + text.size() && levels >= 1;
}

}  // namespace

std::vector<GameFlag> BotFlags() {
    return {
        {"--bot", "STRATEGY", "let the bot play: " + BotStrategyNames()},
        {"--levels", "N", "with --bot: stop after N finished levels"},
    };
}

bool CheckBotFlags(const Options& options, std::string& message) {
    auto bot = options.gameOptions.find("--bot");
    auto levels = options.gameOptions.find("--levels");
    BotStrategy strategy;
    int n = 0;
    if (bot != options.gameOptions.end() && !ParseBotStrategy(bot->second, strategy)) {
        message = "knead: --bot: \"" + bot->second + "\" is not one of " + BotStrategyNames() + " (see knead --help)";
        return false;
    }
    if (levels != options.gameOptions.end()) {
        if (!ParseLevels(levels->second, n)) {
            message = "knead: --levels: \"" + levels->second + "\" is not a whole number from 1 (see knead --help)";
            return false;
        }
        if (bot == options.gameOptions.end()) {
            message = "knead: --levels needs --bot (see knead --help)";
            return false;
        }
    }
    if (bot != options.gameOptions.end() && !options.replayFile.empty()) {
        // Both would press at once; a recorded bot run replays without the bot.
        message = "knead: --bot and --replay cannot be used together (see knead --help)";
        return false;
    }
    return true;
}

int RunGame(const Options& given) {
    auto bot = given.gameOptions.find("--bot");
    if (bot == given.gameOptions.end()) return RunApp(given);

    Bot::Config config;
    ParseBotStrategy(bot->second, config.strategy);
    if (auto levels = given.gameOptions.find("--levels"); levels != given.gameOptions.end())
        ParseLevels(levels->second, config.levels);
    config.seed = given.seed ? *given.seed : 1;
    Options options = given;
    if (options.frames == 0 && options.seconds <= 0)
        options.seconds = config.strategy == BotStrategy::Monkey ? kMonkeyDefaultSeconds : kBotRunLimitSeconds;

    Bot player(config);
    bool windowed = ExpectWindow(options);
    player.SetScreenshotSaver([windowed]() -> std::string {
        if (!windowed) return {};
        std::string error;
        if (!Screenshot::Capture(kStuckScreenshot, Screen::Width(), Screen::Height(), error)) {
            std::fprintf(stderr, "knead bot: no screenshot: %s\n", error.c_str());
            return {};
        }
        return kStuckScreenshot;
    });
    RunSummary summary;
    int code = RunApp(options, &summary, [&](World& world, int64_t frame) { player.AfterFrame(world, frame); });
    const char* end = "quit";
    if (options.frames > 0 && summary.frames >= options.frames) end = "frames";
    else if (options.seconds > 0 && summary.gameSeconds + 1e-9 >= options.seconds) end = "seconds";
    player.Finish(summary.frames, end);
    return code != 0 ? code : player.ExitCode();
}

}  // namespace knead
