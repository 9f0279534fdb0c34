// The player's save record: progress, coins, the two feedback switches and the shops, stored
// as JSON under a preference key.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Fields.h"
#include "game/core/PurchasedData.h"

namespace knead {

class PlayerData {
public:
    std::string key;
    int32_t lastCompletedLevel = 0;
    int32_t money = 0;
    bool soundON = true;
    bool vibrationON = true;
    PurchasedData pd_knifes;
    PurchasedData pd_bowls;
    PurchasedData pd_rooms;

    // Construction runs Init(); the key stays empty.
    PlayerData();

    // Defaults: no progress, no coins, both switches on, item 0 of every shop unlocked and in use.
    void Init();
    // Fills this record from the store, or stores a fresh default record.
    void LoadData(const std::string& _key);
    // Writes the record under its own key and flushes the store to disk.
    void SaveData();
    void Reset(const std::string& key);
    void Copy(const PlayerData& other);

    // Coins and completed levels stop at the field's limit instead of wrapping round: a
    // balance of 2147483647 stays there, it never turns negative.
    void AddMoney(int64_t amount) { money = SaturatingAdd(money, amount); }
    void CountCompletedLevel() { lastCompletedLevel = SaturatingAdd(lastCompletedLevel, 1); }
    static int32_t SaturatingAdd(int32_t value, int64_t amount);

    void Reflect(Fields& f) {
        f("key", key)("lastCompletedLevel", lastCompletedLevel)("money", money)("soundON", soundON)(
            "vibrationON", vibrationON)("pd_knifes", pd_knifes)("pd_bowls", pd_bowls)("pd_rooms", pd_rooms);
    }

    // A negative level count or balance loaded from the store counts as the default 0; returns
    // what it dropped, for the load's one warning (empty when nothing).
    std::string DropNegativeCounts();
    // Logs that loading kept less than the store held, and keeps the preferences file as it
    // was read under a new numbered name.
    static void KeptLess(const std::string& key, const std::string& what);

    // Where an unreadable stored record is kept before a default replaces it.
    static std::string CorruptKey(const std::string& key) { return key + ".corrupt"; }
};

}  // namespace knead
