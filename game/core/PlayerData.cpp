// Loading, saving and resetting the save record.
#include "game/core/PlayerData.h"

#include <algorithm>
#include <limits>

#include "engine/scene/JsonRecord.h"
#include "engine/base/Log.h"
#include "engine/io/PrefStore.h"

namespace knead {

PlayerData::PlayerData() { Init(); }

void PlayerData::Init() {
    lastCompletedLevel = 0;
    money = 0;
    soundON = true;
    vibrationON = true;
    for (PurchasedData* pd : {&pd_knifes, &pd_bowls, &pd_rooms}) {
        *pd = PurchasedData();
        pd->currentItem = 0;
        pd->purchasedIndexes.push_back(0);
    }
}

void PlayerData::LoadData(const std::string& _key) {
    std::string text = Prefs::GetString(_key, "");
    if (text.empty() && Prefs::HasKey(_key) && !Prefs::HoldsText(_key)) {
        // A number where the record's text should be: nothing of the record can be read.
        KeptLess(_key, "is not stored as text");
    } else if (!text.empty()) {
        PlayerData stored;
        std::string error, damage;
        if (FromJsonText(text, stored, &error, &damage)) {
            Copy(stored);
            // The record lives under the key it was loaded from, whatever (or nothing) its
            // text says, so later saves replace it instead of going to another key.
            key = _key;
            if (std::string negative = DropNegativeCounts(); !negative.empty())
                damage += (damage.empty() ? "" : ", ") + negative;
            if (!damage.empty()) KeptLess(_key, "was read in part (" + damage + ")");
            return;
        }
        // Unreadable: keep it beside the record so the player's progress is not lost without trace.
        KeptLess(_key, "is " + error + "; its text is kept as \"" + CorruptKey(_key) + "\" and a new record replaces it");
        Prefs::SetString(CorruptKey(_key), text);
    }
    key = _key;
    Init();
    SaveData();
}

void PlayerData::KeptLess(const std::string& _key, const std::string& what) {
    // The preferences file as it was read still holds the whole stored record.
    std::string copy = Prefs::Store().KeepDamagedCopy();
    Log::Warning("Save record \"" + _key + "\" " + what +
                 (copy.empty() ? std::string() : "; the preferences file as it was is kept as " + copy));
}

void PlayerData::SaveData() {
    Prefs::SetString(key, ToJsonText(*this));
    Prefs::Save();
}

void PlayerData::Reset(const std::string& k) {
    Prefs::DeleteKey(k);
    Prefs::Save();
    Init();
    SaveData();
}

int32_t PlayerData::SaturatingAdd(int32_t value, int64_t amount) {
    // Both fit in 64 bits with room to spare (amount is a reward times a small factor).
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    amount = std::clamp(amount, lo - hi, hi - lo);
    return static_cast<int32_t>(std::clamp(static_cast<int64_t>(value) + amount, lo, hi));
}

std::string PlayerData::DropNegativeCounts() {
    std::string dropped;
    for (auto [name, field] : {std::pair<const char*, int32_t*>{"lastCompletedLevel", &lastCompletedLevel},
                               std::pair<const char*, int32_t*>{"money", &money}}) {
        if (*field >= 0) continue;
        dropped += std::string(dropped.empty() ? "" : ", ") + "\"" + name + "\" " + std::to_string(*field);
        *field = 0;
    }
    return dropped.empty() ? dropped : "a negative count " + dropped + " counts as 0";
}

void PlayerData::Copy(const PlayerData& other) {
    key = other.key;
    lastCompletedLevel = other.lastCompletedLevel;
    money = other.money;
    soundON = other.soundON;
    vibrationON = other.vibrationON;
    pd_knifes.Copy(other.pd_knifes);
    pd_bowls.Copy(other.pd_bowls);
    pd_rooms.Copy(other.pd_rooms);
}

}  // namespace knead
