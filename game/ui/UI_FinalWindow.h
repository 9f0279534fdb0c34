// The result window: dimmed backdrop, stars, reward, the three result cells, and the two ways
// on to the next level (claim five times the reward, or no thanks).
#pragma once
#include <cstdint>
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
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

    // Shows the score; `Final` of the level has already booked the level and paid `reward`.
    void Open(bool flourRight, bool fillingRight, int reward, int stars);
    // Pays four times the reward on top and starts the next level.
    void Reward_x5();
    // Starts the next level without more coins.
    void NoThanks();
    Routine CrossFadeBackground_Coroutine();

    void Reflect(Fields& f) override;
    void OnCreate() override;
};

}  // namespace knead
