// What the player sees of the shops and the kitchen on a phone-sized screen, through the
// visibility probe: the unlock wheel shows nothing of the new item until it stops, the
// customer stands clear of the flour boxes, and a locked item's price is on the screen.
#include <gtest/gtest.h>

#include <string>

#include "engine/backends/sdl/SdlFrontEnd.h"
#include "engine/scene/SceneObject.h"
#include "engine/testing/VisibilityProbe.h"
#include "game/core/GameManager.h"
#include "game/ui/UI_KnifeShop.h"
#include "game/ui/UI_MainManager.h"
#include "support/MainSceneFixture.h"

namespace knead {
namespace {

constexpr int kWidth = 390, kHeight = 844;

class MainShopsSeenTest : public testing::MainSceneFixture {
protected:
    void SetUp() override {
        MainSceneFixture::SetUp();
        std::string why;
        if (!VisibilityProbe::OpenOffscreen(frontEnd, kWidth, kHeight, why)) GTEST_SKIP() << why;
        opened = true;
    }
    void TearDown() override {
        world.reset();
        if (opened) frontEnd.Close();
        MainSceneFixture::TearDown();
    }
    SdlFrontEnd frontEnd;
    bool opened = false;
};

// The wheel's hops run over the cells; until the one that stops on the new knife, neither its
// picture in the grid nor its model on the stand reaches the screen; then both do.
TEST_F(MainShopsSeenTest, TheNewKnifeIsSeenOnlyWhenTheWheelStops) {
    Open(kWidth, kHeight, 0);
    Tap("StartWindow/KnifeShopButton");
    Frames(30);
    UI_KnifeShop* shop = UI_MainManager::Instance()->knifeShopWindow.Get();
    ASSERT_NE(shop, nullptr);
    Press(Ui("KnifeShopWindow/Sheet/UnlockFree"));
    const int got = GameManager::Instance()->playerData.pd_knifes.currentItem;
    ASSERT_NE(got, 0);
    UI_KnifeShopCell* cell = shop->knifeCells[static_cast<size_t>(got)].Get();
    VisibilityProbe probe(frontEnd);
    bool stopped = false;
    for (int f = 0; f < 90 && !stopped; ++f) {
        stopped = cell->GetTransform().LocalScale().x > 1.15f;
        if (!stopped && f % 6 == 0) {
            SCOPED_TRACE("frame " + std::to_string(f));
            Visibility model = probe.Measure(*world, *cell->modelGO);
            Visibility picture = probe.Measure(*world, cell->Icon->GetSceneObject());
            EXPECT_EQ(model.pixels, 0) << VisibilityProbe::Explain(model, "wheel-model");
            EXPECT_EQ(picture.pixels, 0) << VisibilityProbe::Explain(picture, "wheel-picture");
        }
        if (!stopped) Frames(1);
    }
    ASSERT_TRUE(stopped);
    Frames(2);
    Visibility model = probe.Measure(*world, *cell->modelGO);
    Visibility picture = probe.Measure(*world, cell->Icon->GetSceneObject());
    EXPECT_GT(model.pixels, 300) << VisibilityProbe::Explain(model, "stopped-model");
    EXPECT_GT(picture.pixels, 300) << VisibilityProbe::Explain(picture, "stopped-picture");
}

// The customer beside the order bubble covers none of the flour boxes on the counter.
TEST_F(MainShopsSeenTest, TheCustomerStandsClearOfTheFlourBoxes) {
    Open(kWidth, kHeight, 0, 1);
    Frames(10);
    VisibilityProbe probe(frontEnd);
    Visibility customer = probe.Measure(*world, "Canvas/OrderCard/Card/Customer");
    Visibility boxes = probe.Measure(*world, "FlourBoxes");
    ASSERT_TRUE(customer.found && boxes.found);
    EXPECT_GT(customer.pixels, 500) << VisibilityProbe::Explain(customer, "customer");
    EXPECT_GT(boxes.pixels, 2000) << VisibilityProbe::Explain(boxes, "boxes");
    EXPECT_EQ(customer.PixelsWithin(boxes), 0) << VisibilityProbe::Explain(customer, "customer-over-boxes");
}

// A locked bowl's price tag is drawn where the player can read it.
TEST_F(MainShopsSeenTest, ALockedItemsPriceIsSeen) {
    Open(kWidth, kHeight, 0);
    Tap("StartWindow/MainShopButton");
    Frames(20);
    SceneObject& cell = Ui("Shop/Sheet/BowlsPage/Grid").GetTransform().GetChild(1)->GetSceneObject();
    VisibilityProbe probe(frontEnd);
    Visibility tag = probe.Measure(*world, cell.GetTransform().Find("PriceTag")->GetSceneObject());
    EXPECT_GT(tag.pixels, 400) << VisibilityProbe::Explain(tag, "price-tag");
}

}  // namespace
}  // namespace knead
