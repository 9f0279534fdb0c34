// The generated gameplay scene as the level sees it: the catalogue, the feedback services, the
// order drawn on the first frame with three boxes in the kitchen, and a flour press flying the
// ordered box to the bowl and back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>

#include "engine/anim/Animator.h"
#include "engine/assets/Asset.h"
#include "engine/io/PrefStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiEventSystem.h"
#include "game/core/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/props/DynamicFlourBoxController.h"
#include "game/recipes/OrderDataHandler.h"
#include "game/services/AudioManager.h"
#include "game/services/SoundsManager.h"
#include "game/services/VibrationManager.h"
#include "game/ui/UI_FlourButton.h"
#include "game/ui/UI_FlourChoice.h"
#include "game/ui/UI_MainManager.h"
#include "support/MainSceneFixture.h"

using namespace knead;

namespace {

class MainLevelSceneTest : public knead::testing::MainSceneFixture {
protected:
    void SetUp() override {
        MainSceneFixture::SetUp();
        Open();
        level = LevelManager::Instance();
        ASSERT_NE(level, nullptr);
        handler = level->orderDataHandler.Get();
        ASSERT_NE(handler, nullptr);
    }
    LevelManager* level = nullptr;
    OrderDataHandler* handler = nullptr;
};

}  // namespace

TEST_F(MainLevelSceneTest, TheCatalogueIsCompleteAndEveryEntryLooksItsOwn) {
    ASSERT_GE(handler->flour.size(), 5u);
    ASSERT_GE(handler->filling.size(), 5u);
    for (const auto& f : handler->flour) {
        ASSERT_TRUE(f && f->mainData);
        const SO_FlourData& d = *f->mainData;
        SCOPED_TRACE(d.assetPath);
        EXPECT_TRUE(d.Icon && d.flourMaterial && d.readyDoughMaterial);
        ASSERT_TRUE(d.flourBoxPrefab);
        // A set of addresses: two shapes sharing one materials asset would leave fewer than three
        // entries.
        std::set<const SO_ShapeMaterials*> shapes;
        for (BreadShape s : {BreadShape::Round, BreadShape::Square, BreadShape::Oval}) {
            const SO_ShapeMaterials* m = d.MaterialsFor(s);
            ASSERT_NE(m, nullptr);
            EXPECT_TRUE(m->bakedBlend && m->slicedInside);
            shapes.insert(m);
        }
        EXPECT_EQ(shapes.size(), 3u);
    }
    for (const auto& f : handler->filling) {
        ASSERT_TRUE(f && f->mainData);
        EXPECT_TRUE(f->mainData->Icon);
        EXPECT_FALSE(f->mainData->partsPrefabs.empty());
    }
    // Told apart at a glance: the pictures on the cards differ clearly from each other.
    auto apart = [](const Texture& a, const Texture& b) {
        std::vector<Color32> pa = a.GetPixels32(), pb = b.GetPixels32();
        // Pictures that can't be compared pixel by pixel count as fully apart.
        if (pa.size() != pb.size() || pa.empty()) return 1.0;
        double sum = 0;
        for (size_t i = 0; i < pa.size(); ++i)
            sum += std::abs(pa[i].r - pb[i].r) + std::abs(pa[i].g - pb[i].g) + std::abs(pa[i].b - pb[i].b);
        // Mean difference per colour channel, from 0 for equal pictures to 1 for black against
        // white; alpha is left out. The 0.03 limit is about 7.65 of 255 levels: a uniform
        // difference of 8 gives 0.031 and passes, 7 gives 0.027 and fails.
        return sum / (3.0 * 255.0 * static_cast<double>(pa.size()));
    };
    // Starting j at i + 1 visits each pair once and never compares a picture with itself; five
    // flours make ten pairs.
    for (size_t i = 0; i < handler->flour.size(); ++i)
        for (size_t j = i + 1; j < handler->flour.size(); ++j)
            EXPECT_GT(apart(*handler->flour[i]->mainData->Icon, *handler->flour[j]->mainData->Icon), 0.03) << i << " " << j;
    for (size_t i = 0; i < handler->filling.size(); ++i)
        for (size_t j = i + 1; j < handler->filling.size(); ++j)
            EXPECT_GT(apart(*handler->filling[i]->mainData->Icon, *handler->filling[j]->mainData->Icon), 0.03)
                << i << " " << j;
}

TEST_F(MainLevelSceneTest, TheLevelLendsItsServicesAndDrawsTheOrder) {
    EXPECT_NE(level->audioManager.Get(), nullptr);
    EXPECT_NE(level->vibrationManager.Get(), nullptr);
    for (const char* bank : {"bakingdone", "doughfall", "breadfall"})
        EXPECT_NE(SoundsManager::RandomClipFromBank(bank), nullptr) << bank;
    EXPECT_NE(SoundsManager::SoundEmitterPrefab(), nullptr);
    EXPECT_NE(level->GetFlourEffectsPoint(), nullptr);

    ASSERT_NE(level->originalOrder.flour, nullptr);
    ASSERT_NE(level->originalOrder.filling, nullptr);
    UI_FlourChoice* window = UI_MainManager::Instance()->flourChoiceWindow.Get();
    ASSERT_NE(window, nullptr);
    // Three different boxes stand in the kitchen, one per button's slot.
    std::set<FlourData*> offered;
    for (UI_FlourButton* b : {window->button_1.Get(), window->button_2.Get(), window->button_3.Get()}) {
        ASSERT_NE(b, nullptr);
        offered.insert(b->data.get());
        EXPECT_NE(b->boxController.Get(), nullptr);
        ASSERT_NE(b->flourBoxPoint.Get(), nullptr);
        // The box hangs directly under its slot, so whatever moves the slot carries the box along.
        // The flight test relies on this and measures the slot.
        EXPECT_EQ(b->boxController->GetTransform().Parent(), b->flourBoxPoint.Get());
    }
    EXPECT_EQ(offered.size(), 3u);
    // The ordered flour must be among the three on offer, or the player could not fulfil the
    // order.
    EXPECT_EQ(offered.count(level->originalOrder.flour.get()), 1u);
}

TEST_F(MainLevelSceneTest, AFlourPressFliesItsBoxToTheBowl) {
    Tap("StartWindow/StartButton");
    UI_FlourChoice* window = UI_MainManager::Instance()->flourChoiceWindow.Get();
    ASSERT_TRUE(window->GetSceneObject().ActiveInHierarchy());
    Frames(30);  // the sheet pops in
    UI_FlourButton* buttons[3] = {window->button_1.Get(), window->button_2.Get(), window->button_3.Get()};
    // If no button matched, this would stay 0 and the check of the player's order after the tap
    // would fail.
    int ordered = 0;
    for (int i = 0; i < 3; ++i)
        if (buttons[i]->data == level->originalOrder.flour) ordered = i;
    Transform* slot = buttons[ordered]->flourBoxPoint.Get();
    // Copied before the tap, because the slot itself moves during the flight and this is the place
    // it must return to.
    Vec3 start = slot->Position();
    // Cards are numbered from 1 and the array from 0, so buttons[2] belongs to Card_3.
    Tap("FlourChoice/Sheet/Card_" + std::to_string(ordered + 1));
    EXPECT_EQ(level->playerResultOrder.flour, level->originalOrder.flour);
    Animator* boxes = level->animator_dynamicFlourBoxes.Get();
    ASSERT_NE(boxes, nullptr);
    EXPECT_EQ(boxes->CurrentStateName(), "AddFlour_" + buttons[ordered]->animationKey);
    Frames(90);
    // Over the bowl and above its rim, tipped toward it.
    Vec3 bowl = world->Find("Bowl")->GetTransform().Position();
    Vec3 end = slot->Position();
    // Proves the slot really moved before the checks below judge where it ended.
    EXPECT_GT((end - start).Length(), 0.2f);
    EXPECT_LT(std::fabs(end.x - bowl.x), 0.4f);
    EXPECT_LT(std::fabs(end.z - bowl.z), 0.1f);
    EXPECT_GT(end.y, bowl.y + 0.2f);

    // "Back" flies it home to its slot's place.
    boxes->SetTrigger("Back");
    Frames(90);
    // A small tolerance, since an animated position need not come back bit for bit.
    EXPECT_LT((slot->Position() - start).Length(), 0.01f);
}
