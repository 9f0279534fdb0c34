// The shopper bot through the knead executable: with coins it buys on every tab of the tabbed
// shop and unlocks in both windows before starting the level, taps only, and the coins add up;
// without coins it only plays.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/base/Json.h"

namespace knead {
namespace {

class ShopperRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("knead-shopper-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // A save record with this many coins and only item 0 of each shop, as the game stores it.
    void StoreCoins(int money) {
        Json record = {{"key", "PlayerData"}, {"lastCompletedLevel", 0}, {"money", money},
                       {"soundON", true},     {"vibrationON", true}};
        for (const char* shop : {"pd_knifes", "pd_bowls", "pd_rooms"})
            record[shop] = Json{{"currentItem", 0}, {"purchasedIndexes", Json::array({0})}};
        Json prefs = {{"PlayerData", {{"text", record.dump()}}},
                      {"app_version", {{"text", Version()}}}};
        std::ofstream(dir / "prefs.json") << prefs.dump();
    }
    Json StoredRecord() const {
        std::ifstream in(dir / "prefs.json");
        Json prefs = Json::parse(in);
        return Json::parse(prefs["PlayerData"]["text"].get<std::string>());
    }

    static std::string Version() {
        std::string out = Run("--version");
        // "knead 0.1.0" or just the version: the last word of the first line.
        out = out.substr(0, out.find('\n'));
        return out.substr(out.rfind(' ') + 1);
    }
    static std::string Run(const std::string& args) {
        std::string cmd = std::string(KNEAD_TEST_BIN_DIR) + "/knead " + args + " 2>&1";
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[1024];
            while (fgets(buf, sizeof buf, p)) out += buf;
            pclose(p);
        }
        return out;
    }
    // The summary line of a bot run.
    Json Summary(const std::string& out) const {
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("{\"summary\"", 0) == 0) return Json::parse(line);
        return Json();
    }
    std::string Bot(int seconds) const {
        return Run("--headless --bot shopper --levels 1 --seconds " + std::to_string(seconds) +
                   " --data-dir " + dir.string());
    }

    std::filesystem::path dir;
};

TEST_F(ShopperRunTest, SpendsInAllThreeShopsAndTheCoinsAddUp) {
    StoreCoins(1000);
    std::string out = Bot(40);
    Json summary = Summary(out);
    ASSERT_TRUE(summary.is_object()) << out;
    const Json& purchases = summary["purchases"];
    ASSERT_EQ(purchases.size(), 5u) << out;
    std::set<std::string> where;
    int coins = 1000;
    for (const Json& p : purchases) {
        where.insert(p["where"].get<std::string>());
        EXPECT_EQ(p["coinsBefore"], coins);
        EXPECT_EQ(p["price"], 100);
        EXPECT_GE(p["item"].get<int>(), 1);
        coins -= 100;
        EXPECT_EQ(p["coinsAfter"], coins);
    }
    EXPECT_EQ(where, (std::set<std::string>{"shop bowls", "shop knives", "shop rooms", "knife window",
                                            "bowl window"}));
    EXPECT_EQ(summary["spent"], 500);
    // The level went on after the shopping.
    EXPECT_NE(summary["stage"], "start");
    // What was bought was saved: two new knives and bowls (one per shop), one room.
    Json record = StoredRecord();
    EXPECT_EQ(record["money"], 500);
    EXPECT_EQ(record["pd_knifes"]["purchasedIndexes"].size(), 3u);
    EXPECT_EQ(record["pd_bowls"]["purchasedIndexes"].size(), 3u);
    EXPECT_EQ(record["pd_rooms"]["purchasedIndexes"].size(), 2u);
    EXPECT_EQ(record["pd_rooms"]["currentItem"], purchases[2]["item"]);
}

TEST_F(ShopperRunTest, WithoutCoinsItOnlyPlays) {
    StoreCoins(0);
    std::string out = Bot(20);
    Json summary = Summary(out);
    ASSERT_TRUE(summary.is_object()) << out;
    EXPECT_TRUE(summary["purchases"].empty());
    EXPECT_EQ(summary["spent"], 0);
    EXPECT_NE(summary["stage"], "start");
}

}  // namespace
}  // namespace knead
