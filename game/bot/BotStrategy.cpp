// Strategy names.
#include "game/bot/BotStrategy.h"

namespace knead {

namespace {
// Parsing, naming and listing all walk this one table, so a strategy missing here can be neither
// chosen nor named, and the row order is the order of the printed list.
struct Named {
    BotStrategy strategy;
    const char* name;
};
constexpr Named kStrategies[] = {
    {BotStrategy::Perfect, "perfect"},
    {BotStrategy::Wrong, "wrong"},
    {BotStrategy::Random, "random"},
    {BotStrategy::Monkey, "monkey"},
    {BotStrategy::Shopper, "shopper"},
};
}  // namespace

// The match is exact, including case, and out keeps its old value when no row fits.
bool ParseBotStrategy(const std::string& name, BotStrategy& out) {
    for (const Named& n : kStrategies) {
        if (name == n.name) {
            out = n.strategy;
            return true;
        }
    }
    return false;
}

const char* BotStrategyName(BotStrategy strategy) {
    for (const Named& n : kStrategies)
        if (n.strategy == strategy) return n.name;
    // Reached only for a value that has no row in the table.
    return "?";
}

std::string BotStrategyNames() {
    std::string text;
    for (const Named& n : kStrategies) {
        if (!text.empty()) text += ", ";
        text += n.name;
    }
    return text;
}

}  // namespace knead
