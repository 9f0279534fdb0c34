// The result window: dimmed backdrop, stars, reward, the three result cells, and the two ways
// on to the next level (claim five times the reward, or no thanks).
#pragma once
#include <cstdint>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/UI_ResultCell.h"

namespace knead {

class UI_FinalWindow : public Component {
public:
    Ref<UI_ResultCell> flourCell;
    Ref<UI_ResultCell> fillingCell;
    // Filled by the baking control when the indicator stops.
    Ref<UI_ResultCell> bakingCell;
    Ref<Text> rewardTMP;
    Ref<Button> claimButton;
    Ref<Button> noThanksButton;
    Ref<SceneObject> star_1;
    Ref<SceneObject> star_2;
    Ref<SceneObject> star_3;
    Ref<SceneObject> backCanvas;
    Ref<Image> background;
    float maxAlpha = 0.8f;
    // The reward shown by the last Open.
    int32_t currentReward = 0;

    // The claim's moment: the window's own coin counter (shown from Open with the balance),
    // the coin pictures that fly from the reward to it, and the sound of each one landing.
    Ref<SceneObject> coinCounter;
    Ref<Text> coinCounterTMP;
    Ref<RectTransform> coinTarget;
    std::vector<Ref<RectTransform>> flyingCoins;
    Ref<AudioSource> coinSound;
    // Seconds of one coin's flight, between two coins' starts, and of the counter standing at
    // its new figure before the next level loads.
    float coinFlightSeconds = 0.55f;
    float coinStagger = 0.07f;
    float holdSeconds = 0.7f;

    // Shows the score; `Final` of the level has already booked the level and paid `reward`.
    void Open(bool flourRight, bool fillingRight, int reward, int stars);
    // Pays four times the reward on top and starts the next level.
    void Reward_x5();
    // Starts the next level without more coins.
    void NoThanks();
    Routine CrossFadeBackground_Coroutine();
    // The claimed coins fly to the counter, which counts from `from` up to `to` (the balance
    // after the claim), one step per coin, then the next level loads.
    Routine ClaimFlight_Coroutine(int32_t from, int32_t to);
    // Whether the claim's coins are still on their way (the next level waits for them).
    bool IsCountingUp() const { return countingUp_; }

    void Reflect(Fields& f) override;
    void OnCreate() override;

private:
    void ShowCounter(int64_t value);
    static void LoadNextLevel();
    bool countingUp_ = false;
};

}  // namespace knead
