// The generated gameplay scene's screens, played through pointer events as a player would: the
// start window and its settings, Start opening the flour choice, a flour pick, and the layout at
// three phone sizes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/base/Log.h"
#include "engine/io/PrefStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEventSystem.h"
#include "game/core/GameManager.h"
#include "game/ui/UI_FlourChoice.h"
#include "game/ui/UI_KnifeShop.h"
#include "game/ui/UI_MainManager.h"
#include "support/MainSceneFixture.h"

namespace knead {
namespace {

class MainScreensTest : public testing::MainSceneFixture {};

TEST_F(MainScreensTest, StartOpensTheFlourChoiceAndAFlourPressClosesIt) {
    Open();
    EXPECT_TRUE(Shown("StartWindow"));
    EXPECT_TRUE(Shown("MoneyCanvas"));
    EXPECT_TRUE(Shown("OrderCard"));
    EXPECT_FALSE(Shown("FlourChoice"));
    EXPECT_FALSE(Shown("StartWindow/SettingsPanel"));

    Tap("StartWindow/StartButton");
    EXPECT_FALSE(Shown("StartWindow"));
    EXPECT_FALSE(Shown("MoneyCanvas"));
    ASSERT_TRUE(Shown("FlourChoice"));
    // The card is on its way to the corner.
    Vec3 before = Ui("OrderCard/Card").GetTransform().Position();
    // Two readings ten frames apart show movement without depending on where the glide ends. Both
    // x and y must grow, so the card heads right and up.
    Frames(10);
    Vec3 after = Ui("OrderCard/Card").GetTransform().Position();
    EXPECT_GT(after.x, before.x);
    EXPECT_GT(after.y, before.y);

    Frames(30);  // the sheet has popped in
    Tap("FlourChoice/Sheet/Card_2");
    EXPECT_FALSE(Shown("FlourChoice"));
    EXPECT_FALSE(Ui("FlourChoice/Sheet/Card_2").GetComponent<Button>()->interactable);
}

// A stored shop record naming items the catalogue does not have (or twice) is fitted to the
// catalogue when the level starts, before any shop reads it: the knife window still has knives
// to unlock, and an item in use that is not unlocked gives way to the first unlocked one.
TEST_F(MainScreensTest, ShopRecordsOutsideTheCatalogueAreFittedToIt) {
    Prefs::SetString("PlayerData",
                     R"({"key":"PlayerData","lastCompletedLevel":2,"money":40,"soundON":true,"vibrationON":true,)"
                     R"("pd_knifes":{"currentItem":0,"purchasedIndexes":[0,1,99,-1,2147483647,1]},)"
                     R"("pd_bowls":{"currentItem":3,"purchasedIndexes":[2,0]},)"
                     R"("pd_rooms":{"currentItem":0,"purchasedIndexes":[]}})");
    const std::string stored = Prefs::GetString("PlayerData");
    LogCapture log;
    Open();
    UI_MainManager* ui = UI_MainManager::Instance();
    GameManager* gm = GameManager::Instance();
    ASSERT_TRUE(ui && gm && ui->knifePL && ui->knifeShopWindow);
    ASSERT_GT(ui->knifePL->list.size(), 2u);
    EXPECT_EQ(gm->playerData.pd_knifes.purchasedIndexes, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(gm->playerData.pd_knifes.currentItem, 0);
    EXPECT_EQ(gm->playerData.pd_bowls.purchasedIndexes, (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(gm->playerData.pd_bowls.currentItem, 2);
    EXPECT_EQ(gm->playerData.pd_rooms.purchasedIndexes, (std::vector<int32_t>{0}));
    int lines = 0;
    for (const std::string& line : log.Texts(LogLevel::Warning)) lines += line.rfind("Save record:", 0) == 0;
    EXPECT_EQ(lines, 3) << "one line per record that changed";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "dropped unlocked item 99, -1, 2147483647, 1"));
    EXPECT_EQ(Prefs::GetString("PlayerData"), stored) << "the stored text changes with the next save only";

    ui->knifeShopWindow->GetSceneObject().SetActive(true);
    Frames(1);
    ASSERT_TRUE(ui->knifeShopWindow->unlockForCoinsButton);
    EXPECT_TRUE(ui->knifeShopWindow->unlockForCoinsButton->GetSceneObject().ActiveSelf())
        << "knives are left to unlock";
}

TEST_F(MainScreensTest, SettingsOpenAndTheSoundSwitchPersistsAcrossRuns) {
    Open();
    Tap("StartWindow/SettingsButton");
    ASSERT_TRUE(Shown("StartWindow/SettingsPanel"));
    // Twenty frames are a third of a second, enough for the panel to finish popping in before its
    // switch is located.
    Frames(20);
    Tap("StartWindow/SettingsPanel/Panel/SoundSwitch");
    EXPECT_FALSE(GameManager::Instance()->playerData.soundON);
    EXPECT_TRUE(Shown("StartWindow/SettingsPanel/Panel/SoundSwitch/Off"));
    Tap("StartWindow/SettingsPanel/Panel/CloseButton");
    EXPECT_FALSE(Shown("StartWindow/SettingsPanel"));

    // The next run reads the switch back.
    Prefs::Close();
    // Closing the store and opening the same file again makes the value come from disk and not
    // from memory.
    Prefs::Open((dir / "prefs.json").string());
    Open();
    EXPECT_FALSE(GameManager::Instance()->playerData.soundON);
    // ActiveSelf and not Shown: the settings panel is closed in the new run, so neither icon is
    // active in the hierarchy, yet their own flags must already match the loaded setting.
    EXPECT_TRUE(Ui("StartWindow/SettingsPanel/Panel/SoundSwitch/Off").ActiveSelf());
    EXPECT_FALSE(Ui("StartWindow/SettingsPanel/Panel/SoundSwitch/On").ActiveSelf());
}

TEST_F(MainScreensTest, TheStartWindowFitsAndReadsOnEveryPhoneSize) {
    const std::vector<std::string> buttons = {
        "StartWindow/SettingsButton", "StartWindow/InfoButton",      "StartWindow/KnifeShopButton",
        "StartWindow/BowlShopButton", "StartWindow/MainShopButton", "StartWindow/StartButton",
        "MoneyCanvas",                "OrderCard/Card"};
    const struct {
        int width, height;
    } screens[] = {{1080, 1920}, {720, 1280}, {1440, 3120}};
    for (const auto& sc : screens) {
        SCOPED_TRACE(std::to_string(sc.width) + "x" + std::to_string(sc.height));
        Open(sc.width, sc.height);
        // Sizes are authored for a width of 1080, so 720 gives a scale of 0.667 and 1440 gives
        // 1.333.
        const float scale = sc.width / 1080.0f;
        std::vector<UiRect> rects;
        for (const std::string& path : buttons) {
            SCOPED_TRACE(path);
            UiRect r = Rect(path);
            EXPECT_GE(r.XMin(), 0.0f);
            EXPECT_GE(r.YMin(), 0.0f);
            EXPECT_LE(r.XMax(), sc.width);
            EXPECT_LE(r.YMax(), sc.height);
            // Touch targets of at least 140 reference pixels.
            EXPECT_GE(r.width, 140 * scale - 0.5f);
            // The height floor is lower than the width floor. On the 720 screen the limits are
            // about 92.8 wide and 72.8 high, with half a pixel allowed for rounding.
            EXPECT_GE(r.height, 110 * scale - 0.5f);
            for (const UiRect& other : rects) {
                // Two rectangles are apart when one ends before the other begins on either axis;
                // shared edges are allowed. Comparing only with the rectangles stored so far
                // checks each pair once.
                bool apart = r.XMax() <= other.XMin() || other.XMax() <= r.XMin() || r.YMax() <= other.YMin() ||
                             other.YMax() <= r.YMin();
                EXPECT_TRUE(apart);
            }
            rects.push_back(r);
        }
    }
    // No text under 36 reference pixels on these screens.
    for (const char* screen : {"StartWindow", "MoneyCanvas", "OrderCard", "FlourChoice", "FillingChoice"}) {
        for (Text* t : Ui(screen).GetComponentsInChildren<Text>(true)) {
            SCOPED_TRACE(t->GetSceneObject().name);
            // Compared without scaling, as fontSize is held against reference pixels; one pass in
            // the last opened world is enough.
            EXPECT_GE(t->fontSize, 36.0f);
        }
    }
}

}  // namespace
}  // namespace knead

namespace knead {
namespace {

// While "MAIN" loads the player sees the game's name over a loaf on the kitchen's cream, not a
// blank screen.
TEST_F(MainScreensTest, TheLoaderShowsTheGamesName) {
    Screen::SetSize(390, 844);
    world = std::make_unique<World>();
    ASSERT_TRUE(world->LoadSceneNow("Loader"));
    world->RunFrame(1.0f / 60);
    ASSERT_EQ(world->ActiveSceneName(), "Loader");
    ASSERT_NE(Camera::Main(), nullptr);
    bool named = false;
    for (Text* t : world->FindComponents<Text>())
        named = named || (t->text == "Knead" && t->fontSize >= 100 && t->GetRectTransform() &&
                          t->GetRectTransform()->ScreenRect().XMin() >= 0 &&
                          t->GetRectTransform()->ScreenRect().XMax() <= 390);
    EXPECT_TRUE(named);
    bool pictured = false;
    for (Image* i : world->FindComponents<Image>()) pictured = pictured || (i->sprite != nullptr);
    EXPECT_TRUE(pictured);
}

}  // namespace
}  // namespace knead
