// The registry's starting state, the coin counter, the start window's buttons and the sound and
// vibration switches.
#include <functional>
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/JsonRecord.h"
#include "game/core/PlayerData.h"
#include "game/services/AmplitudeHelper.h"
#include "tests/game/ui/ScreensFixture.h"

namespace knead::testing {
namespace {

// Drives the start window by clicking its buttons and checks what follows in the player data, the
// saved preferences, the audio volume and the windows left active. Each test calls Build() before
// it touches ui, start, card or gm, since those belong to the built scene. Clicked() tells whether
// a press was heard, so a test that presses a button beforehand calls Silence() first to forget
// that click. Saved values are checked through Stored() and live ones through gm->playerData, so a
// switch that flips without saving fails.
class StartWindowTest : public ScreensFixture {
protected:
    // The switches as the preference store holds them, read back from disk.
    PlayerData Stored() {
        // The store is closed and opened again on the same file, and a new PlayerData is filled
        // from it, so the live gm->playerData cannot satisfy the check. The store stays open
        // afterwards, because a test may press again and call this a second time.
        Prefs::Close();
        Prefs::Open((dir / "prefs.json").string());
        PlayerData d;
        d.LoadData("PlayerData");
        return d;
    }
};

TEST_F(StartWindowTest, ALevelOpensOnTheStartWindowWithBothSwitchesOn) {
    Build();
    EXPECT_EQ(UI_MainManager::Instance(), ui);
    EXPECT_TRUE(Active(ui->startWindow));
    EXPECT_TRUE(Active(ui->orderCard));
    EXPECT_TRUE(Active(ui->moneyCanvas.Get()));
    EXPECT_FALSE(Active(ui->flourChoiceWindow));
    EXPECT_FALSE(Active(ui->fillingChoiceWindow));
    EXPECT_FALSE(Active(start->settingsWindowGO.Get()));
    for (UI_OnOffButton* s : {start->soundButton.Get(), start->vibrationButton.Get()}) {
        EXPECT_TRUE(s->OnIcon->ActiveSelf());
        EXPECT_FALSE(s->OffIcon->ActiveSelf());
    }
    EXPECT_EQ(AudioListener::Volume(), 1.0f);
}

TEST_F(StartWindowTest, TheCoinCounterShowsPlainDigits) {
    Build();
    const struct {
        int money;
        const char* text;
    } cases[] = {{0, "0"}, {1250, "1250"}, {1000000, "1000000"}};
    for (const auto& c : cases) {
        // The field is written directly, so UpdateMoneyUI() must run before the label is read. The
        // largest case must give "1000000", with no separators and no short form.
        gm->playerData.money = c.money;
        ui->UpdateMoneyUI();
        EXPECT_EQ(ui->moneyTMP->text, c.text);
    }
}

TEST_F(StartWindowTest, SwitchingSoundOffIsSilentSavedAndImmediate) {
    Build();
    start->settingsButton->Click();
    // Opening the settings makes a click of its own, which would otherwise be taken for the sound
    // switch's.
    Silence();
    start->soundButton->button->Click();
    EXPECT_FALSE(gm->playerData.soundON);
    EXPECT_FALSE(Stored().soundON);
    EXPECT_EQ(AudioListener::Volume(), 0.0f);
    EXPECT_FALSE(start->soundButton->OnIcon->ActiveSelf());
    EXPECT_TRUE(start->soundButton->OffIcon->ActiveSelf());
    EXPECT_FALSE(Clicked());

    // Switching it back on is heard.
    start->soundButton->button->Click();
    EXPECT_TRUE(gm->playerData.soundON);
    EXPECT_TRUE(Stored().soundON);
    EXPECT_EQ(AudioListener::Volume(), 1.0f);
    EXPECT_TRUE(start->soundButton->OnIcon->ActiveSelf());
    // No Silence() is needed before this press: the check above found no click, so one heard now
    // comes from switching back on.
    EXPECT_TRUE(Clicked());
}

TEST_F(StartWindowTest, TheVibrationSwitchFlipsAndSavesWithAClick) {
    Build();
    start->settingsButton->Click();
    Silence();
    start->vibrationButton->button->Click();
    EXPECT_FALSE(gm->playerData.vibrationON);
    EXPECT_FALSE(Stored().vibrationON);
    EXPECT_TRUE(start->vibrationButton->OffIcon->ActiveSelf());
    EXPECT_FALSE(start->vibrationButton->OnIcon->ActiveSelf());
    EXPECT_TRUE(Clicked());
    // The sound switch is left alone.
    EXPECT_TRUE(Stored().soundON);
}

// Presses each button in a newly built scene and compares the click, the two windows and the
// settings panel with the table. The info row is the only one that expects no click.
TEST_F(StartWindowTest, EveryButtonClicksButInfo) {
    struct Case {
        const char* name;
        std::function<Button*(UI_StartWindow&)> button;
        bool clicks;
        bool startWindowStays;
        bool orderCardStays;
    };
    const Case cases[] = {
        {"settings", [](UI_StartWindow& w) { return w.settingsButton.Get(); }, true, true, true},
        {"close settings", [](UI_StartWindow& w) { return w.closeSettingsButton.Get(); }, true, true, true},
        {"knife shop", [](UI_StartWindow& w) { return w.knifeShopButton.Get(); }, true, true, false},
        {"bowl shop", [](UI_StartWindow& w) { return w.bowlShopButton.Get(); }, true, true, false},
        {"tabbed shop", [](UI_StartWindow& w) { return w.mainShopButton.Get(); }, true, false, false},
        {"info", [](UI_StartWindow& w) { return w.infoButton.Get(); }, false, true, true},
        {"start", [](UI_StartWindow& w) { return w.startButton.Get(); }, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old world is destroyed before the next is constructed; assigning alone would have
        // both alive for a moment. Build() then has to run again, as the scene went with the old
        // world.
        world.reset();
        world = std::make_unique<World>();
        Build();
        // The settings panel is open, so every button that should close it is seen to.
        start->settingsWindowGO->SetActive(true);
        ASSERT_TRUE(c.button(*start)->Click());
        EXPECT_EQ(Clicked(), c.clicks);
        EXPECT_EQ(Active(ui->startWindow), c.startWindowStays);
        EXPECT_EQ(Active(ui->orderCard), c.orderCardStays);
        // Only the settings and info presses leave the panel open. For example, "knife shop" gives
        // false here, so its press must have closed the panel that was opened by hand above.
        bool panelStays = std::string(c.name) == "settings" || std::string(c.name) == "info";
        EXPECT_EQ(start->settingsWindowGO->ActiveSelf(), panelStays);
    }
}

TEST_F(StartWindowTest, StartWithoutAnalyticsStillOpensTheFlourChoice) {
    Build(1);
    // This is the condition under test, so the test stops here if an analytics helper exists.
    ASSERT_EQ(AmplitudeHelper::Inctance(), nullptr);
    Vec3 before = card->orderCardGO->GetTransform().Position();
    // The target is put about 361 units from the card (300 across, 200 up), so that a moving card
    // has a clear distance to cover.
    card->targetPoint->GetTransform().SetPosition(before + Vec3{300, 200, 0});
    start->startButton->Click();
    EXPECT_FALSE(Active(ui->startWindow));
    EXPECT_FALSE(Active(ui->moneyCanvas.Get()));
    EXPECT_TRUE(Active(ui->flourChoiceWindow));
    EXPECT_TRUE(Clicked());
    // The card is on its way.
    Frames(3);
    // More than one unit after three frames shows that the card has set off; arrival is not
    // checked.
    EXPECT_GT(Distance(card->orderCardGO->GetTransform().Position(), before), 1.0f);
}

TEST_F(StartWindowTest, TheCoinCounterComesBackWithTheStartWindow) {
    Build();
    // Hidden by hand, so that only the start window's return can bring the counter back. The
    // window is switched off first to make the next call a real change of state.
    ui->moneyCanvas->SetActive(false);
    start->GetSceneObject().SetActive(false);
    start->GetSceneObject().SetActive(true);
    EXPECT_TRUE(Active(ui->moneyCanvas.Get()));
}

TEST_F(StartWindowTest, ASecondManagerChangesNothing) {
    Build();
    // The flour choice starts closed, so opening it first would reveal a second manager that put
    // the windows back to their starting state.
    ui->flourChoiceWindow->Open();
    LogCapture log;
    SceneObject* other = world->CreateObject("Canvas2");
    // The object is inactive while the manager is added, so its window is assigned before
    // activation.
    other->SetActive(false);
    UI_MainManager* second = other->AddComponent<UI_MainManager>();
    second->flourChoiceWindow = flourChoice;
    other->SetActive(true);
    EXPECT_EQ(UI_MainManager::Instance(), ui);
    EXPECT_TRUE(Active(ui->flourChoiceWindow));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

}  // namespace
}  // namespace knead::testing
