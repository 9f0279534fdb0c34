// The ways the bot can play, and their names on the command line.
#pragma once

#include <string>

namespace knead {

enum class BotStrategy {
    Perfect,  // the ordered flour and filling, baked in the green zone, reward claimed
    Wrong,    // other entries, baked raw, "no thanks"
    Random,   // seeded choices and timings
    Monkey,   // seeded random touches anywhere; succeeds when nothing crashes or hangs
    Shopper,  // perfect levels, spending the coins in all three shops on the start window
};

// False for an unknown name.
bool ParseBotStrategy(const std::string& name, BotStrategy& out);
const char* BotStrategyName(BotStrategy strategy);
// "perfect, wrong, random, monkey, shopper", for messages.
std::string BotStrategyNames();

}  // namespace knead
