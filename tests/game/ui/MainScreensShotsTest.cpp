// Pictures of the screens for the docs, drawn on SDL's offscreen driver at 1080 x 1920 and at a
// phone's 390 x 844: the kitchen alone, the start window and its settings, both choice windows with the first-level
// hand, the result and its coin flight, and each shop (the knife window's price out of reach). Runs when KNEAD_SHOTS_DIR names the folder to write
// them to:
//   KNEAD_SHOTS_DIR=docs/images ./tests/test_game_ui --gtest_filter='MainScreensShots*'
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/app/CommandLine.h"
#include "engine/backends/gl/Screenshot.h"
#include "engine/backends/sdl/SdlFrontEnd.h"
#include "engine/io/PrefStore.h"
#include "engine/ui/Button.h"
#include "game/core/GameManager.h"
#include "game/ui/UI_FillingChoice.h"
#include "game/ui/UI_FinalWindow.h"
#include "game/ui/UI_MainManager.h"
#include "support/MainSceneFixture.h"

namespace knead {
namespace {

class MainScreensShots : public testing::MainSceneFixture {
protected:
    void Shoot(SdlFrontEnd& frontEnd, const std::string& name) {
        frontEnd.Draw(*world);
        std::string error;
        std::string path = (std::filesystem::path(out) / (name + suffix + ".png")).string();
        EXPECT_TRUE(Screenshot::Capture(path, frontEnd.Width(), frontEnd.Height(), error)) << error;
        frontEnd.Swap();
    }
    std::string out, suffix;
};

TEST_F(MainScreensShots, StartChoicesResultAndShops) {
    const char* dirVar = std::getenv("KNEAD_SHOTS_DIR");
    if (!dirVar) GTEST_SKIP() << "set KNEAD_SHOTS_DIR to write the pictures";
    out = dirVar;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const struct {
        int width, height;
        const char* suffix;
    } sizes[] = {{1080, 1920, ""}, {390, 844, "-390x844"}};
    for (const auto& size : sizes) {
        suffix = size.suffix;
        Options options;
        options.screenWidth = size.width;
        options.screenHeight = size.height;
        SdlFrontEnd frontEnd;
        std::string message;
        if (!frontEnd.Open(options, message)) GTEST_SKIP() << "no GL driver: " << message;
        frontEnd.SetFramePacing(false);

        // The first level, as a new player sees it, on a new save record each time.
        world.reset();
        Prefs::Close();
        std::filesystem::remove(dir / "prefs.json");
        Prefs::Open((dir / "prefs.json").string());
        Open(size.width, size.height, 0, 1);
        Frames(30);
        for (const char* shown : {"StartWindow", "MoneyCanvas", "OrderCard"}) Ui(shown).SetActive(false);
        Shoot(frontEnd, "kitchen");
        for (const char* shown : {"StartWindow", "MoneyCanvas", "OrderCard"}) Ui(shown).SetActive(true);
        Frames(2);
        Shoot(frontEnd, "start-window");
        Tap("StartWindow/SettingsButton");
        Frames(30);
        Shoot(frontEnd, "settings-panel");
        Tap("StartWindow/SettingsPanel/Panel/CloseButton");

        // The shops with no coins: the prices out of reach.
        Tap("StartWindow/KnifeShopButton");
        Frames(40);
        Tap("KnifeShopWindow/Sheet/UnlockForCoins");
        Frames(10);
        Shoot(frontEnd, "shop-knives");
        Tap("KnifeShopWindow/Sheet/UnlockFree");
        Frames(96);
        Tap("KnifeShopWindow/Sheet/Exit");
        Tap("StartWindow/BowlShopButton");
        Frames(40);
        Shoot(frontEnd, "shop-bowls");
        Tap("BowlShopWindow/Sheet/Exit");
        Tap("StartWindow/MainShopButton");
        Frames(30);
        Press(Ui("Shop/Sheet/BowlsPage/Grid").GetTransform().GetChild(2)->GetSceneObject());
        Frames(20);
        Shoot(frontEnd, "shop-tabbed");
        Tap("Shop/Sheet/RoomsTab");
        Frames(20);
        Shoot(frontEnd, "shop-rooms");
        Tap("Shop/Sheet/Close");
        Frames(5);

        Tap("StartWindow/StartButton");
        Frames(40);
        Shoot(frontEnd, "flour-choice");
        UI_MainManager* ui = UI_MainManager::Instance();
        Ui("FlourChoice").SetActive(false);
        ui->fillingChoiceWindow->Open();
        Frames(40);
        Shoot(frontEnd, "filling-choice");
        Ui("FillingChoice").SetActive(false);

        // The result, as Final leaves it, then the claim's coins on their way.
        GameManager::Instance()->playerData.money = 100;
        ui->finalWindow->Open(true, true, 100, 3);
        Frames(90);
        Shoot(frontEnd, "result-window");
        Press(Ui("FinalWindow/Panel/ClaimButton"));
        Frames(30);
        Shoot(frontEnd, "result-coins");
        world.reset();
        frontEnd.Close();
    }
}

}  // namespace
}  // namespace knead
