// knead: the game's entry point. Parses the command line and runs the game.
#include <cstdio>

#include "app/BotRun.h"
#include "engine/app/AppRunner.h"
#include "engine/app/CommandLine.h"

int main(int argc, char** argv) {
    knead::Options options;
    std::string message;
    int parsed = knead::ParseCommandLine(argc, argv, options, message, knead::BotFlags());
    if (parsed == knead::kCommandLineExit) {
        std::printf("%s\n", message.c_str());
        return 0;
    }
    if (parsed == knead::kCommandLineError) {
        std::fprintf(stderr, "%s\n", message.c_str());  // the message names the program itself
        return 2;
    }
    if (!knead::CheckBotFlags(options, message)) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return 2;
    }
    return knead::RunGame(options);
}
