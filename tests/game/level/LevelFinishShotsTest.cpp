// Pictures of a level for the docs, taken from a perfect bot's level drawn on SDL's offscreen
// driver at 1080 x 1920: pouring flour and water, the filling in, mixing, kneading, the oven's
// door shutting behind the dough, the stove's instruction before the press, its timing bar and its bake, the slicing instruction, slicing and
// the result.
// Runs when KNEAD_SHOTS_DIR names the folder to write them to:
//   KNEAD_SHOTS_DIR=docs/images ./tests/test_game_level --gtest_filter='LevelFinishShots*'
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/CommandLine.h"
#include "engine/assets/Asset.h"
#include "engine/backends/gl/Screenshot.h"
#include "engine/backends/sdl/SdlFrontEnd.h"
#include "engine/base/Random.h"
#include "engine/io/PrefStore.h"
#include "engine/scene/World.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Screen.h"
#include "game/bot/Bot.h"
#include "game/bot/BotStage.h"
#include "game/controls/UI_AddingFlourJoystick.h"
#include "game/controls/UI_AddingWaterJoystick.h"
#include "game/controls/UI_BakingJoystick.h"
#include "game/controls/UI_MixingJoystick.h"
#include "game/controls/UI_ModelingJoystick.h"
#include "game/controls/UI_SlicingJoystick.h"
#include "game/level/LevelManager.h"
#include "game/recipes/OrderDataHandler.h"
#include "engine/render/MeshRenderer.h"
#include "game/ui/UI_FinalWindow.h"
#include "game/ui/UI_MainManager.h"
#include "tests/game/level/LevelFinishPlay.h"
#include "tests/support/LevelAtStage.h"

namespace knead {
namespace {

// Plays one level at a fixed step and draws only the frames that are kept. Each picture has a
// condition that is polled after every frame until it first holds; that frame is then drawn,
// captured and marked as taken. The loop ends with the result picture, with the bot being done or
// at a frame limit, and the files are checked after everything is closed. Game time is frames
// times kFrame, so the conditions do not depend on how long drawing takes.
constexpr float kFrame = 1.0f / 60.0f;

// False for an unset reference, and also when the object itself is active but one of its parents
// is not.
template <class T>
bool Shown(const Ref<T>& c) {
    return c && c->GetSceneObject().ActiveInHierarchy();
}

// A control that has waited for its press, its hint up, for a second of frames.
template <class T>
std::function<bool()> WaitedASecond(Ref<T> UI_MainManager::*control) {
    auto frames = std::make_shared<int>(0);
    return [control, frames] {
        UI_MainManager* ui = UI_MainManager::Instance();
        const T* c = ui ? (ui->*control).Get() : nullptr;
        const bool waiting = c && c->GetSceneObject().ActiveInHierarchy() && c->ui_help &&
                             c->ui_help->ActiveInHierarchy();
        *frames = waiting ? *frames + 1 : 0;
        return *frames == 60;
    };
}

TEST(LevelFinishShots, KneadingStoveSlicingAndResult) {
    const char* out = std::getenv("KNEAD_SHOTS_DIR");
    if (!out) GTEST_SKIP() << "set KNEAD_SHOTS_DIR to write the pictures";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto data = std::filesystem::temp_directory_path() / ("knead-shots-" + std::to_string(getpid()));
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    Prefs::Open((data / "prefs.json").string());
    // The first level, with a knife bought in the shop and in use.
    Prefs::SetString("PlayerData", test::LevelAtStage::PlayerDataWith(3, 0, 0, 0));
    Prefs::SetString("app_version", AppVersion());
    AssetStore::SetContentRoot(KNEAD_TEST_CONTENT_DIR);
    Options options;
    options.screenWidth = 1080;
    options.screenHeight = 1920;
    // Another phone's shape to look at: KNEAD_SHOTS_SCREEN=390x844.
    if (const char* size = std::getenv("KNEAD_SHOTS_SCREEN"))
        std::sscanf(size, "%dx%d", &options.screenWidth, &options.screenHeight);
    SdlFrontEnd frontEnd;
    std::string message;
    if (!frontEnd.Open(options, message)) GTEST_SKIP() << "no GL driver: " << message;
    frontEnd.SetFramePacing(false);
    Random::Seed(1);

    struct Shot {
        const char* file;
        std::function<bool()> ready;
        bool taken = false;
    };
    double resultSince = -1;
    int64_t frame = 0;
    int64_t fillingSince = -1;
    std::vector<Shot> shots = {
        {"pouring-flour.png",
         [] {
             UI_MainManager* ui = UI_MainManager::Instance();
             return ui && Shown(ui->addFlourJoystick) && ui->addFlourJoystick->ui_flourProgress &&
                    ui->addFlourJoystick->ui_flourProgress->Value() > 0.5f;
         }},
        {"pouring-water.png",
         [] {
             UI_MainManager* ui = UI_MainManager::Instance();
             return ui && Shown(ui->addWaterJoystick) && ui->addWaterJoystick->ui_waterProgress &&
                    ui->addWaterJoystick->ui_waterProgress->Value() > 0.5f;
         }},
        // The items have landed on the water and the mixer is on its way.
        {"filling-in.png", [&] { return fillingSince >= 0 && frame - fillingSince == 40; }},
        {"mixing-halfway.png",
         [] {
             UI_MainManager* ui = UI_MainManager::Instance();
             return ui && Shown(ui->mixingJoystick) && ui->mixingJoystick->ui_mixingProgress &&
                    ui->mixingJoystick->ui_mixingProgress->Value() > 0.6f;
         }},
        {"kneading.png",
         [] {
             UI_MainManager* ui = UI_MainManager::Instance();
             return ui && Shown(ui->modelingJoystick) && ui->modelingJoystick->ui_modelingProgress &&
                    ui->modelingJoystick->ui_modelingProgress->Value() > 0.75f;
         }},
        // The dough in the oven as its door swings shut behind it.
        {"stove-door-closing.png",
         [wasOpen = std::make_shared<bool>(false)] {
             LevelManager* level = LevelManager::Instance();
             const MeshRenderer* door =
                 level && level->orderDataHandler ? level->orderDataHandler->stoveDoor.Get() : nullptr;
             if (!door) return false;
             const float up = door->GetTransform().Up().y;
             if (up < 0.15f) *wasOpen = true;
             return *wasOpen && up > 0.5f;
         }},
        {"stove-hint.png", WaitedASecond(&UI_MainManager::bakingJoystick)},
        {"stove-timing-bar.png",
         [] {
             UI_MainManager* ui = UI_MainManager::Instance();
             return ui && Shown(ui->bakingJoystick) && ui->bakingJoystick->controlSliderCoroutine.IsRunning() &&
                    ui->bakingJoystick->controlSlider->Value() > 0.55f;
         }},
        {"stove-baking.png",
         [] {
             UI_MainManager* ui = UI_MainManager::Instance();
             return ui && Shown(ui->bakingJoystick) && ui->bakingJoystick->isClick &&
                    ui->bakingJoystick->percent > 0.6f;
         }},
        {"slicing-hint.png", WaitedASecond(&UI_MainManager::slicingJoystick)},
        {"slicing.png",
         [] {
             UI_MainManager* ui = UI_MainManager::Instance();
             return ui && Shown(ui->slicingJoystick) && ui->slicingJoystick->isSlicing &&
                    ui->slicingJoystick->indexCurrentPart >= 2;
         }},
    };
    {
        World world;
        ASSERT_TRUE(world.LoadSceneNow("Loader"));
        Bot bot(Bot::Config{BotStrategy::Perfect, 1, 3});
        bot.SetOutput([](const std::string&) {});
        MixingFallback mixing;
        while (!bot.Done() && frame < 60 * 240) {
            world.RunFrame(kFrame);
            mixing.AfterFrame(world, frame * kFrame);
            UI_MainManager* ui = UI_MainManager::Instance();
            if (resultSince < 0 && ui && Shown(ui->finalWindow)) resultSince = frame * kFrame;
            if (LevelManager* level = LevelManager::Instance(); fillingSince < 0 && level && level->playerResultOrder.filling)
                fillingSince = frame;
            for (Shot& shot : shots) {
                if (shot.taken || !shot.ready()) continue;
                frontEnd.Draw(world);
                std::string error;
                const std::string path = (std::filesystem::path(out) / shot.file).string();
                EXPECT_TRUE(Screenshot::Capture(path, frontEnd.Width(), frontEnd.Height(), error)) << error;
                frontEnd.Swap();
                shot.taken = true;
            }
            if (shots.back().taken) break;
            ++frame;
            // The bot waits while the result window is up, so the claim does not come first.
            if (resultSince < 0) bot.AfterFrame(world, frame);
        }
    }
    frontEnd.Close();
    Prefs::Close();
    std::filesystem::remove_all(data);
    for (const Shot& shot : shots) {
        EXPECT_TRUE(shot.taken) << shot.file;
        if (shot.taken) {
            EXPECT_GT(std::filesystem::file_size(std::filesystem::path(out) / shot.file), 10000u) << shot.file;
        }
    }
}

}  // namespace
}  // namespace knead
