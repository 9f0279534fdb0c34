// A small gameplay-scene stand-in for the shop tests: a fresh preference store, the game
// manager, and an interface manager with an order card and a start window.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/base/Random.h"
#include "engine/io/PrefStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerData.h"
#include "game/ui/UI_MainManager.h"
#include "game/ui/UI_OrderCard.h"
#include "game/ui/UI_StartWindow.h"

namespace knead {

// The world owns all scene objects and components; the raw pointers here and those returned by the
// helpers are valid only until TearDown resets it.
class ShopFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time in separate directories.
        // Clearing it first removes what an aborted run with the same name left behind.
        dir = std::filesystem::temp_directory_path() /
              ("knead-shop-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The store is opened and the random sequence seeded before the world exists, so whatever
        // the objects do on creation starts from an empty store and a repeatable sequence.
        Prefs::Open((dir / "prefs.json").string());
        Random::Seed(11);
        world = std::make_unique<World>();
        gm = world->CreateObject("GameManager")->AddComponent<GameManager>();
        orderCard = world->CreateObject("OrderCard")->AddComponent<UI_OrderCard>();
        startWindow = world->CreateObject("StartWindow");
        // Both start hidden, so a test that finds one shown knows that the code under test showed
        // it.
        orderCard->GetSceneObject().SetActive(false);
        startWindow->SetActive(false);
        startWindowComponent = startWindow->AddComponent<UI_StartWindow>();
    }
    void TearDown() override {
        // The world goes first, while the store is still open for anything its objects do on
        // destruction; the directory is deleted once the store is closed.
        world.reset();
        Prefs::Close();
        std::filesystem::remove_all(dir);
    }

    // The interface manager, created (and so set up) once `fill` has set its fields.
    template <class Fill>
    UI_MainManager* MakeMainManager(Fill fill) {
        SceneObject* o = world->CreateObject("UI_MainManager");
        // Kept inactive until its fields are set, because activation runs the set-up that reads
        // them.
        o->SetActive(false);
        UI_MainManager* ui = o->AddComponent<UI_MainManager>();
        ui->orderCard = orderCard;
        ui->startWindow = startWindowComponent;
        // Runs after the two defaults, so a test can replace them as well as add to them.
        fill(*ui);
        o->SetActive(true);
        return ui;
    }

    Button* AddButton(const std::string& name, Transform* parent) {
        SceneObject* o = world->CreateObject(name, parent);
        o->AddComponent<Image>();
        return o->AddComponent<Button>();
    }
    Text* AddText(const std::string& name, Transform* parent) {
        return world->CreateObject(name, parent)->AddComponent<Text>();
    }
    SceneObject* AddObject(const std::string& name, Transform* parent) {
        return world->CreateObject(name, parent);
    }

    // The record as the preference store holds it now.
    PlayerData Stored() const {
        // Loads into a separate record and leaves `gm->playerData` alone, so comparing the two
        // tells saved changes from unsaved ones.
        PlayerData p;
        p.LoadData("PlayerData");
        return p;
    }

    std::filesystem::path dir;
    std::unique_ptr<World> world;
    GameManager* gm = nullptr;
    UI_OrderCard* orderCard = nullptr;
    SceneObject* startWindow = nullptr;
    UI_StartWindow* startWindowComponent = nullptr;
};

}  // namespace knead
