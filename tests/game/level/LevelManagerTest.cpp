// The level manager's creation: stage animators paused or off, the bowl's filling container and
// the later stages' objects hidden, the duplicate guard, and the general timer.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/level/LevelManager.h"

using namespace knead;

namespace {

class LevelManagerCreationTest : public ::testing::Test {
protected:
    Animator* NewAnimator(const char* name) { return world.CreateObject(name)->AddComponent<Animator>(); }

    // A level whose references all point at live objects, created when its object turns active.
    LevelManager* NewLevel(const char* name) {
        SceneObject* o = world.CreateObject(name);
        o->SetActive(false);
        LevelManager* level = o->AddComponent<LevelManager>();
        level->animator_CreateDoughStage = NewAnimator("CreateDough");
        level->animator_MixerStage = NewAnimator("Mixer");
        level->animator_BakingStage = NewAnimator("Baking");
        level->animator_SliceStage = NewAnimator("Slice");
        level->FillingContainer = &world.CreateObject("FillingContainer")->GetTransform();
        level->conturGO = world.CreateObject("Contours");
        level->slicedBreadContainerGO = world.CreateObject("Loaves");
        // Flags a scene might carry are cleared.
        level->isRiseFlourReady = level->isRiseWaterReady = level->mixingReady = true;
        level->mixingColorsReady = level->isModelingDoughReady = true;
        o->SetActive(true);
        return level;
    }

    World world;
};

}  // namespace

TEST_F(LevelManagerCreationTest, CreationHoldsTheStagesUntilTheirTurn) {
    LevelManager* level = NewLevel("Level");
    EXPECT_EQ(LevelManager::Instance(), level);
    EXPECT_EQ(level->animator_CreateDoughStage->speed, 0.0f);
    EXPECT_TRUE(level->animator_CreateDoughStage->IsEnabled());
    EXPECT_FALSE(level->animator_MixerStage->IsEnabled());
    EXPECT_FALSE(level->animator_BakingStage->IsEnabled());
    EXPECT_FALSE(level->animator_SliceStage->IsEnabled());
    EXPECT_FALSE(level->FillingContainer->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(level->conturGO->ActiveSelf());
    EXPECT_FALSE(level->slicedBreadContainerGO->ActiveSelf());
    EXPECT_FALSE(level->isRiseFlourReady || level->isRiseWaterReady || level->mixingReady ||
                 level->mixingColorsReady || level->isModelingDoughReady);
}

TEST_F(LevelManagerCreationTest, ASecondLevelManagerIsRefusedAndDoesNothing) {
    LevelManager* first = NewLevel("Level");
    LogCapture log;
    LevelManager* second = NewLevel("Level2");
    EXPECT_EQ(LevelManager::Instance(), first);
    EXPECT_TRUE(log.Contains("Попытка повторного создания синглтона - LevelManager"));
    // The duplicate skipped its creation steps and draws no order on its first frame.
    EXPECT_EQ(second->animator_CreateDoughStage->speed, 1.0f);
    EXPECT_TRUE(second->animator_MixerStage->IsEnabled());
    world.RunFrame(1.0f / 60.0f);
    EXPECT_EQ(second->countGeneration, 0);
    EXPECT_EQ(first->countGeneration, 1);
}

TEST_F(LevelManagerCreationTest, TheTimerRunsItsActionOnceAfterItsTime) {
    LevelManager* level = NewLevel("Level");
    int calls = 0;
    level->StartTimer(0.5f, [&calls] { ++calls; });
    for (int i = 0; i < 27; ++i) world.RunFrame(1.0f / 60.0f);  // 0.45 s
    EXPECT_EQ(calls, 0);
    for (int i = 0; i < 6; ++i) world.RunFrame(1.0f / 60.0f);
    EXPECT_EQ(calls, 1);
    for (int i = 0; i < 60; ++i) world.RunFrame(1.0f / 60.0f);
    EXPECT_EQ(calls, 1);
}
