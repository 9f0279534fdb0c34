// The generated gameplay scene's shops, pressed through pointer events as a player would: the
// unlock wheel's sounds leave the press's click alone, a locked item wears its price, and a
// price the player cannot pay reads as out of reach and says why when pressed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "engine/assets/Asset.h"
#include "engine/audio/AudioSource.h"
#include "engine/io/PrefStore.h"
#include "engine/render/Renderer.h"
#include "engine/testing/AudioCapture.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEventSystem.h"
#include "game/core/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/services/AudioManager.h"
#include "game/ui/UI_KnifeShop.h"
#include "game/ui/UI_MainManager.h"
#include "game/ui/UI_Shop.h"
#include "game/ui/UI_ShopPage.h"
#include "support/MainSceneFixture.h"

namespace knead {
namespace {

class MainShopsTest : public testing::MainSceneFixture {
protected:
    void Open(int money) { MainSceneFixture::Open(1080, 1920, money); }
    AudioManager& Audio() {
        LevelManager* level = LevelManager::Instance();
        if (!level || !level->audioManager) throw std::runtime_error("no audio manager");
        return *level->audioManager;
    }
    // Whether some source of the scene is sounding this clip.
    bool Sounding(const std::shared_ptr<AudioClip>& clip) {
        for (AudioSource* s : world->FindComponents<AudioSource>())
            if (s->IsPlaying() && s->clip == clip) return true;
        return false;
    }
};

// The unlock press and the wheel's first tick come in the same frame: the tick plays on a spare
// source, so the interface source keeps the press's click, and every later tick and the chime
// leave it alone too.
TEST_F(MainShopsTest, TheUnlockWheelsSoundsDoNotCutOffThePress) {
    Open(0);
    Tap("StartWindow/KnifeShopButton");
    Frames(20);
    AudioManager& audio = Audio();
    auto click = audio.UI_Sounds().ButtonClick->clip;
    auto tick = audio.UI_Sounds().RandomizedBuyIteration->clip;
    auto chime = audio.UI_Sounds().RandomizedBuyFinal->clip;
    ASSERT_TRUE(click && tick && chime);

    Press(Ui("KnifeShopWindow/Sheet/UnlockFree"));
    ASSERT_EQ(GameManager::Instance()->playerData.pd_knifes.purchasedIndexes.size(), 2u);
    EXPECT_EQ(audio.ui_audioSource->clip, click);
    EXPECT_TRUE(audio.ui_audioSource->IsPlaying()) << "the click was cut off";
    EXPECT_TRUE(Sounding(tick)) << "the first tick did not play";

    // A cell press in the middle of the wheel is heard as well.
    Frames(6);
    Press(Ui("KnifeShopWindow/Sheet/Grid/Cell_0"));
    EXPECT_EQ(audio.ui_audioSource->clip, click);
    EXPECT_TRUE(audio.ui_audioSource->IsPlaying());

    bool chimed = false;
    for (int f = 0; f < 90; ++f) {
        Frames(1);
        chimed = chimed || Sounding(chime);
        EXPECT_NE(audio.ui_audioSource->clip, tick) << "frame " << f;
        EXPECT_NE(audio.ui_audioSource->clip, chime) << "frame " << f;
    }
    EXPECT_TRUE(chimed);
}

// The same through the speaker: the frames of the unlock press carry the click over the first
// tick. Three presses in the knife window, each with the real mix captured: a press on the
// selected cell (the click alone), the unlock with the click muted (the tick alone) and the
// unlock as it is; the last is as loud as the two together, not only as the tick.
TEST_F(MainShopsTest, TheUnlockPressIsHeardOverTheFirstTick) {
    auto pressFrames = [&](const char* target, bool muteClick, std::string& why) -> Loudness {
        Open(0);
        // Each run starts from knife 0 alone (the record of the run before is stored).
        GameManager::Instance()->playerData.pd_knifes.purchasedIndexes = {0};
        GameManager::Instance()->playerData.pd_knifes.currentItem = 0;
        AudioCapture capture;
        if (!capture.Open(why)) return {};
        auto run = [&](int n) {
            for (int i = 0; i < n; ++i) {
                world->RunFrame(1.0f / 60);
                capture.CaptureFrame(*world);
            }
        };
        auto& events = world->System<UiEventSystem>();
        auto tap = [&](SceneObject& o) {
            Vec2 at = RectOf(o).Center();
            events.Feed(0, at, PointerPhase::Down);
            run(1);
            events.Feed(0, at, PointerPhase::Up);
        };
        tap(Ui("StartWindow/KnifeShopButton"));
        run(40);  // the window's own click has long faded
        if (muteClick) Audio().UI_Sounds().ButtonClick->volume = 0;
        tap(Ui(target));
        int64_t pressed = capture.FrameCount();  // the frame that dispatches the release
        run(4);
        // The click is 30 ms: two frames.
        return capture.Measure(pressed, pressed + 2);
    };
    std::string why;
    Loudness click = pressFrames("KnifeShopWindow/Sheet/Grid/Cell_0", false, why);
    if (!why.empty()) GTEST_SKIP() << why;
    Loudness tick = pressFrames("KnifeShopWindow/Sheet/UnlockFree", true, why);
    Loudness both = pressFrames("KnifeShopWindow/Sheet/UnlockFree", false, why);
    ASSERT_GT(click.rms, 0.01) << "a cell's click is not heard";
    ASSERT_GT(tick.rms, 0.01) << "the first tick is not heard";
    // Two unrelated sounds add in power; a cut-off click would leave only the tick's.
    double expected = click.rms * click.rms + tick.rms * tick.rms;
    EXPECT_GT(both.rms * both.rms, tick.rms * tick.rms + 0.5 * click.rms * click.rms)
        << "click " << click.rms << ", tick " << tick.rms << ", both " << both.rms << " (about "
        << std::sqrt(expected) << " expected)";
}

TEST_F(MainShopsTest, LockedItemsWearTheirPriceOnEveryTab) {
    Open(0);
    Tap("StartWindow/MainShopButton");
    UI_Shop* shop = UI_MainManager::Instance()->shop.Get();
    ASSERT_NE(shop, nullptr);
    GameManager& gm = *GameManager::Instance();
    for (UI_ShopTab* tab : {shop->bowlTab.Get(), shop->knifeTab.Get(), shop->roomsTab.Get()}) {
        SCOPED_TRACE(tab->GetSceneObject().name);
        Press(tab->GetSceneObject());
        Frames(2);
        int price = shop->PriceFor(tab, gm);
        int locked = 0;
        for (const Ref<UI_ShopPageCell>& cell : tab->page->ui_cells) {
            ASSERT_TRUE(cell->priceTagGO && cell->priceTMP);
            EXPECT_EQ(cell->priceTagGO->ActiveInHierarchy(), cell->isLock) << cell->Index();
            if (!cell->isLock) continue;
            ++locked;
            EXPECT_EQ(cell->priceTMP->text, std::to_string(price));
            // The tag sits inside its cell.
            UiRect c = cell->GetSceneObject().GetComponent<RectTransform>()->ScreenRect();
            UiRect t = cell->priceTagGO->GetComponent<RectTransform>()->ScreenRect();
            EXPECT_GE(t.XMin(), c.XMin());
            EXPECT_LE(t.XMax(), c.XMax());
            EXPECT_GE(t.YMin(), c.YMin());
        }
        EXPECT_GT(locked, 0);
    }
}

// At 0 coins the buy button reads as out of reach, and a press on it shows why; with the coins
// it is an ordinary green button and buys.
TEST_F(MainShopsTest, AnUnaffordableBuyButtonLooksDisabledAndSaysWhyWhenPressed) {
    Open(0);
    Tap("StartWindow/MainShopButton");
    UI_Shop* shop = UI_MainManager::Instance()->shop.Get();
    ASSERT_NE(shop, nullptr);
    Press(Ui("Shop/Sheet/BowlsPage/Grid").GetTransform().GetChild(1)->GetSceneObject());
    Frames(2);
    ASSERT_TRUE(shop->buyButton->GetSceneObject().ActiveInHierarchy());
    EXPECT_FALSE(shop->buyButton->interactable);
    EXPECT_LT(shop->buyButton->targetGraphic->tint.a, 1.0f);
    SceneObject& notice = Ui("Shop/Sheet/NotEnoughCoins");
    EXPECT_FALSE(notice.ActiveInHierarchy());

    Press(shop->buyButton->GetSceneObject());
    EXPECT_TRUE(notice.ActiveInHierarchy()) << "the press got no answer";
    EXPECT_EQ(GameManager::Instance()->playerData.pd_bowls.purchasedIndexes.size(), 1u);
    Frames(120);
    EXPECT_FALSE(notice.ActiveInHierarchy());
}

TEST_F(MainShopsTest, TheKnifeWindowsUnlockButtonLooksOutOfReachWithoutThePrice) {
    Open(0);
    Tap("StartWindow/KnifeShopButton");
    Frames(20);
    Button& coins = *Ui("KnifeShopWindow/Sheet/UnlockForCoins").GetComponent<Button>();
    EXPECT_LT(coins.targetGraphic->tint.a, 1.0f);
    SceneObject& notice = Ui("KnifeShopWindow/Sheet/NotEnoughCoins");
    Press(coins.GetSceneObject());
    EXPECT_TRUE(notice.ActiveInHierarchy());
    EXPECT_EQ(GameManager::Instance()->playerData.pd_knifes.purchasedIndexes.size(), 1u);
}

// Bowls and knives stand on a plinth on the preview stand rather than in the air; the plinth
// is there only while its shop shows a preview.
TEST_F(MainShopsTest, PreviewsStandOnAPlinthThatLeavesWithTheShop) {
    Open(0);
    struct {
        const char* button;
        const char* stand;
        const char* close;
    } shops[] = {{"StartWindow/KnifeShopButton", "KnifeShopWindowPreview", "KnifeShopWindow/Sheet/Exit"},
                 {"StartWindow/BowlShopButton", "BowlShopWindowPreview", "BowlShopWindow/Sheet/Exit"},
                 {"StartWindow/MainShopButton", "ShopStand_Bowls", "Shop/Sheet/Close"}};
    for (const auto& shop : shops) {
        SCOPED_TRACE(shop.stand);
        SceneObject* s = world->Find(shop.stand);
        ASSERT_NE(s, nullptr);
        Transform* plinth = s->GetTransform().Find("Plinth");
        ASSERT_NE(plinth, nullptr);
        EXPECT_NE(plinth->GetSceneObject().GetComponent<MeshRenderer>(), nullptr);
        EXPECT_FALSE(plinth->GetSceneObject().ActiveInHierarchy()) << "a plinth in the kitchen";
        Tap(shop.button);
        Frames(20);
        EXPECT_TRUE(plinth->GetSceneObject().ActiveInHierarchy());
        Tap(shop.close);
        Frames(2);
        EXPECT_FALSE(plinth->GetSceneObject().ActiveInHierarchy());
    }
}

}  // namespace
}  // namespace knead
