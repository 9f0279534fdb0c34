// The oven's door in a real level: the dough goes into the oven through the open doorway, never
// through the door, which swings open down toward the front for it; from the bake on (the loaf
// then waits on the board, and the carrier goes out empty) the door stays shut.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/testing/VisibilityProbe.h"
#include "game/bot/BotStage.h"
#include "game/controls/UI_BakingJoystick.h"
#include "game/level/LevelManager.h"
#include "game/ui/UI_MainManager.h"
#include "tests/support/LevelAtStage.h"

namespace knead {
namespace {

struct Extent {
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
    bool Empty() const { return x1 < x0; }
};

// Where the vertices of every shown renderer below `root` lie now, in the world.
Extent VerticesBelow(const SceneObject& root) {
    Extent e;
    std::vector<Vec3> world;
    for (Renderer* r : root.GetComponentsInChildren<Renderer>()) {
        if (!r->IsActiveAndEnabled()) continue;
        world.clear();
        if (auto* skin = dynamic_cast<SkinnedMesh*>(r)) {
            if (skin->sharedMesh) skin->ComputeWorldVertices(world);
        } else if (auto* mesh = dynamic_cast<MeshRenderer*>(r); mesh && mesh->mesh) {
            for (const Vec3& p : mesh->mesh->positions) world.push_back(r->GetTransform().LocalToWorld().MultiplyPoint(p));
        }
        for (const Vec3& p : world) {
            e.x0 = std::min(e.x0, p.x), e.x1 = std::max(e.x1, p.x);
            e.z0 = std::min(e.z0, p.z), e.z1 = std::max(e.z1, p.z);
        }
    }
    return e;
}

TEST(OvenDoorTest, TheDoughGoesInThroughTheOpenDoorwayAndBakesBehindTheShutDoor) {
    test::LevelAtStage level;
    ASSERT_TRUE(level.PlayTo(botstage::kBaking)) << level.Stage();
    World& world = level.GetWorld();
    SceneObject* door = FindObjectByPath(world, "Stove/StoveDoor");
    // What carries the dough into the oven, wherever the scene puts it.
    LevelManager* manager = LevelManager::Instance();
    ASSERT_NE(manager, nullptr);
    SceneObject* carrier =
        manager->doughParent_BakingStage ? &manager->doughParent_BakingStage->GetSceneObject() : nullptr;
    ASSERT_NE(door, nullptr);
    ASSERT_NE(carrier, nullptr);
    const MeshRenderer* doorMesh = door->GetComponent<MeshRenderer>();
    ASSERT_TRUE(doorMesh && doorMesh->mesh);
    // The doorway: the door's width, in the plane of its hinge (the oven's front).
    const float doorX0 = door->GetTransform().Position().x + doorMesh->mesh->BoundsMin().x;
    const float doorX1 = door->GetTransform().Position().x + doorMesh->mesh->BoundsMax().x;
    const float doorZ = door->GetTransform().Position().z;

    int goingIn = 0, baking = 0;
    bool baked = false;
    double slicingSince = -1;
    while (level.Seconds() < 240 && (slicingSince < 0 || level.Seconds() - slicingSince < 2.5)) {
        level.Step();
        if (slicingSince < 0 && level.Stage() == botstage::kSlicing) slicingSince = level.Seconds();
        UI_MainManager* ui = UI_MainManager::Instance();
        const UI_BakingJoystick* control = ui ? ui->bakingJoystick.Get() : nullptr;
        const Vec3 up = door->GetTransform().Up();
        if (control && control->isClick && !control->isReady) {
            baked = true;
            ++baking;
        }
        if (baked) {
            EXPECT_GT(up.y, 0.99f) << "the door stands open from the bake on, at " << level.Seconds() << " s";
        }
        if (!carrier->ActiveInHierarchy()) continue;
        const Extent loaf = VerticesBelow(*carrier);
        if (loaf.Empty()) continue;
        const bool inDoorway = loaf.z0 < doorZ && doorZ < loaf.z1 && loaf.x0 < doorX1 && doorX0 < loaf.x1;
        if (!inDoorway) continue;
        EXPECT_FALSE(baked) << "something crosses the doorway after the bake, at " << level.Seconds() << " s";
        ++goingIn;
        // Open: turned down toward the front (-z), nearly flat.
        EXPECT_TRUE(up.y < 0.3f && up.z < 0) << "the loaf crosses the door's plane with the door at up " << up.x << ","
                                             << up.y << "," << up.z << ", " << level.Seconds() << " s";
    }
    EXPECT_GT(baking, 0) << "no bake seen";
    EXPECT_GT(goingIn, 0) << "the dough never went in through the doorway";
}

}  // namespace
}  // namespace knead
