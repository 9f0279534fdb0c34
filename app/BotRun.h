// The bot on the command line: its flags (--bot, --levels) and a run of the game with the bot
// playing.
#pragma once

#include <string>
#include <vector>

#include "engine/app/CommandLine.h"

namespace knead {

// The game's flags for the command-line parser.
std::vector<GameFlag> BotFlags();
// Checks the bot's flags after parsing; false with a one-line message.
bool CheckBotFlags(const Options& options, std::string& message);
// Runs the app, with the bot playing when --bot was given. Returns the exit status.
int RunGame(const Options& options);

}  // namespace knead
