// Filling items breaking into pieces, pieces sticking to bones, and the splash of a falling item.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "game/dough/BodyFixture.h"
#include "game/props/FillingAdhesive.h"
#include "game/props/FillingController.h"
#include "game/props/SplashesMaker.h"
#include "game/props/WaterMeshController.h"

namespace knead::test {
namespace {

// Builds filling items and loose pieces in the BodyFixture world and calls their methods directly
// instead of waiting for collisions. An item lets its child pieces go, a piece takes a bone as its
// new parent, and the stuck piece then drifts toward the bone's centre. Tests that stick a piece
// run one step first, because the first frame registers the piece with the level and turns
// moveToCenter on. The splash tests reuse this world and add a level holding the splash template.
class FillingTest : public BodyFixture {
protected:
    // An item at (1, 0, 0) with two pieces beside it.
    FillingController* Item(std::vector<RigidBody*>& pieces) {
        SceneObject* o = world.CreateObject("Raisin");
        o->GetTransform().SetPosition({1, 0, 0});
        // The offsets are local to the item, so the pieces stand at x = 1.1 and x = 0.9 in the
        // world.
        pieces = Bones(o, {{0.1f, 0, 0}, {-0.1f, 0.05f, 0}});
        auto* item = o->AddComponent<FillingController>();
        item->partsRigidbodies = Refs(pieces);
        return item;
    }
    // A loose piece with a body and collider at `position`.
    FillingAdhesive* Piece(Vec3 position) {
        SceneObject* o = world.CreateObject("Piece");
        o->GetTransform().SetPosition(position);
        o->AddComponent<SphereCollider>()->SetRadius(0.01f);
        // Without gravity the piece stays where the test put it until a bone takes it.
        o->AddComponent<RigidBody>()->SetUseGravity(false);
        return o->AddComponent<FillingAdhesive>();
    }
};

TEST_F(FillingTest, DestructHidesTheItemAndKeepsThePiecesWhereTheyAre) {
    SceneObject* container = world.CreateObject("FillingContainer");
    // The container stands away from the item, so a change of parent that kept local positions
    // would show: the first piece would land at (0.1, 2, 0).
    container->GetTransform().SetPosition({0, 2, 0});
    std::vector<RigidBody*> pieces;
    FillingController* item = Item(pieces);
    item->Destruct(&container->GetTransform());
    EXPECT_FALSE(item->GetSceneObject().ActiveSelf());
    for (RigidBody* p : pieces) {
        EXPECT_EQ(p->GetTransform().Parent(), &container->GetTransform());
        // The pieces were children of the item, which is now inactive, so they stay active only
        // because they moved to an active parent.
        EXPECT_TRUE(p->GetSceneObject().ActiveInHierarchy());
    }
    EXPECT_EQ(pieces[0]->GetTransform().Position(), (Vec3{1.1f, 0, 0}));
    EXPECT_EQ(pieces[1]->GetTransform().Position(), (Vec3{0.9f, 0.05f, 0}));
}

TEST_F(FillingTest, FirstFrameRegistersThePieceWithTheLevel) {
    LevelManager* level = Level();
    FillingAdhesive* piece = Piece({0, 0, 0});
    // Cleared before the first frame to show that this frame sets it again.
    piece->moveToCenter = false;
    Steps(1);
    ASSERT_EQ(level->fillingParts.size(), 1u);
    EXPECT_EQ(level->fillingParts[0].Get(), piece);
    EXPECT_TRUE(piece->MoveToCenter());
    EXPECT_FALSE(piece->glue);
}

TEST_F(FillingTest, AStuckPieceLosesItsPhysicsAndDriftsToItsBoneCentre) {
    SceneObject* water = world.CreateObject("Water");
    RigidBody* bone = Bones(water, {{0, 0, 0}})[0];
    FillingAdhesive* piece = Piece({0.1f, 0, 0});
    Steps(1);
    piece->ForceAdhesive(bone);
    EXPECT_TRUE(piece->glue);
    EXPECT_EQ(piece->parentRigidbody.Get(), bone);
    EXPECT_EQ(piece->GetTransform().Parent(), &bone->GetTransform());
    Steps(10);
    // Once stuck, the piece follows its parent transform alone; a body or collider left on it
    // would keep it in the simulation.
    EXPECT_EQ(piece->GetComponent<RigidBody>(), nullptr);
    EXPECT_EQ(piece->GetComponent<Collider>(), nullptr);
    // 0.05 per second: the first pass at once, then ten steps of 0.02 s.
    EXPECT_NEAR(piece->GetTransform().LocalPosition().x, 0.1f - 11 * 0.001f, 1e-5f);
}

TEST_F(FillingTest, APieceThatKeepsItsPlaceStaysPut) {
    SceneObject* water = world.CreateObject("Water");
    RigidBody* bone = Bones(water, {{0, 0, 0}})[0];
    FillingAdhesive* piece = Piece({0.1f, 0, 0});
    Steps(1);
    // This has to follow the first step, which would turn the flag back on.
    piece->SetMoveToCenter(false);
    piece->ForceAdhesive(bone);
    Steps(10);
    EXPECT_EQ(piece->GetTransform().LocalPosition(), (Vec3{0.1f, 0, 0}));
}

TEST_F(FillingTest, ABoneShrunkToNothingIsGivenSizeAndThePieceRidesItUntilItIsGoneAgain) {
    SceneObject* water = world.CreateObject("Water");
    RigidBody* bone = Bones(water, {{0, 0, 0}})[0];
    // Under a parent of zero scale no local position can reproduce the piece's world position, so
    // the bone needs a size before the piece is attached.
    bone->GetTransform().SetLocalScale(Vec3::Zero());
    FillingAdhesive* piece = Piece({0.001f, 0, 0});
    Steps(1);
    piece->ForceAdhesive(bone);
    EXPECT_EQ(bone->GetTransform().LocalScale(), (Vec3{0.01f, 0.01f, 0.01f}));
    // The piece went under a bone with a size, so its pose is finite.
    Vec3 world0 = piece->GetTransform().Position();
    EXPECT_NEAR(world0.x, 0.001f, 1e-5f);
    Steps(2);
    // The bone now has scale 0.01, so the world offset of 0.001 became a local one of 0.001 / 0.01
    // = 0.1, and drifting brings it below that.
    Vec3 local = piece->GetTransform().LocalPosition();
    EXPECT_LT(local.x, 0.1f);  // still drifting
    bone->GetTransform().SetLocalScale(Vec3::Zero());
    Steps(1);  // the routine sees the bone gone and ends
    // Read again after the step in which the routine ends, so the comparison below covers only the
    // steps that follow.
    local = piece->GetTransform().LocalPosition();
    Steps(5);
    EXPECT_EQ(piece->GetTransform().LocalPosition(), local);
}

TEST_F(FillingTest, SettingANewParentScalesThePieceAndTheLevelKeepsItStuck) {
    LevelManager* level = Level();
    SceneObject* dough = world.CreateObject("Dough");
    RigidBody* bone = Bones(dough, {{0, 0, 0}})[0];
    FillingAdhesive* piece = Piece({0.05f, 0, 0});
    Steps(1);
    piece->SetNewParent(&bone->GetSceneObject(), 0.6f);
    EXPECT_EQ(piece->GetTransform().LocalScale(), (Vec3{0.6f, 0.6f, 0.6f}));
    EXPECT_EQ(piece->GetTransform().Parent(), &bone->GetTransform());
    // The piece's own routines may be stopped; the level's copy carries on.
    piece->StopAllRoutines();
    // Taken after the stop, so movement from here on cannot come from the piece's own routines.
    Vec3 before = piece->GetTransform().LocalPosition();
    Steps(4);
    EXPECT_LT(piece->GetTransform().LocalPosition().x, before.x);
    (void)level;
}

TEST_F(FillingTest, PiecesStickToTheNearestWaterBone) {
    SceneObject* water = world.CreateObject("Water");
    auto* controller = water->AddComponent<WaterMeshController>();
    std::vector<RigidBody*> bones = Bones(water, {{0, 0, 0}, {0.2f, 0, 0}, {0, 0, 0.2f}});
    controller->rigidbodies = Refs(bones);
    struct Case {
        Vec3 position;
        int bone;
    };
    // The first point is about 0.014 from bone 1 and the second about 0.051 from bone 2. The third
    // is 0.1 from both bone 0 and bone 1. At x = 5000 bone 1 is nearer by 0.2, yet bone 0 is
    // expected, so the closest bone does not win at every range.
    const Case cases[] = {{{0.19f, 0, 0.01f}, 1}, {{0.01f, 0, 0.15f}, 2}, {{0.1f, 0, 0}, 0},
                          {{5000, 0, 0}, 0}};  // a tie keeps the lower index; far away, bone 0
    for (const Case& c : cases) {
        EXPECT_EQ(controller->NearestBone(c.position), bones[c.bone]) << c.position.x;
    }
    FillingAdhesive* piece = Piece({0.18f, 0.02f, 0});
    Steps(1);
    piece->ForceAdhesive(controller->NearestBone(piece->GetTransform().Position()));
    EXPECT_EQ(piece->GetTransform().Parent(), &bones[1]->GetTransform());
}

TEST_F(FillingTest, TheDiveGoesHalfwayToTheBoneAndEndsAtOnceFromItsOrigin) {
    SceneObject* bone = world.CreateObject("Bone");
    struct Case {
        Vec3 start;
        Vec3 end;
        bool running;  // after one step
    };
    // An offset of 0.004 already counts as being at the origin: the piece is left there, not moved
    // halfway to 0.002. From 0.1 the dive point is 0.05, and the routine is still under way after
    // one step.
    const Case cases[] = {{{0, 0, 0}, {0, 0, 0}, false}, {{0.004f, 0, 0}, {0.004f, 0, 0}, false},
                          {{0.1f, 0, 0}, {0.05f, 0, 0}, true}};
    for (const Case& c : cases) {
        // The piece is made as a child of the bone, so its local position is its offset from the
        // bone's centre.
        SceneObject* o = world.CreateObject("Piece", &bone->GetTransform());
        o->GetTransform().SetLocalPosition(c.start);
        auto* piece = o->AddComponent<FillingAdhesive>();
        // Started by hand rather than by sticking the piece, which gives the test a handle to ask
        // whether the dive has ended.
        RoutineHandle dive = piece->StartRoutine(piece->Diving_Coroutine());
        Steps(1);
        EXPECT_EQ(dive.IsRunning(), c.running) << c.start.x;
        Steps(5);  // 1 per second reaches the dive point within a step
        EXPECT_FALSE(dive.IsRunning());
        EXPECT_EQ(o->GetTransform().LocalPosition(), c.end) << c.start.x;
    }
}

// Adds a level with a splash template and a falling object that carries the SplashesMaker.
// Contacts are passed to the maker by hand, so the layer of the other collider is what varies
// between them.
class SplashTest : public FillingTest {
protected:
    void SetUp() override {
        FillingTest::SetUp();
        level = Level();
        level->SplashesWaterEffect = OneObjectTemplate("Splash");
        SceneObject* falling = world.CreateObject("FallingRaisin");
        falling->GetTransform().SetPosition({0.3f, 1, 0});
        maker = falling->AddComponent<SplashesMaker>();
        Steps(1);
    }
    Collider* On(int layer) {
        SceneObject* o = world.CreateObject("Other");
        o->layer = layer;
        return o->AddComponent<SphereCollider>();
    }
    int Splashes() const {
        int n = 0;
        // Destroyed objects stay in the world for a while as pending, so they are left out of the
        // count.
        for (SceneObject* o : world.Objects())
            if (o->name == "Splash" && !o->IsDestroyPending()) ++n;
        return n;
    }
    LevelManager* level = nullptr;
    SplashesMaker* maker = nullptr;
};

TEST_F(SplashTest, OnlyTheWaterMakesASplashAndOnlyOnce) {
    maker->OnTriggerContact(*On(5));
    EXPECT_EQ(Splashes(), 0);
    // A contact with another layer must not use up the maker, or the water contact that follows
    // would make no splash.
    EXPECT_FALSE(maker->isReady);
    maker->OnTriggerContact(*On(SplashesMaker::kWaterLayer));
    EXPECT_EQ(Splashes(), 1);
    EXPECT_EQ(world.Find("Splash")->GetTransform().Position(), (Vec3{0.3f, 1, 0}));
    EXPECT_TRUE(maker->isReady);
    EXPECT_TRUE(maker->GetSceneObject().IsDestroyPending());
    // The maker is only marked for destruction and can still receive a contact before it goes;
    // isReady is already set by then, and no second splash appears.
    maker->OnTriggerContact(*On(SplashesMaker::kWaterLayer));
    EXPECT_EQ(Splashes(), 1);
}

TEST_F(SplashTest, NoTemplateNoSplash) {
    // Cleared after the maker's first frame, so this also shows that the template is looked up at
    // the time of contact. Without one the maker is neither spent nor destroyed.
    level->SplashesWaterEffect = nullptr;
    maker->OnTriggerContact(*On(SplashesMaker::kWaterLayer));
    EXPECT_FALSE(maker->isReady);
    EXPECT_FALSE(maker->GetSceneObject().IsDestroyPending());
}

}  // namespace
}  // namespace knead::test
