// The save record: the exact fresh text, loading, resetting, copying.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/scene/JsonRecord.h"
#include "engine/base/Log.h"
#include "engine/io/PrefStore.h"
#include "game/core/PlayerData.h"

using namespace knead;

namespace {
// Checks how the save record travels between its fields, the preference store and the file on
// disk. The fixture opens Prefs in a temporary directory, and a loading test either plants a text
// under "PlayerData" or leaves the key absent before calling LoadData. The results are then read
// back from the fields, from Prefs or through a second store opened on the same file. The fresh
// text is compared as a whole string, so the order of the fields and the lack of spaces count as
// much as the values.
const char* kFresh =
    R"({"key":"PlayerData","lastCompletedLevel":0,"money":0,"soundON":true,"vibrationON":true,)"
    R"("pd_knifes":{"currentItem":0,"purchasedIndexes":[0]},"pd_bowls":{"currentItem":0,"purchasedIndexes":[0]},)"
    R"("pd_rooms":{"currentItem":0,"purchasedIndexes":[0]}})";

class PlayerDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("knead-pd-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of an earlier run that ended before TearDown would otherwise be loaded as a
        // stored record.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Prefs::Open((dir / "prefs.json").string());
    }
    void TearDown() override {
        // The global store is closed before the directory that holds its file is deleted.
        Prefs::Close();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};
}  // namespace

TEST_F(PlayerDataTest, FirstLoadStoresExactlyTheFreshRecord) {
    PlayerData pd;
    EXPECT_TRUE(pd.key.empty());
    pd.LoadData("PlayerData");
    EXPECT_EQ(Prefs::GetString("PlayerData"), kFresh);
    // And it reached the file.
    PrefStore reread;
    // A separate store opened on the same path sees only what was written to disk, not what Prefs
    // holds in memory.
    reread.Open((dir / "prefs.json").string());
    EXPECT_EQ(reread.GetString("PlayerData"), kFresh);
}

TEST_F(PlayerDataTest, StoredRecordLoads) {
    Prefs::SetString("PlayerData",
                     R"({"key":"PlayerData","lastCompletedLevel":4,"money":250,"soundON":false,"vibrationON":true,)"
                     R"("pd_knifes":{"currentItem":0,"purchasedIndexes":[0]},"pd_bowls":{"currentItem":2,"purchasedIndexes":[0,2]},)"
                     R"("pd_rooms":{"currentItem":0,"purchasedIndexes":[0]}})");
    PlayerData pd;
    pd.LoadData("PlayerData");
    EXPECT_EQ(pd.money, 250);
    EXPECT_EQ(pd.lastCompletedLevel, 4);
    EXPECT_FALSE(pd.soundON);
    EXPECT_TRUE(pd.pd_bowls.IsPurchased(2));
    EXPECT_FALSE(pd.pd_bowls.IsPurchased(1));
    EXPECT_EQ(pd.pd_bowls.currentItem, 2);
}

// A negative count cannot be a player's progress: it loads as the field's default, with one
// warning; the rest of the record is kept.
TEST_F(PlayerDataTest, NegativeCountsLoadAsZeroWithOneWarning) {
    struct Case {
        const char* fields;
        int32_t level, money;
        const char* named;  // in the warning; empty: no warning
    } cases[] = {
        {R"("lastCompletedLevel":-5,"money":40)", 0, 40, R"("lastCompletedLevel" -5)"},
        {R"("lastCompletedLevel":3,"money":-1)", 3, 0, R"("money" -1)"},
        {R"("lastCompletedLevel":-2147483648,"money":-2147483648)", 0, 0, R"("lastCompletedLevel" -2147483648, "money")"},
        {R"("lastCompletedLevel":2147483647,"money":2147483647)", 2147483647, 2147483647, ""},
    };
    for (const Case& c : cases) {
        Prefs::SetString("PlayerData", std::string(R"({"key":"PlayerData",)") + c.fields +
                                           R"(,"soundON":false,"pd_knifes":{"currentItem":-3,"purchasedIndexes":[]}})");
        LogCapture log;
        PlayerData pd;
        pd.LoadData("PlayerData");
        EXPECT_EQ(pd.lastCompletedLevel, c.level) << c.fields;
        EXPECT_EQ(pd.money, c.money) << c.fields;
        EXPECT_FALSE(pd.soundON) << c.fields;
        EXPECT_EQ(log.Count(LogLevel::Warning), *c.named ? 1 : 0) << c.fields;
        if (*c.named) {
            EXPECT_TRUE(log.Contains(LogLevel::Warning, c.named)) << c.fields;
        }
        // Keys missing from the text keep the defaults of a new record.
        EXPECT_TRUE(pd.vibrationON);
        EXPECT_EQ(pd.pd_rooms.currentItem, 0);
    }
}

// Sums that would leave the 32-bit range stop at its end.
TEST(PlayerDataSaturation, SumsStopAtTheLimits) {
    const int32_t max = 2147483647, min = -2147483647 - 1;
    struct Case {
        int32_t value;
        int64_t amount;
        int32_t sum;
    } cases[] = {
        {40, 150, 190},           {max - 100, 150, max},     {max, 1, max},
        {max, int64_t{4} * max, max}, {0, INT64_MAX, max},    {5, -10, -5},
        {min, -1, min},           {0, INT64_MIN, min},       {max, -max, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayerData::SaturatingAdd(c.value, c.amount), c.sum) << c.value << " + " << c.amount;
}

// A stored record without "key" (or with another one) still saves under the key it came from,
// so the next launch reads the latest progress rather than the old text.
TEST_F(PlayerDataTest, RecordKeepsSavingUnderItsOwnKey) {
    const char* stored[] = {R"({"money":40})", R"({"key":"","money":40})", R"({"key":"Other","money":40})"};
    for (const char* text : stored) {
        // Clears what the previous turn saved, so each text starts from a store that holds nothing
        // else.
        Prefs::DeleteAll();
        Prefs::SetString("PlayerData", text);
        PlayerData pd;
        pd.LoadData("PlayerData");
        EXPECT_EQ(pd.key, "PlayerData") << text;
        pd.money = 75;
        pd.SaveData();
        PlayerData next;
        next.LoadData("PlayerData");
        EXPECT_EQ(next.money, 75) << text;
        EXPECT_FALSE(Prefs::HasKey("")) << text;
        EXPECT_FALSE(Prefs::HasKey("Other")) << text;
    }
}

// Coins beyond the field's range are refused, not wrapped (4294967396 would wrap to 100).
TEST_F(PlayerDataTest, OutOfRangeCoinsAreRefusedNotWrapped) {
    // A 32-bit signed field ends at 2147483647 and -2147483649 is one below its minimum, so these
    // cover both ends as well as exponent notation.
    for (const char* money : {"4294967396", "3e9", "1e301", "-2147483649"}) {
        Prefs::SetString("PlayerData", std::string(R"({"key":"PlayerData","lastCompletedLevel":2,"money":)") + money + "}");
        // A new capture per turn, so an error logged for an earlier value cannot satisfy the check
        // for this one.
        LogCapture log;
        PlayerData pd;
        pd.LoadData("PlayerData");
        EXPECT_EQ(pd.money, 0) << money;
        // Only the bad field falls back to its default; the level beside it is still read.
        EXPECT_EQ(pd.lastCompletedLevel, 2) << money;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "\"money\" is out of range")) << money;
    }
}

TEST_F(PlayerDataTest, UnreadableRecordIsKeptAndReplaced) {
    Prefs::SetString("PlayerData", "{not json");
    LogCapture log;
    PlayerData pd;
    pd.LoadData("PlayerData");
    EXPECT_EQ(Prefs::GetString("PlayerData"), kFresh);
    // The unreadable text is moved aside unchanged under the key with ".corrupt" added, while the
    // key itself already holds a fresh record.
    EXPECT_EQ(Prefs::GetString("PlayerData.corrupt"), "{not json");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "PlayerData.corrupt"));
}

// A record read in part keeps every field that can be read, and the preferences file as it was
// is kept under a new numbered name first, with one warning, before any save goes over it.
TEST_F(PlayerDataTest, PartlyDamagedRecordKeepsWhatItCanAndACopyOfTheFile) {
    struct Case {
        const char* stored;  // the "PlayerData" entry of prefs.json
        int32_t level, money;
        const char* said;
    } cases[] = {
        {R"({"text": "{\"lastCompletedLevel\":6,\"money\":\"900\"}"})", 6, 0, "1 field could not be read"},
        {R"({"text": "{\"lastCompletedLevel\":[6],\"money\":900}"})", 0, 900, "1 field could not be read"},
        {R"({"text": "{\"lastCompletedLevel\":6,\"money\":900,\"money\":0}"})", 6, 0, "\"money\" appears twice"},
        {R"({"text": "{\"lastCompletedLevel\":6,\"money\":-900}"})", 6, 0, "negative count \"money\" -900"},
        {R"({"int": 900})", 0, 0, "is not stored as text"},
        {R"({"text": "{\"lastCompletedLevel\":6"})", 0, 0, "not valid JSON"},
    };
    int copies = 0;
    for (const Case& c : cases) {
        const std::string file = std::string(R"({"PlayerData": )") + c.stored + R"(, "app_version": {"text": "0.1.0"}})";
        std::ofstream(dir / "prefs.json", std::ios::trunc) << file;
        Prefs::Open((dir / "prefs.json").string());
        LogCapture log;
        PlayerData pd;
        pd.LoadData("PlayerData");
        EXPECT_EQ(pd.lastCompletedLevel, c.level) << c.stored;
        EXPECT_EQ(pd.money, c.money) << c.stored;
        EXPECT_EQ(Prefs::GetString("app_version"), "0.1.0") << c.stored;
        const std::string copy = (dir / ("prefs.json.corrupt-" + std::to_string(++copies))).string();
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.said)) << c.stored;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "kept as " + copy)) << c.stored;
        EXPECT_EQ(log.Count(LogLevel::Warning), 1) << c.stored;
        std::ifstream in(copy);
        std::stringstream kept;
        kept << in.rdbuf();
        EXPECT_EQ(kept.str(), file) << c.stored;
        pd.SaveData();
    }
}

// A record read whole leaves no copy behind.
TEST_F(PlayerDataTest, CleanRecordMakesNoCopy) {
    std::ofstream(dir / "prefs.json") << R"({"PlayerData": {"text": "{\"money\":5}"}})";
    Prefs::Open((dir / "prefs.json").string());
    LogCapture log;
    PlayerData pd;
    pd.LoadData("PlayerData");
    EXPECT_EQ(pd.money, 5);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json.corrupt-1"));
}

TEST_F(PlayerDataTest, ResetStoresDefaultsUnderTheRecordsOwnKey) {
    PlayerData pd;
    pd.LoadData("PlayerData");
    pd.money = 999;
    pd.lastCompletedLevel = 7;
    pd.soundON = false;
    pd.pd_knifes.purchasedIndexes.push_back(3);
    pd.pd_knifes.currentItem = 3;
    // Saved first, so that the stored text really differs from the fresh one before Reset has to
    // replace it.
    pd.SaveData();
    pd.Reset("PlayerData");
    EXPECT_EQ(pd.money, 0);
    EXPECT_EQ(pd.lastCompletedLevel, 0);
    EXPECT_TRUE(pd.soundON && pd.vibrationON);
    EXPECT_EQ(pd.pd_knifes.purchasedIndexes, std::vector<int32_t>{0});
    // No SaveData call comes between, so Reset itself writes the defaults to the store.
    EXPECT_EQ(Prefs::GetString("PlayerData"), kFresh);
}

TEST_F(PlayerDataTest, CopyDoesNotShareLists) {
    PlayerData a;
    a.key = "PlayerData";
    a.money = 12;
    a.pd_bowls.purchasedIndexes = {0, 1};
    PlayerData b;
    b.Copy(a);
    // Appending to the copy would show up in the source if both used one list.
    b.pd_bowls.purchasedIndexes.push_back(5);
    EXPECT_EQ(a.pd_bowls.purchasedIndexes, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(b.money, 12);
    EXPECT_EQ(b.key, "PlayerData");
}
