// The camera rig's generated views driven through CameraController: each move ends in its own
// view, still there after the move, and a view can be reached from any other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Asset.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/level/CameraController.h"

namespace knead {
namespace {

// Sets up one rig with an Animator and a CameraController, loads its controller from the test
// content folder, and checks the animator's state along with the rig's position. Each test calls
// the camera's methods, runs frames at 60 a second and reads both, so a state that is entered
// without moving the rig fails too. The content root is shared by the whole process, so it is put
// back after each test.
class CameraControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = AssetStore::ContentRoot();
        AssetStore::Clear();
        AssetStore::SetContentRoot(KNEAD_TEST_CONTENT_DIR);
        rig = world.CreateObject("CameraRig");
        // Inactive until both components are wired, so that the controller and the animator
        // reference are set before the rig first runs.
        rig->SetActive(false);
        animator = rig->AddComponent<Animator>();
        animator->controller = AssetStore::Load<AnimatorController>("anim/camera_rig.controller.json");
        ASSERT_NE(animator->controller, nullptr);
        camera = rig->AddComponent<CameraController>();
        camera->animatorCamera = animator;
        rig->SetActive(true);
        Frames(2);
    }
    void TearDown() override {
        AssetStore::Clear();
        AssetStore::SetContentRoot(previous);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.RunFrame(1.0f / 60);
    }
    Vec3 At() const { return rig->GetTransform().Position(); }

    World world;
    std::string previous;
    SceneObject* rig = nullptr;
    Animator* animator = nullptr;
    CameraController* camera = nullptr;
};

TEST_F(CameraControllerTest, EachMoveEndsInItsView) {
    struct Move {
        void (CameraController::*op)();
        const char* state;
    };
    const Move moves[] = {{&CameraController::Show_Modeling, "Modeling"},
                          {&CameraController::Show_BeginBaking, "BeginBaking"},
                          {&CameraController::StartMoveToStove, "Stove"},
                          {&CameraController::StartMoveToSlicingTable, "Slicing"},
                          {&CameraController::ShowFinal, "Final"}};
    EXPECT_TRUE(animator->IsInState("Bowl"));
    // Starts with the bowl view, so that the first move also has a view to be compared with.
    std::vector<Vec3> views{At()};
    for (const Move& m : moves) {
        SCOPED_TRACE(m.state);
        (camera->*m.op)();
        // The state must be entered within two frames, long before the move is over. The 120
        // frames below are 2 s, and the position must then hold for another half second.
        Frames(2);
        EXPECT_TRUE(animator->IsInState(m.state));
        Frames(120);  // the 1.6 s move is over
        const Vec3 settled = At();
        Frames(30);
        EXPECT_LT(Distance(At(), settled), 1e-5f);
        // A view of its own, well away from the one before.
        EXPECT_GT(Distance(settled, views.back()), 0.2f);
        views.push_back(settled);
    }
}

TEST_F(CameraControllerTest, TheFinalViewIsReachedFromTheBowlToo) {
    camera->ShowFinal();
    Frames(130);
    EXPECT_TRUE(animator->IsInState("Final"));
}

TEST_F(CameraControllerTest, WithoutAnAnimatorTheCameraStays) {
    // Only the camera's reference is dropped; the animator stays on the rig, so its state can
    // still be read below.
    camera->animatorCamera.Reset();
    const Vec3 before = At();
    camera->Show_Modeling();
    Frames(60);
    EXPECT_TRUE(animator->IsInState("Bowl"));
    EXPECT_LT(Distance(At(), before), 1e-6f);
}

}  // namespace
}  // namespace knead
