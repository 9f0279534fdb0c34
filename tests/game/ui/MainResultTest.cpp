// The result window of the generated gameplay scene, claimed as a player would: the claimed
// coins fly from the reward to the window's coin counter, which counts up with a ring for each
// coin, and only then does the next level load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/testing/AudioCapture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerData.h"
#include "game/level/LevelManager.h"
#include "game/services/AudioManager.h"
#include "game/ui/UI_FinalWindow.h"
#include "game/ui/UI_MainManager.h"
#include "support/MainSceneFixture.h"

namespace knead {
namespace {

// Frames a second: a phone at full speed and one struggling at 3.
class MainResultTest : public testing::MainSceneFixture, public ::testing::WithParamInterface<int> {};

TEST_P(MainResultTest, TheClaimedCoinsFlyAndCountUpBeforeTheNextLevelLoads) {
    const float dt = 1.0f / static_cast<float>(GetParam());
    Open(1080, 1920, 0, 1);
    AudioCapture capture;
    std::string why;
    const bool hearing = capture.Open(why);
    auto frame = [&] {
        world->RunFrame(dt);
        if (hearing) capture.CaptureFrame(*world);
    };
    // As Final leaves it: the base reward paid, the window open.
    GameManager* gm = GameManager::Instance();
    gm->playerData.money = 100;
    UI_FinalWindow* window = UI_MainManager::Instance()->finalWindow.Get();
    ASSERT_NE(window, nullptr);
    window->Open(true, true, 100, 3);
    for (float t = 0; t < 1.5f; t += dt) frame();  // the window has popped in, the jingle is over
    ASSERT_TRUE(window->coinCounter && window->coinCounterTMP && window->coinTarget);
    EXPECT_TRUE(window->coinCounter->ActiveInHierarchy());
    EXPECT_EQ(window->coinCounterTMP->text, "100");
    const auto coinClip = window->coinSound->clip;
    ASSERT_NE(coinClip, nullptr);
    const Vec2 target = window->coinTarget->ScreenRect().Center();

    const uint64_t loads = world->SceneLoads();
    Press(Ui("FinalWindow/Panel/ClaimButton"));
    // The coins are the player's at the press.
    EXPECT_EQ(gm->playerData.money, 500);
    PlayerData stored;
    stored.LoadData("PlayerData");
    EXPECT_EQ(stored.money, 500);

    const int64_t countStart = hearing ? capture.FrameCount() : 0;
    std::vector<int> shown;
    bool flew = false, rang = false;
    float closest = 1e9f;
    int frames = 0;
    for (; frames * dt < 7 && world->SceneLoads() == loads; ++frames) {
        shown.push_back(std::stoi(window->coinCounterTMP->text));
        for (const Ref<RectTransform>& c : window->flyingCoins)
            if (c && c->GetSceneObject().ActiveInHierarchy()) {
                flew = true;
                closest = std::min(closest, (c->ScreenRect().Center() - target).Length());
            }
        for (AudioSource* s : world->FindComponents<AudioSource>())
            rang = rang || (s->IsPlaying() && s->clip == coinClip);
        frame();
    }
    ASSERT_NE(world->SceneLoads(), loads) << "the next level never loaded";
    // The count took its time, in steps, never going back, and stood at the total before the load.
    const float seconds = static_cast<float>(frames) * dt;
    EXPECT_GT(seconds, 0.7f) << "the next level loaded before the coins had flown";
    EXPECT_LT(seconds, 4.0f) << "the moment drags on";
    int steps = 0;
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_GE(shown[i], shown[i - 1]);
        steps += shown[i] != shown[i - 1];
    }
    EXPECT_GE(steps, GetParam() >= 30 ? 6 : 2);
    EXPECT_EQ(shown.front(), 100);
    EXPECT_EQ(shown.back(), 500);
    EXPECT_TRUE(flew);
    EXPECT_LT(closest, 120.0f) << "the coins never reached the counter";
    EXPECT_TRUE(rang);
    if (hearing) {
        Loudness heard = capture.Measure(countStart, capture.FrameCount());
        EXPECT_GT(heard.peak, 0.05) << "the count is not heard; listen: " << capture.SaveForListening("coin-count");
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, MainResultTest, ::testing::Values(60, 3));

}  // namespace
}  // namespace knead
