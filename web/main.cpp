// knead in the browser: the entry point of the web build. Parses the command line the page
// makes from its address, attaches the bot when asked (?bot=perfect&levels=N&seed=S, on a
// temporary save of its own) and starts the browser's frame loop.
#include <cstdio>
#include <memory>
#include <string>

#include "app/BotRun.h"
#include "engine/app/CommandLine.h"
#include "engine/backends/web/WebRunner.h"
#include "game/bot/Bot.h"

namespace {
// Not the persisted /data the page mounts from IndexedDB: plain memory of this page.
constexpr const char* kBotDataDir = "/bot-data";
}  // namespace

int main(int argc, char** argv) {
    knead::Options options;
    std::string message;
    int parsed = knead::ParseCommandLine(argc, argv, options, message, knead::BotFlags());
    if (parsed == knead::kCommandLineExit) {
        std::printf("%s\n", message.c_str());
        return 0;
    }
    if (parsed == knead::kCommandLineError || !knead::CheckBotFlags(options, message)) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return 2;
    }
    auto bot = options.gameOptions.find("--bot");
    if (bot == options.gameOptions.end()) return knead::StartWebApp(options) ? 0 : 2;

    // A link must never act on a visitor's own save: the bot plays on a save of its own in the
    // page's memory (not the data folder kept in IndexedDB), gone when the page closes.
    options.dataDir = kBotDataDir;
    std::printf("knead bot: playing on a separate, temporary save (%s, gone with the page); your own save is not "
                "touched\n",
                kBotDataDir);
    // As `knead --bot`: the bot looks after every frame and its summary closes the output.
    knead::Bot::Config config;
    knead::ParseBotStrategy(bot->second, config.strategy);
    if (auto levels = options.gameOptions.find("--levels"); levels != options.gameOptions.end())
        config.levels = std::stoi(levels->second);  // checked by CheckBotFlags
    config.seed = options.seed ? *options.seed : 1;
    if (options.frames == 0 && options.seconds <= 0) options.seconds = 6 * 3600.0;
    // Lives as long as the page: the frame loop calls it after main has returned.
    static std::unique_ptr<knead::Bot> player;
    player = std::make_unique<knead::Bot>(config);
    bool started = knead::StartWebApp(
        options, [](knead::World& world, int64_t frame) { player->AfterFrame(world, frame); },
        [](const knead::RunSummary& summary) {
            player->Finish(summary.frames, "quit");
            std::printf("knead bot: exit code %d\n", player->ExitCode());
        });
    return started ? 0 : 2;
}
