// A small level for the result tests: the save record and the loader in a temporary data
// folder, the level, the interface registry, the result window and the baking control.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/assets/Texture.h"
#include "engine/base/Json.h"
#include "engine/io/PrefStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/controls/UI_BakingJoystick.h"
#include "game/core/GameManager.h"
#include "game/core/ScenesLoader.h"
#include "game/level/LevelManager.h"
#include "game/recipes/FillingData.h"
#include "game/recipes/FlourData.h"
#include "game/ui/UI_FinalWindow.h"
#include "game/ui/UI_MainManager.h"
#include "game/ui/UI_ResultCell.h"

namespace knead::test {

// Wires the objects by hand and gives tests helpers to advance time and read back the outcome.
// SetUp opens a fresh save file, creates the managers, the window and the baking control, links
// the last two through UI_MainManager and runs one frame. A test then plays on with Steps or
// RunUntilShown, and checks the window through StarsShown or the saved coins through StoredMoney.
// TearDown undoes this in the reverse order: world, store, folder.
class LevelFinishFixture : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    void SetUp() override {
        // The same step that frames are run with, so frame time and fixed time advance together.
        Time::SetFixedDeltaTime(kStep);
        // The process id and the test name keep runs side by side from sharing a folder; what an
        // earlier run left under the same name is removed first.
        dir = std::filesystem::temp_directory_path() /
              ("knead-finish-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Opened before the world exists, so that what the components load or save goes to this
        // test's file.
        Prefs::Open((dir / "prefs.json").string());
        world = std::make_unique<World>();
        // Named, so that Next() has a scene to reload.
        ASSERT_TRUE(world->LoadSceneFromJson(Json::parse(R"({"objects": []})"), "MAIN"));
        gm = world->CreateObject("GameManager")->AddComponent<GameManager>();
        loader = world->CreateObject("ScenesLoader")->AddComponent<ScenesLoader>();
        // Its first frame would start the game and load the scene for real.
        loader->SetEnabled(false);
        level = world->CreateObject("Level")->AddComponent<LevelManager>();
        BuildWindow();
        baking = world->CreateObject("BakingControl")->AddComponent<UI_BakingJoystick>();
        UI_MainManager* ui = world->CreateObject("UI")->AddComponent<UI_MainManager>();
        ui->finalWindow = window;
        ui->bakingJoystick = baking;
        // The catalogue entries the orders name.
        for (int i = 0; i < 2; ++i) {
            flours[i] = std::make_shared<FlourData>();
            flours[i]->mainData = std::make_shared<SO_FlourData>();
            flours[i]->mainData->Icon = std::make_shared<Texture>(2, 2);
            fillings[i] = std::make_shared<FillingData>();
            fillings[i]->mainData = std::make_shared<SO_FillingData>();
            fillings[i]->mainData->Icon = std::make_shared<Texture>(2, 2);
        }
        // The order asks for pair 0, which leaves pair 1 as a flour and a filling that do not
        // match it.
        level->originalOrder.flour = flours[0];
        level->originalOrder.filling = fillings[0];
        world->RunFrame(kStep);
    }
    void TearDown() override {
        // The world goes while the store is still open, and the folder only after the store has
        // closed its file.
        world.reset();
        Prefs::Close();
        std::filesystem::remove_all(dir);
    }

    // The icon and both marks are made children of the cell, so they are hidden whenever the cell
    // or its window is.
    UI_ResultCell* Cell(SceneObject* parent, const char* name) {
        SceneObject* o = world->CreateObject(name, &parent->GetTransform());
        UI_ResultCell* cell = o->AddComponent<UI_ResultCell>();
        cell->iconItem = world->CreateObject("Icon", &o->GetTransform())->AddComponent<Image>();
        cell->checkMark_Right = world->CreateObject("Right", &o->GetTransform());
        cell->checkMark_Wrong = world->CreateObject("Wrong", &o->GetTransform());
        return cell;
    }

    void BuildWindow() {
        SceneObject* w = world->CreateObject("FinalWindow");
        w->SetActive(false);
        // The window wires its buttons at creation, which comes with its first activation.
        window = w->AddComponent<UI_FinalWindow>();
        window->flourCell = Cell(w, "FlourCell");
        window->fillingCell = Cell(w, "FillingCell");
        window->bakingCell = Cell(w, "BakingCell");
        window->rewardTMP = world->CreateObject("Reward", &w->GetTransform())->AddComponent<Text>();
        window->claimButton = world->CreateObject("Claim", &w->GetTransform())->AddComponent<Button>();
        window->noThanksButton = world->CreateObject("NoThanks", &w->GetTransform())->AddComponent<Button>();
        stars[0] = world->CreateObject("Star1", &w->GetTransform());
        stars[1] = world->CreateObject("Star2", &w->GetTransform());
        stars[2] = world->CreateObject("Star3", &w->GetTransform());
        window->star_1 = stars[0];
        window->star_2 = stars[1];
        window->star_3 = stars[2];
        // Created without a parent, so it does not follow the window's active flag and has to be
        // switched on by itself.
        backCanvas = world->CreateObject("Back");
        backCanvas->SetActive(false);
        window->backCanvas = backCanvas;
        background = world->CreateObject("Dim", &backCanvas->GetTransform())->AddComponent<Image>();
        background->color = Color(0.1f, 0.1f, 0.1f, 0.5f);
        window->background = background;
    }

    // The flag is checked before each frame, so a window that is already up costs no frame. The
    // default of 200 frames is 200 × 0.02 = 4 s of game time; false means they ran out with the
    // window still hidden.
    bool RunUntilShown(int frames = 200) {
        for (int i = 0; i < frames && !window->GetSceneObject().ActiveSelf(); ++i) world->RunFrame(kStep);
        return window->GetSceneObject().ActiveSelf();
    }
    // Looks at each star's own flag, so the count does not depend on whether the window is active.
    int StarsShown() const {
        int n = 0;
        for (SceneObject* s : stars) n += s->ActiveSelf() ? 1 : 0;
        return n;
    }
    // The coins of the save record as stored on disk.
    int StoredMoney() const {
        std::ifstream in(dir / "prefs.json");
        std::stringstream text;
        text << in.rdbuf();
        Json prefs = Json::parse(text.str());
        // The second parse is needed because the PlayerData entry keeps the record as JSON text
        // inside a string. The value comes from the file and not from GameManager, so the record
        // must have been saved before this is called.
        return Json::parse(prefs["PlayerData"]["text"].get<std::string>())["money"].get<int>();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world->RunFrame(kStep);
    }

    std::filesystem::path dir;
    // Held by pointer so that TearDown can destroy it before the store closes. The raw pointers
    // below refer to objects in this world and must not be used after that.
    std::unique_ptr<World> world;
    GameManager* gm = nullptr;
    ScenesLoader* loader = nullptr;
    LevelManager* level = nullptr;
    UI_FinalWindow* window = nullptr;
    UI_BakingJoystick* baking = nullptr;
    SceneObject* stars[3] = {};
    SceneObject* backCanvas = nullptr;
    Image* background = nullptr;
    std::shared_ptr<FlourData> flours[2];
    std::shared_ptr<FillingData> fillings[2];
};

}  // namespace knead::test
