// The shopper's errands on the start window: with enough coins it buys a new item on each tab
// of the tabbed shop and unlocks one in each of the knife and bowl windows, through taps only.
#pragma once

#include <string>

namespace knead {

struct BotContext;

// Runs one step of the errands; true while it is shopping (Start must wait), false once
// nothing is left that the coins pay for this level.
bool ShopperStep(BotContext& ctx);

// What the shopper has bought so far in this run, as JSON text (one entry per purchase, with
// its price and the coins before and after).
std::string ShopperPurchases();
// Coins spent so far in this run.
int ShopperSpent();
// Forgets the run's purchases (tests).
void ResetShopper();

}  // namespace knead
