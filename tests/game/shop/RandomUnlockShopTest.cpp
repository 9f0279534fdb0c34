// The knife and bowl shop windows: random unlocks for coins and for free, selection, leaving
// with the item in use, and a fresh look on every opening.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Graphic.h"
#include "game/ui/UI_BowlShop.h"
#include "game/ui/UI_KnifeShop.h"
#include "ShopFixture.h"

namespace knead {
namespace {

// One window with `count` cells, each with a lock overlay, icon, highlight and 3D preview.
template <class Shop, class Cell>
struct Window {
    Shop* shop = nullptr;
    std::vector<Cell*> cells;
};

// The two shops differ in cell type, in the name of their cell list, in price and in record, so
// the helpers are templates and one set of checks serves both.
class RandomUnlockShopTest : public ShopFixture {
protected:
    // `list` is a pointer to member because the knife shop keeps its cells in knifeCells and the
    // bowl shop in ui_cells; `w.shop->*list` reaches either one. The window comes back inactive,
    // so a test can still change the player's record before it opens the shop.
    template <class Shop, class Cell>
    Window<Shop, Cell> MakeWindow(int count, std::vector<Ref<Cell>> Shop::*list) {
        Window<Shop, Cell> w;
        SceneObject* root = AddObject("ShopWindow", nullptr);
        // Switched off before the shop component is added: opening runs Init, which needs the
        // buttons and cells wired below.
        root->SetActive(false);
        w.shop = root->AddComponent<Shop>();
        w.shop->unlockForCoinsButton = AddButton("Coins", &root->GetTransform());
        w.shop->unlockForAdsButton = AddButton("Free", &root->GetTransform());
        w.shop->exitButton = AddButton("Exit", &root->GetTransform());
        w.shop->priceUnlockTMP = AddText("Price", &root->GetTransform());
        // The previews get a root of their own, outside the window. Hiding the window therefore
        // does not hide them, and the shop has to switch them off itself when the player leaves.
        SceneObject* previews = AddObject("Previews", nullptr);
        for (int i = 0; i < count; ++i) {
            SceneObject* c = AddObject("Cell" + std::to_string(i), &root->GetTransform());
            Cell* cell = c->AddComponent<Cell>();
            cell->button = AddButton("Button", &c->GetTransform());
            cell->lockGO = AddObject("Lock", &c->GetTransform());
            cell->Icon = world->CreateObject("Icon", &c->GetTransform())->AddComponent<Image>();
            cell->activeGO = AddObject("Highlight", &c->GetTransform());
            cell->modelGO = AddObject("Model" + std::to_string(i), &previews->GetTransform());
            (w.shop->*list).push_back(cell);
            // Both lists hold the same pointers in the same order, so `w.cells[i]` can be compared
            // directly with the shop's currentCell.
            w.cells.push_back(cell);
        }
        return w;
    }
    Window<UI_KnifeShop, UI_KnifeShopCell> Knives(int count) {
        return MakeWindow<UI_KnifeShop, UI_KnifeShopCell>(count, &UI_KnifeShop::knifeCells);
    }
    Window<UI_BowlShop, UI_BowlShopCell> Bowls(int count) {
        return MakeWindow<UI_BowlShop, UI_BowlShopCell>(count, &UI_BowlShop::ui_cells);
    }

    // Which cells show their highlight and their preview.
    template <class Cell>
    static std::vector<int> Highlighted(const std::vector<Cell*>& cells) {
        std::vector<int> out;
        for (Cell* c : cells) {
            // Highlight and preview must agree for each cell. A mismatch fails the calling test
            // and prints the cell's index, but the loop goes on, so the returned list follows the
            // highlight alone.
            EXPECT_EQ(c->activeGO->ActiveSelf(), c->modelGO->ActiveSelf()) << c->Index();
            if (c->activeGO->ActiveSelf()) out.push_back(c->Index());
        }
        return out;
    }
    static bool Shown(const Ref<Button>& b) { return b->GetSceneObject().ActiveSelf(); }
};

TEST_F(RandomUnlockShopTest, UnlockForCoinsOnANewRecordTakesThePriceAndSelectsTheNewKnife) {
    auto w = Knives(4);
    gm->playerData.money = 150;
    w.shop->GetSceneObject().SetActive(true);  // opening runs Init
    EXPECT_EQ(w.shop->priceUnlockTMP->text, "100");
    EXPECT_EQ(Highlighted(w.cells), std::vector<int>{0});
    EXPECT_TRUE(w.cells[1]->lockGO->ActiveSelf());
    EXPECT_FALSE(w.cells[1]->Icon->GetSceneObject().ActiveSelf());

    ASSERT_TRUE(w.shop->unlockForCoinsButton->Click());
    const PurchasedData& knives = gm->playerData.pd_knifes;
    EXPECT_EQ(gm->playerData.money, 50);
    ASSERT_EQ(knives.purchasedIndexes.size(), 2u);
    int got = knives.purchasedIndexes[1];
    EXPECT_GE(got, 1);
    EXPECT_LE(got, 3);
    EXPECT_EQ(knives.currentItem, got);
    // The wheel runs before the new knife shows.
    for (int f = 0; f < 120; ++f) world->RunFrame(1.0f / 60);
    EXPECT_EQ(Highlighted(w.cells), std::vector<int>{got});
    EXPECT_FALSE(w.cells[static_cast<size_t>(got)]->lockGO->ActiveSelf());
    EXPECT_TRUE(w.cells[static_cast<size_t>(got)]->Icon->GetSceneObject().ActiveSelf());
    PlayerData stored = Stored();
    EXPECT_EQ(stored.money, 50);
    EXPECT_EQ(stored.pd_knifes.currentItem, got);

    // 50 coins: the second press changes nothing, and the button stays usable.
    ASSERT_TRUE(w.shop->unlockForCoinsButton->Click());
    EXPECT_EQ(gm->playerData.money, 50);
    EXPECT_EQ(knives.purchasedIndexes.size(), 2u);
    EXPECT_TRUE(Shown(w.shop->unlockForCoinsButton));
    EXPECT_TRUE(w.shop->unlockForCoinsButton->interactable);
}

TEST_F(RandomUnlockShopTest, ShortOfCoinsTheUnlockLooksOutOfReachAndSaysWhyWhenPressed) {
    auto w = Knives(4);
    SceneObject* notice = AddObject("NotEnoughCoins", &w.shop->GetTransform());
    w.shop->notEnoughCoinsGO = notice;
    gm->playerData.money = 0;
    w.shop->GetSceneObject().SetActive(true);
    world->RunFrame(1.0f / 60);
    Button& coins = *w.shop->unlockForCoinsButton;
    Graphic* look = coins.targetGraphic.Get();
    ASSERT_NE(look, nullptr);
    EXPECT_LT(look->tint.a, 1.0f) << "at 0 coins the price button must not look like a usable one";
    EXPECT_FALSE(notice->ActiveSelf());

    ASSERT_TRUE(coins.Click());
    EXPECT_EQ(gm->playerData.pd_knifes.purchasedIndexes.size(), 1u);
    EXPECT_TRUE(notice->ActiveSelf());
    for (int f = 0; f < 120; ++f) world->RunFrame(1.0f / 60);
    EXPECT_FALSE(notice->ActiveSelf()) << "the notice goes away by itself";

    // With the price in hand the same button looks like any usable one.
    gm->playerData.money = 100;
    w.shop->GetSceneObject().SetActive(false);
    w.shop->GetSceneObject().SetActive(true);
    world->RunFrame(1.0f / 60);
    EXPECT_EQ(look->tint, Color::White());
    ASSERT_TRUE(coins.Click());
    EXPECT_FALSE(notice->ActiveSelf());
    world->RunFrame(1.0f / 60);
    EXPECT_LT(look->tint.a, 1.0f) << "spent down to 0, it is out of reach again";
}

// The wheel gives nothing away: until its last hop the unlocked cell still shows its lock and
// neither it nor its preview is lit; the hop that stops on it shows it.
TEST_F(RandomUnlockShopTest, TheUnlockWheelRevealsTheNewItemOnlyWhenItStops) {
    gm->playerData.pd_bowls.purchasedIndexes = {0, 4};
    gm->playerData.pd_bowls.currentItem = 4;
    auto w = Bowls(5);
    w.shop->GetSceneObject().SetActive(true);
    ASSERT_EQ(Highlighted(w.cells), std::vector<int>{4});
    ASSERT_TRUE(w.shop->unlockForAdsButton->Click());
    const int got = gm->playerData.pd_bowls.currentItem;
    ASSERT_NE(got, 4);
    UI_BowlShopCell* cell = w.cells[static_cast<size_t>(got)];
    // Chosen at once (the record and the selection), shown later.
    EXPECT_EQ(Stored().pd_bowls.currentItem, got);
    EXPECT_EQ(w.shop->currentCell.Get(), cell);

    int stopFrame = -1, revealFrame = -1;
    for (int f = 0; f < 150; ++f) {
        if (stopFrame < 0 && cell->GetTransform().LocalScale().x > 1.15f) stopFrame = f;
        bool revealed = !cell->lockGO->ActiveSelf() || cell->modelGO->ActiveSelf() || cell->activeGO->ActiveSelf();
        if (revealed && revealFrame < 0) revealFrame = f;
        if (stopFrame < 0) {
            EXPECT_TRUE(cell->lockGO->ActiveSelf()) << "frame " << f;
            EXPECT_TRUE(Highlighted(w.cells).empty()) << "frame " << f;
        }
        world->RunFrame(1.0f / 60);
    }
    ASSERT_GE(stopFrame, 0) << "the wheel never stopped on the new bowl";
    EXPECT_EQ(revealFrame, stopFrame);
    EXPECT_EQ(Highlighted(w.cells), std::vector<int>{got});
    EXPECT_FALSE(cell->isLock);
}

TEST_F(RandomUnlockShopTest, LeavingWhileTheWheelRunsKeepsTheNewItemInUse) {
    MakeMainManager([](UI_MainManager&) {});
    auto w = Knives(4);
    w.shop->GetSceneObject().SetActive(true);
    ASSERT_TRUE(w.shop->unlockForAdsButton->Click());
    const int got = gm->playerData.pd_knifes.currentItem;
    world->RunFrame(1.0f / 60);
    w.shop->exitButton->Click();
    EXPECT_EQ(gm->playerData.pd_knifes.currentItem, got);
    EXPECT_EQ(Stored().pd_knifes.currentItem, got);
    // The next opening shows it unlocked and selected, with no wheel left over.
    w.shop->GetSceneObject().SetActive(true);
    EXPECT_EQ(Highlighted(w.cells), std::vector<int>{got});
    EXPECT_FALSE(w.cells[static_cast<size_t>(got)]->lockGO->ActiveSelf());
}

// With 0, 1 and 3 owned out of four, the random pick has a single outcome, knife 2. It goes to the
// end, giving {0, 1, 3, 2}: the list keeps the order of unlocking and is not sorted.
TEST_F(RandomUnlockShopTest, FreeUnlockOfTheLastLockedKnifeHidesBothButtons) {
    gm->playerData.pd_knifes.purchasedIndexes = {0, 1, 3};
    auto w = Knives(4);
    w.shop->GetSceneObject().SetActive(true);
    ASSERT_TRUE(Shown(w.shop->unlockForAdsButton));
    ASSERT_TRUE(w.shop->unlockForAdsButton->Click());
    EXPECT_EQ(gm->playerData.pd_knifes.purchasedIndexes, (std::vector<int32_t>{0, 1, 3, 2}));
    EXPECT_EQ(gm->playerData.pd_knifes.currentItem, 2);
    // The record starts without coins, so a free unlock must neither need them nor push the
    // balance below zero.
    EXPECT_EQ(gm->playerData.money, 0);
    EXPECT_FALSE(Shown(w.shop->unlockForAdsButton));
    EXPECT_FALSE(Shown(w.shop->unlockForCoinsButton));
    // Reopening a shop with nothing left keeps them hidden.
    w.shop->GetSceneObject().SetActive(false);
    // Shown by hand while the window is closed, so the button can only end up hidden if the
    // opening itself hides it; a state left over from the last unlock would not pass.
    w.shop->unlockForAdsButton->GetSceneObject().SetActive(true);
    w.shop->GetSceneObject().SetActive(true);
    EXPECT_FALSE(Shown(w.shop->unlockForAdsButton));
}

TEST_F(RandomUnlockShopTest, LockedAndAlreadySelectedCellsIgnoreThePress) {
    gm->playerData.pd_knifes.purchasedIndexes = {0, 2};
    auto w = Knives(3);
    w.shop->GetSceneObject().SetActive(true);
    // The presses below only mean something if cell 0 really starts as the selected one.
    ASSERT_EQ(w.shop->currentCell.Get(), w.cells[0]);

    w.cells[1]->button->Click();  // locked
    EXPECT_EQ(w.shop->currentCell.Get(), w.cells[0]);
    EXPECT_EQ(Highlighted(w.cells), std::vector<int>{0});
    EXPECT_TRUE(w.cells[1]->isLock);

    w.cells[0]->button->Click();  // already selected
    EXPECT_EQ(Highlighted(w.cells), std::vector<int>{0});

    w.cells[2]->button->Click();
    EXPECT_EQ(w.shop->currentCell.Get(), w.cells[2]);
    // Exactly one cell stays lit: selecting cell 2 also has to clear the highlight and preview of
    // cell 0.
    EXPECT_EQ(Highlighted(w.cells), std::vector<int>{2});
    // Choosing is not storing: only leaving the shop puts it into use.
    EXPECT_EQ(gm->playerData.pd_knifes.currentItem, 0);
}

TEST_F(RandomUnlockShopTest, LeavingStoresTheSelectionAndBringsBackTheOrderCard) {
    // Nothing to add in the callback, since MakeMainManager already sets the order card and start
    // window.
    MakeMainManager([](UI_MainManager&) {});
    // Hidden after the manager's set-up, so a card shown during that step cannot satisfy the check
    // at the end.
    orderCard->GetSceneObject().SetActive(false);
    gm->playerData.pd_knifes.purchasedIndexes = {0, 2};
    auto w = Knives(3);
    w.shop->GetSceneObject().SetActive(true);
    w.cells[2]->button->Click();
    w.shop->exitButton->Click();
    // The press on cell 2 alone leaves currentItem at 0; the exit button writes it to the record
    // and to the store.
    EXPECT_EQ(gm->playerData.pd_knifes.currentItem, 2);
    EXPECT_EQ(Stored().pd_knifes.currentItem, 2);
    EXPECT_FALSE(w.shop->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(orderCard->GetSceneObject().ActiveSelf());
    // The previews live outside the window and leave with it.
    EXPECT_TRUE(Highlighted(w.cells).empty());
}

// Only bowl 0 is owned while bowl 3 is in use, so currentCell stays null and the exit must not
// write through it or reset the record to 0. No interface manager is created here, so leaving also
// has to work without one.
TEST_F(RandomUnlockShopTest, LeavingWithoutASelectionKeepsTheItemInUse) {
    // An item in use that is not unlocked gives no selected cell.
    gm->playerData.pd_bowls.currentItem = 3;
    auto w = Bowls(5);
    w.shop->GetSceneObject().SetActive(true);
    EXPECT_EQ(w.shop->currentCell.Get(), nullptr);
    w.shop->exitButton->Click();
    EXPECT_EQ(gm->playerData.pd_bowls.currentItem, 3);
}

TEST_F(RandomUnlockShopTest, BowlsHaveTheirOwnPriceAndRecord) {
    gm->PriceUnlockKnife = 100;
    gm->PriceUnlockBowl = 300;
    // One coin short of the bowl price but well above the knife price, so a shop that charged the
    // wrong price would let this press through.
    gm->playerData.money = 299;
    auto w = Bowls(5);
    w.shop->GetSceneObject().SetActive(true);
    EXPECT_EQ(w.shop->priceUnlockTMP->text, "300");
    w.shop->unlockForCoinsButton->Click();
    EXPECT_EQ(gm->playerData.money, 299);
    EXPECT_EQ(gm->playerData.pd_bowls.purchasedIndexes.size(), 1u);

    // Exactly the price has to be enough, 300 - 300 = 0. The window stays open while the coins
    // change, so the press must read the current balance and not one remembered from the opening.
    gm->playerData.money = 300;
    w.shop->unlockForCoinsButton->Click();
    EXPECT_EQ(gm->playerData.money, 0);
    EXPECT_EQ(gm->playerData.pd_bowls.purchasedIndexes.size(), 2u);
    // The knife list still has only its starting entry, so the unlocked bowl went to the right
    // record.
    EXPECT_EQ(gm->playerData.pd_knifes.purchasedIndexes.size(), 1u);
}

// Three openings of one window must light {0}, then {3}, then {0}. A press on the selected cell is
// ignored, so a selection remembered from an earlier opening must not keep the redraw from
// happening.
TEST_F(RandomUnlockShopTest, EveryOpeningRedrawsFromTheRecord) {
    auto w = Knives(4);
    w.shop->GetSceneObject().SetActive(true);
    w.shop->GetSceneObject().SetActive(false);
    // Changed elsewhere (the tabbed shop shares the record) while the window was closed.
    gm->playerData.pd_knifes.purchasedIndexes = {0, 3};
    gm->playerData.pd_knifes.currentItem = 3;
    w.shop->GetSceneObject().SetActive(true);
    EXPECT_EQ(Highlighted(w.cells), std::vector<int>{3});
    EXPECT_FALSE(w.cells[3]->isLock);
    EXPECT_TRUE(w.cells[1]->isLock);
    // Back to knife 0 after the reopening: the same cell as the last opening still selects.
    gm->playerData.pd_knifes.currentItem = 0;
    w.shop->GetSceneObject().SetActive(false);
    w.shop->GetSceneObject().SetActive(true);
    EXPECT_EQ(Highlighted(w.cells), std::vector<int>{0});
}

// Both bowls are owned and 500 coins cover the price, so the empty choice is the only ground for
// refusing. The unlock has to know that something is left before it takes the price.
TEST_F(RandomUnlockShopTest, NothingLeftToUnlockTakesNoCoins) {
    gm->playerData.pd_bowls.purchasedIndexes = {0, 1};
    gm->playerData.money = 500;
    auto w = Bowls(2);
    w.shop->GetSceneObject().SetActive(true);
    // The hidden button, pressed from code all the same.
    w.shop->UnlockForCoins();
    EXPECT_EQ(gm->playerData.money, 500);
}

TEST_F(RandomUnlockShopTest, UnlockShowPulsesCellsAndSettles) {
    auto w = Knives(4);
    gm->playerData.money = 100;
    w.shop->GetSceneObject().SetActive(true);
    w.shop->unlockForCoinsButton->Click();
    bool pulsed = false;
    // 120 frames of 1/60 s are two seconds, by which time the pulse must be over.
    for (int f = 0; f < 120; ++f) {
        world->RunFrame(1.0f / 60);
        // The scale is sampled after each frame and on every cell, because which cells pulse
        // depends on the random pick. The limit of 1.01 keeps rounding noise from counting as a
        // pulse.
        for (auto* c : w.cells) pulsed = pulsed || c->GetTransform().LocalScale().x > 1.01f;
    }
    EXPECT_TRUE(pulsed);
    // Every cell must be back at scale 1, or repeated unlocks would leave the grid with cells of
    // different sizes.
    for (auto* c : w.cells) EXPECT_FLOAT_EQ(c->GetTransform().LocalScale().x, 1.0f);
}

}  // namespace
}  // namespace knead
