// A small gameplay scene built in code for the stage tests: the level, the interface registry
// with the three stage controls, stage animators with the triggers the level sets, and the
// bowl's bodies (flour, water, mixed dough and its target) as bone rigid bodies.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/Asset.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/controls/UI_AddingFlourJoystick.h"
#include "game/controls/UI_AddingWaterJoystick.h"
#include "game/controls/UI_MixingJoystick.h"
#include "game/dough/DoughController.h"
#include "game/level/LevelManager.h"
#include "game/props/WaterMeshController.h"
#include "game/ui/UI_MainManager.h"

namespace knead::test {

// Builds the smallest world in which the level's stage methods can run, so tests can call them
// directly and read the effect on animators, controls and bones. SetUp writes one animator
// controller to a temporary directory, points the asset store at it, wires the level and the
// canvas while both are inactive, then activates them and runs one frame. The bodies are plain
// rows of bones paired by index, which is what the mixing tests count on. TearDown puts the
// previous content root back, so later tests in the same process load their own assets.
class LevelStagesFixture : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    void SetUp() override {
        // The fixed step equals the default frame length, so frame counts convert directly to game
        // time: 10 frames are 0.2 s.
        Time::SetFixedDeltaTime(kStep);
        previousRoot_ = AssetStore::ContentRoot();
        std::string pattern = (std::filesystem::temp_directory_path() / "knead-stages-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated
        // copy of the pattern.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        dir_ = buffer.data();
        AssetStore::SetContentRoot(dir_);
        AssetStore::Clear();
        // The only state has no transitions, so no transition can use up a trigger and tests can
        // still read it after frames have run. The temporary stream closes at the end of the
        // statement, which puts the file on disk before the first animator loads it.
        std::ofstream(std::filesystem::path(dir_) / "stage.controller.json") << R"({
            "name": "stage",
            "parameters": [{"name": "RiseFlour", "type": "trigger"}, {"name": "RiseWater", "type": "trigger"},
                           {"name": "AddWater", "type": "trigger"}, {"name": "Back", "type": "trigger"},
                           {"name": "Return", "type": "trigger"}, {"name": "DoughFall", "type": "trigger"},
                           {"name": "Pour", "type": "trigger"},
                           {"name": "SpeedMultiplier", "type": "float", "default": 1},
                           {"name": "Blend_DynamicWater", "type": "float", "default": 0}],
            "states": [{"name": "Idle"}]})";

        SceneObject* levelObject = world.CreateObject("Level");
        // The level does its creation work when its object turns active, so it stays inactive
        // until its references are filled in.
        levelObject->SetActive(false);
        level = levelObject->AddComponent<LevelManager>();
        createDough = AddAnimator("BowlStage");
        jug = AddAnimator("Jug");
        boxes = AddAnimator("FlourBoxes");
        mixerStage = AddAnimator("MixerStage");
        container = world.CreateObject("FillingContainer");
        level->animator_CreateDoughStage = createDough;
        level->animator_dynamicJug = jug;
        level->animator_dynamicFlourBoxes = boxes;
        level->animator_MixerStage = mixerStage;
        level->FillingContainer = &container->GetTransform();

        // The flour has 10 bones but the ready dough and its target only 5, so flour bones 5 to 9
        // have no twin of the same index. The mixing tests use bones 7 and 8 for that case.
        flour = Body<DoughController>("Flour", 10, 6);
        ready = Body<DoughController>("Ready", 5, 6);
        target = Body<DoughController>("Target", 5, 6);
        water = Body<WaterMeshController>("Water", 4, 4);
        level->doughMixingStart = flour;
        level->doughMixingReady = ready;
        level->doughMixingTarget = target;
        level->waterController = water;

        SceneObject* canvas = world.CreateObject("Canvas");
        canvas->SetActive(false);
        ui = canvas->AddComponent<UI_MainManager>();
        flourControl = world.CreateObject("AddFlourJoystick", &canvas->GetTransform())
                           ->AddComponent<UI_AddingFlourJoystick>();
        waterControl = world.CreateObject("AddWaterJoystick", &canvas->GetTransform())
                           ->AddComponent<UI_AddingWaterJoystick>();
        mixingControl = world.CreateObject("MixingJoystick", &canvas->GetTransform())
                            ->AddComponent<UI_MixingJoystick>();
        waterControl->jugAnimator = jug;
        ui->addFlourJoystick = flourControl;
        ui->addWaterJoystick = waterControl;
        ui->mixingJoystick = mixingControl;

        levelObject->SetActive(true);
        canvas->SetActive(true);
        // One frame lets first-frame work finish before a test starts.
        world.RunFrame(kStep);
    }

    void TearDown() override {
        AssetStore::Clear();
        AssetStore::SetContentRoot(previousRoot_);
        // The error_code overload reports a failed removal without throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    Animator* AddAnimator(const std::string& name) {
        SceneObject* o = world.CreateObject(name);
        o->SetActive(false);
        Animator* a = o->AddComponent<Animator>();
        a->controller = AssetStore::Load<AnimatorController>("stage.controller.json");
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_NE(a->controller, nullptr);
        o->SetActive(true);
        return a;
    }

    // A body with `count` kinematic bone rigid bodies spread along x, on `layer`.
    template <class T>
    T* Body(const std::string& name, int count, int layer) {
        SceneObject* o = world.CreateObject(name);
        T* body = o->AddComponent<T>();
        for (int i = 0; i < count; ++i) {
            SceneObject* bone = world.CreateObject(name + "_" + std::to_string(i), &o->GetTransform());
            bone->layer = layer;
            // Bone i sits at x = 0.05 * i, so bone 3 is at 0.15. Every body starts from the same
            // origin, so bones of equal index in different bodies coincide.
            bone->GetTransform().SetLocalPosition({0.05f * static_cast<float>(i), 0, 0});
            RigidBody* rb = bone->AddComponent<RigidBody>();
            rb->SetUseGravity(false);
            rb->SetKinematic(true);
            // The position in this list is the bone index that the level and the tests use.
            body->rigidbodies.push_back(rb);
        }
        return body;
    }

    // Reads the object's own flag, whatever the state of the canvas above it.
    static bool Shown(Component* c) { return c->GetSceneObject().ActiveSelf(); }

    void Frames(int n, float dt = kStep) {
        for (int i = 0; i < n; ++i) world.RunFrame(dt);
    }

    World world;
    // The pointers from here on do not own anything: the objects live in the world and are valid
    // only as long as it is.
    LevelManager* level = nullptr;
    UI_MainManager* ui = nullptr;
    Animator* createDough = nullptr;
    Animator* jug = nullptr;
    Animator* boxes = nullptr;
    Animator* mixerStage = nullptr;
    SceneObject* container = nullptr;
    DoughController* flour = nullptr;
    DoughController* ready = nullptr;
    DoughController* target = nullptr;
    WaterMeshController* water = nullptr;
    UI_AddingFlourJoystick* flourControl = nullptr;
    UI_AddingWaterJoystick* waterControl = nullptr;
    UI_MixingJoystick* mixingControl = nullptr;

private:
    std::string dir_;
    std::string previousRoot_;
};

}  // namespace knead::test
