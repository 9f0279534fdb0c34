// The choice windows (cards, first-level help, one press per card, the flour boxes in their
// slots) and the order card's glide.
#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/render/ParticleEffect.h"
#include "game/props/DynamicFlourBoxController.h"
#include "game/recipes/OrderDataHandler.h"
#include "game/ui/UI_FillingButton.h"
#include "game/ui/UI_FlourButton.h"
#include "tests/game/ui/ScreensFixture.h"

namespace knead::testing {
namespace {

// Exercises the flour and filling choice windows and the order card through direct calls and
// button clicks, then reads back the player's order, the active objects and the transforms. Build
// has to come first, because the windows, the level and the card exist only after it. Most tests
// then call Offer, which gives both windows three entries and keeps them here, so cards and
// results can be compared by pointer. Two tests replace the world inside a loop to repeat their
// checks for another level number or screen width.
class ChoiceWindowsTest : public ScreensFixture {
protected:
    void Offer() {
        flours = {Flour("wheat"), Flour("whole_grain"), Flour("corn")};
        fillings = {Filling("raisin"), Filling("walnut"), Filling("cheese")};
        // The ordered flour is second and the ordered filling third, so a window that looked at
        // the wrong half of the order would mark the wrong card. The order is in place before
        // Init, whatever moment the cards read it.
        level->originalOrder.flour = flours[1];
        level->originalOrder.filling = fillings[2];
        flourChoice->Init(flours[0], flours[1], flours[2]);
        fillingChoice->Init(fillings[0], fillings[1], fillings[2]);
    }

    std::vector<std::shared_ptr<FlourData>> flours;
    std::vector<std::shared_ptr<FillingData>> fillings;
};

TEST_F(ChoiceWindowsTest, CardsShowTheirEntriesInOfferOrder) {
    Build();
    Offer();
    UI_FlourButton* f[] = {flourChoice->button_1.Get(), flourChoice->button_2.Get(), flourChoice->button_3.Get()};
    UI_FillingButton* g[] = {fillingChoice->button_1.Get(), fillingChoice->button_2.Get(),
                             fillingChoice->button_3.Get()};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f[i]->data, flours[i]);
        EXPECT_EQ(f[i]->imageIcon->sprite, flours[i]->mainData->Icon);
        // Offer ordered flours[1] and fillings[2], so exactly one card of each window may answer
        // true, at a different position in each.
        EXPECT_EQ(f[i]->IsOriginalOrderComponent(), i == 1);
        EXPECT_EQ(g[i]->data, fillings[i]);
        EXPECT_EQ(g[i]->imageIcon->sprite, fillings[i]->mainData->Icon);
        EXPECT_EQ(g[i]->IsOriginalOrderComponent(), i == 2);
        EXPECT_EQ(f[i]->GetParentForHelper(), &f[i]->imageIcon->GetTransform());
    }
}

TEST_F(ChoiceWindowsTest, FirstLevelHelpOnLevelOneOnly) {
    for (int levelNumber : {1, 2}) {
        SCOPED_TRACE(levelNumber);
        // The old world goes before the new one is made. Assigning make_unique alone would build
        // the second world while the first still lived, and instance lookups such as
        // ScenesLoader's could meet both.
        world.reset();
        world = std::make_unique<World>();
        Build(levelNumber);
        // Build stores levelNumber - 1 as the last completed level, so 1 gives 0 completed and
        // counts as the first level, while 2 gives 1 and does not. The help checks below mean
        // nothing if this fails.
        ASSERT_EQ(ScenesLoader::Instance()->IsFirstLevel(), levelNumber == 1);
        Offer();
        struct Window {
            SceneObject* hand;
            SceneObject* label;
            // The icon the hand should point at: button_2 for flour and button_3 for filling,
            // following the order that Offer sets.
            Transform* orderedIcon;
        } windows[] = {
            {flourChoice->firstLevelHelperHand.Get(), flourChoice->firstLevelHelpLabel.Get(),
             &flourChoice->button_2->imageIcon->GetTransform()},
            {fillingChoice->firstLevelHelperHand.Get(), fillingChoice->firstLevelHelpLabel.Get(),
             &fillingChoice->button_3->imageIcon->GetTransform()},
        };
        for (const Window& w : windows) {
            EXPECT_EQ(w.hand->ActiveSelf(), levelNumber == 1);
            EXPECT_EQ(w.label->ActiveSelf(), levelNumber == 1);
            if (levelNumber == 1) {
                EXPECT_EQ(w.hand->GetTransform().Parent(), w.orderedIcon);
                // The parent alone would not show an offset kept from the old place; a zero local
                // position puts the hand right on the icon.
                EXPECT_LT(w.hand->GetTransform().LocalPosition().Length(), 1e-6f);
            }
        }
    }
}

TEST_F(ChoiceWindowsTest, NoScenesLoaderKeepsTheHelpHidden) {
    Build();
    // Switched on beforehand, so the check below proves that the hand gets hidden and was not
    // merely off from the start.
    flourChoice->firstLevelHelperHand->SetActive(true);
    Offer();
    EXPECT_FALSE(flourChoice->firstLevelHelperHand->ActiveSelf());
    EXPECT_FALSE(flourChoice->firstLevelHelpLabel->ActiveSelf());
}

TEST_F(ChoiceWindowsTest, AFlourPressPicksOnceWithOneClickAndItsKey) {
    Build();
    SceneObject* boxes = Object("FlourBoxes", root);
    Animator* animator = Add<Animator>(boxes);
    std::string error;
    // The trigger names are "AddFlour_" plus the animationKey the fixture gives each card, BOX_1
    // to BOX_3. The only state has no transitions and no frame runs after the press, so a set
    // trigger is still there to be read.
    animator->controller = AnimatorController::FromJson(
        Json::parse(R"({"parameters": [{"name": "AddFlour_BOX_1", "type": "trigger"},
                                       {"name": "AddFlour_BOX_2", "type": "trigger"},
                                       {"name": "AddFlour_BOX_3", "type": "trigger"}],
                        "states": [{"name": "Idle"}]})"),
        "test", &error);
    ASSERT_NE(animator->controller, nullptr) << error;
    // The level is the only place the animator is handed over, so the press has to find it there.
    level->animator_dynamicFlourBoxes = animator;
    Offer();
    flourChoice->Open();

    UI_FlourButton* pressed = flourChoice->button_3.Get();
    ASSERT_TRUE(pressed->button->Click());
    EXPECT_EQ(level->playerResultOrder.flour, flours[2]);
    EXPECT_TRUE(animator->IsTriggerSet("AddFlour_BOX_3"));
    EXPECT_FALSE(animator->IsTriggerSet("AddFlour_BOX_1"));
    EXPECT_FALSE(pressed->button->interactable);
    EXPECT_TRUE(Clicked());
    EXPECT_FALSE(Active(ui->flourChoiceWindow));
    // The order card stays up as the reminder.
    EXPECT_TRUE(Active(ui->orderCard));

    // A second press, even with the window shown again, changes nothing.
    Silence();
    // With the window open again, a refused click must come from the button's own state and not
    // from a hidden parent. The sound was stopped just before, otherwise the first click could
    // still be playing and Clicked would report it.
    flourChoice->Open();
    EXPECT_FALSE(pressed->button->Click());
    EXPECT_FALSE(Clicked());
}

// Differs from the flour press in its end state: both windows close on a pick, but only the
// filling pick takes the order card away too.
TEST_F(ChoiceWindowsTest, AFillingPressAlsoHidesTheOrderCard) {
    Build();
    Offer();
    fillingChoice->Open();
    UI_FillingButton* pressed = fillingChoice->button_1.Get();
    ASSERT_TRUE(pressed->button->Click());
    EXPECT_EQ(level->playerResultOrder.filling, fillings[0]);
    EXPECT_FALSE(pressed->button->interactable);
    EXPECT_TRUE(Clicked());
    EXPECT_FALSE(Active(ui->fillingChoiceWindow));
    EXPECT_FALSE(Active(ui->orderCard));
}

TEST_F(ChoiceWindowsTest, EachFlourGetsItsBoxInItsSlotWithTheDustAtTheEffectsPoint) {
    Build();
    SceneObject* handlerObject = Object("Handler", root);
    OrderDataHandler* handler = Add<OrderDataHandler>(handlerObject);
    handler->FlourEffectsPoint = &Object("FlourEffectsPoint", root)->GetTransform();
    // Assigned before Init, since Init creates the boxes and their dust has to find the effects
    // point through this handler.
    level->orderDataHandler = handler;
    auto box = std::make_shared<Template>();
    // The box and its effects start with non-zero positions, and the box with a rotation, so the
    // zeros checked below can only come from the placement. The numbers in "fields" refer to
    // component ids: 4 is the effect on Poof, 6 the one on Dust.
    box->document = Json::parse(R"({"objects": [
        {"id": 1, "name": "Box", "position": [3, 4, 5], "rotation": [0, 40, 0], "components": [
          {"type": "DynamicFlourBoxController", "id": 2, "fields": {"flourPoofPS": 4, "flourLoopDustPS": 6}}]},
        {"id": 3, "name": "Poof", "parent": 1, "position": [0, 1, 0], "components": [{"type": "ParticleEffect", "id": 4}]},
        {"id": 5, "name": "Dust", "parent": 1, "position": [0, 2, 0], "components": [{"type": "ParticleEffect", "id": 6}]}]})");
    flours = {Flour("wheat"), Flour("rye"), Flour("corn")};
    flours[0]->mainData->flourBoxPrefab = box;
    // Two cards share one template. Each must still get its own box, as one object could not sit
    // in both slots at once.
    flours[1]->mainData->flourBoxPrefab = box;
    // The third flour has no box template: its card gets no box.
    flourChoice->Init(flours[0], flours[1], flours[2]);

    for (UI_FlourButton* b : {flourChoice->button_1.Get(), flourChoice->button_2.Get()}) {
        ASSERT_TRUE(b->boxController);
        Transform& t = b->boxController->GetTransform();
        EXPECT_EQ(t.Parent(), b->flourBoxPoint.Get());
        EXPECT_LT(t.LocalPosition().Length(), 1e-6f);
        EXPECT_LT(Angle(t.LocalRotation(), Quat::Identity()), 1e-3f);
        for (ParticleEffect* e : {b->boxController->flourPoofPS.Get(), b->boxController->flourLoopDustPS.Get()}) {
            // The effects leave the box they were authored under and hang from the one shared
            // point.
            EXPECT_EQ(e->GetTransform().Parent(), handler->FlourEffectsPoint.Get());
            EXPECT_LT(e->GetTransform().LocalPosition().Length(), 1e-6f);
        }
    }
    EXPECT_FALSE(flourChoice->button_3->boxController);
    EXPECT_EQ(flourChoice->button_3->flourBoxPoint->ChildCount(), 0);
}

TEST_F(ChoiceWindowsTest, TheCardGlidesFasterOnWiderScreensAndStopsShortOfTheTarget) {
    const struct {
        int width;
        float perStep;  // pixels per physics step of 0.02 s
    } cases[] = {{1080, 20.0f}, {2160, 40.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        world.reset();
        // Set before the world and the interface are built, so everything sees this width from the
        // start. The height keeps 16:9: 1080 gives 1920 and 2160 gives 3840.
        Screen::SetSize(c.width, c.width * 16 / 9);
        world = std::make_unique<World>();
        Build();
        Transform& t = card->orderCardGO->GetTransform();
        t.SetPosition({100, 100, 0});
        t.SetLocalScale(Vec3::One());
        // Ten whole steps and 0.05 away: within 0.1 after ten rounds, so it stops there.
        const float targetX = 100 + c.perStep * 10 + 0.05f;
        card->targetPoint->GetTransform().SetPosition({targetX, 100, 0});
        card->AlignmentCard();
        // The first round moves at once, before any wait.
        EXPECT_NEAR(t.Position().x, 100 + c.perStep, 1e-3f);
        // The scale moves as one vector: 0.01 a step along the way to (0.6, 0.6, 1).
        EXPECT_NEAR(Distance(t.LocalScale(), Vec3::One()), 0.01f, 1e-5f);
        // Nine rounds remain after the immediate one, so fifteen frames leave several in which a
        // card that failed to stop would move on.
        for (int i = 0; i < 15; ++i) world->RunFrame(0.02f);
        EXPECT_NEAR(t.Position().x, 100 + c.perStep * 10, 1e-3f);
        EXPECT_NEAR(targetX - t.Position().x, 0.05f, 1e-3f);
        // Ten rounds of 0.01 each, then it stopped: the scale stays short of the target 0.6.
        EXPECT_NEAR(Distance(t.LocalScale(), Vec3::One()), 0.1f, 1e-4f);
        // The way to the target scale is equal in x and y and zero in z, so ten rounds take 0.1 /
        // sqrt(2), about 0.071, from each of x and y and leave z at exactly 1.
        EXPECT_NEAR(t.LocalScale().x, t.LocalScale().y, 1e-6f);
        EXPECT_EQ(t.LocalScale().z, 1.0f);
    }
}

}  // namespace
}  // namespace knead::testing
