// The persistent singleton that owns the save record, the shop prices and the last order.
#pragma once

#include <string>

#include "engine/scene/Object.h"
#include "game/core/Order.h"
#include "game/core/PlayerData.h"
#include "game/core/SingletonParent.h"

namespace knead {

class GameManager : public SingletonParent {
public:
    int32_t PriceUnlockKnife = 100;
    int32_t PriceUnlockBowl = 100;
    int32_t PriceUnlockDecorRoom = 100;
    const std::string playerPrefsKey = "PlayerData";
    PlayerData playerData;
    Order lastOrder;

    static GameManager* Instance() { return instance.Get(); }

    // Back to a default save record, stored at once (the launch calls it on a version change).
    void ResetPlayerData();

    void Reflect(Fields& f) override {
        f("PriceUnlockKnife", PriceUnlockKnife)("PriceUnlockBowl", PriceUnlockBowl)(
            "PriceUnlockDecorRoom", PriceUnlockDecorRoom);
    }
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnAppPause(bool paused) override;
    void OnQuit() override;

private:
    static Ref<GameManager> instance;
    bool isInstance_ = false;
};

}  // namespace knead
