// The generated gameplay scene "MAIN" from the build's content, for tests that press its
// interface through pointer events as a player would: a fresh preference store, the persistent
// game manager, the scene, and paths below its canvas.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "engine/assets/Asset.h"
#include "engine/io/PrefStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiEventSystem.h"
#include "game/core/GameManager.h"
#include "game/core/ScenesLoader.h"

namespace knead::testing {

class MainSceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("knead-main-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Prefs::Open((dir / "prefs.json").string());
        AssetStore::Clear();
        AssetStore::SetContentRoot(KNEAD_TEST_CONTENT_DIR);
    }
    void TearDown() override {
        world.reset();
        AssetStore::Clear();
        Screen::Reset();
        Prefs::Close();
        std::filesystem::remove_all(dir);
    }

    // A run of the game from the gameplay scene on: the persistent game manager (with `money`
    // coins and, when `level` is given, a scenes loader on that level), then "MAIN", three
    // frames in.
    void Open(int width = 1080, int height = 1920, int money = -1, int level = 0) {
        world.reset();
        Screen::SetSize(width, height);
        world = std::make_unique<World>();
        GameManager* gm = world->CreateObject("GameManager")->AddComponent<GameManager>();
        if (money >= 0) gm->playerData.money = money;
        if (level > 0) {
            gm->playerData.lastCompletedLevel = level - 1;
            // A scenes loader that knows the level (for the first-level help) but, never
            // started, loads no scene of its own.
            SceneObject* l = world->CreateObject("ScenesLoader");
            l->SetActive(false);
            l->AddComponent<ScenesLoader>()->SetEnabled(false);
            l->SetActive(true);
        }
        ASSERT_TRUE(world->LoadSceneNow("MAIN"));
        Frames(3);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->RunFrame(1.0f / 60);
    }
    // The object at a path below the canvas, e.g. "StartWindow/StartButton".
    SceneObject& Ui(const std::string& path) {
        SceneObject* canvas = world->Find("Canvas");
        if (!canvas) throw std::runtime_error("no canvas");
        Transform* t = canvas->GetTransform().Find(path);
        if (!t) throw std::runtime_error("no " + path);
        return t->GetSceneObject();
    }
    static UiRect RectOf(SceneObject& o) { return o.GetComponent<RectTransform>()->ScreenRect(); }
    UiRect Rect(const std::string& path) { return RectOf(Ui(path)); }
    // Down, then up one frame later, in the middle of the element; returns after the frame
    // that dispatched the release (the frame of the click).
    void Press(SceneObject& o) {
        Vec2 at = RectOf(o).Center();
        auto& events = world->System<UiEventSystem>();
        events.Feed(0, at, PointerPhase::Down);
        Frames(1);
        events.Feed(0, at, PointerPhase::Up);
        Frames(1);
    }
    // A tap as the mouse would make it, and one frame more.
    void Tap(const std::string& path) {
        Press(Ui(path));
        Frames(1);
    }
    bool Shown(const std::string& path) { return Ui(path).ActiveInHierarchy(); }

    std::filesystem::path dir;
    std::unique_ptr<World> world;
};

}  // namespace knead::testing
