// The tabbed shop: tabs, previews on the stand and back in the kitchen, buying and using, the
// in-use mark, the price per kind, and room decor dressing the stove.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/assets/Asset.h"
#include "game/level/LevelManager.h"
#include "game/recipes/OrderDataHandler.h"
#include "game/recipes/SO_SpecDecorMaterials.h"
#include "game/ui/SO_PurchasedList.h"
#include "game/ui/ShopItemRotator.h"
#include "game/ui/UI_KnifeShop.h"
#include "game/ui/UI_Shop.h"
#include "ShopFixture.h"

namespace knead {
namespace {

// A cell: background, button, lock picture, icon, the two marks and a sparkle.
Json CellTemplate() {
    // Objects and components share one run of ids, and the fields refer to either kind: "button" 3
    // is the Button component on object 1, while "selectMarkGO" 9 is an object. Parent 0 marks the
    // root. When adding a part, give it an unused id and update the field that points to it.
    return Json::parse(R"({"name": "Cell", "objects": [
      {"id": 1, "name": "Cell", "parent": 0, "components": [
        {"type": "Image", "id": 2},
        {"type": "Button", "id": 3},
        {"type": "UI_ShopPageCell", "id": 4, "fields": {
          "button": 3, "imageButton": 2, "colorLockButton": "#999999", "lockIcon": 6,
          "Icon": 8, "selectMarkGO": 9, "currentMarkGO": 10, "buyEffectPS": 12}}]},
      {"id": 5, "name": "Lock", "parent": 1, "components": [{"type": "Image", "id": 6}]},
      {"id": 7, "name": "Icon", "parent": 1, "components": [{"type": "Image", "id": 8}]},
      {"id": 9, "name": "Selected", "parent": 1},
      {"id": 10, "name": "InUse", "parent": 1},
      {"id": 11, "name": "Sparkle", "parent": 1, "components": [{"type": "ParticleEffect", "id": 12}]}]})");
}

// A model with a mesh renderer at the template's own scale; rooms carry a decor handler.
Json ModelTemplate(const std::string& name, const std::string& decor) {
    // The scale of 0.5 differs on purpose from the scale of 1 expected in the kitchen, so a check
    // can tell whether placing a model there sets its scale. With an empty `decor` the model gets
    // no DecorHandler; otherwise the string is the asset path of its materials, which Build stores
    // before it makes the rooms.
    Json components = Json::array({Json{{"type", "MeshRenderer"}, {"id", 2}}});
    if (!decor.empty())
        components.push_back(
            Json{{"type", "DecorHandler"}, {"id", 3}, {"fields", {{"specMaterials", decor}}}});
    return Json{{"name", name},
                {"objects", Json::array({Json{{"id", 1},
                                              {"name", name},
                                              {"parent", 0},
                                              {"scale", {0.5, 0.5, 0.5}},
                                              {"components", components}}})}};
}

// The template is both registered under its path and returned, so it can be found by path or
// handed over directly, as the list items and the pages do.
std::shared_ptr<Template> MakeTemplate(const std::string& path, Json doc) {
    auto t = std::make_shared<Template>();
    t->document = std::move(doc);
    AssetStore::Put(path, t);
    return t;
}

// The tests compare which material is set, not how it looks, so a name is enough.
std::shared_ptr<Material> MakeMaterial(const std::string& name) {
    auto m = std::make_shared<Material>();
    m->name = name;
    return m;
}

class TabbedShopTest : public ShopFixture {
protected:
    void TearDown() override {
        // The asset store is shared by the whole process, so its entries would otherwise stay
        // visible to the next test.
        AssetStore::Clear();
        ShopFixture::TearDown();
    }

    // Kitchen containers (bowl and knife with a placeholder each), a shop window with three tabs
    // and pages, and lists of 4 bowls, 3 knives and 3 rooms.
    void Build() {
        // Made before the tabs, since MakeTab hands this one template to every page.
        cell = MakeTemplate("templates/test_cell.json", CellTemplate());
        for (int r = 0; r < 3; ++r) {
            auto decor = std::make_shared<SO_SpecDecorMaterials>();
            decor->stoveBase = MakeMaterial("StoveBase_" + std::to_string(r));
            decor->stoveDoor = {MakeMaterial("StoveDoor_" + std::to_string(r))};
            // Paths and decors grow together, so room i is dressed by `decors[i]`. This loop has
            // to run before the room list is made, which looks its paths up by index.
            decorPaths.push_back("data/test_decor_" + std::to_string(r) + ".json");
            AssetStore::Put(decorPaths.back(), decor);
            decors.push_back(decor);
        }
        bowls = MakeList("bowl", 4, false);
        knives = MakeList("knife", 3, false);
        rooms = MakeList("room", 3, true);

        // Each container starts with one model already in it, apart from those the lists bring.
        // Child counts in the tests are therefore one above the list length: 1 placeholder + 4
        // bowls = 5.
        SceneObject* kitchen = AddObject("Kitchen", nullptr);
        bowlContainer = &AddObject("BowlContainer", &kitchen->GetTransform())->GetTransform();
        knifeContainer = &AddObject("KnifeContainer", &kitchen->GetTransform())->GetTransform();
        roomContainer = &AddObject("RoomContainer", &kitchen->GetTransform())->GetTransform();
        placeholderBowl = AddObject("TestBowl", bowlContainer);
        placeholderBowl->AddComponent<MeshRenderer>();
        placeholderKnife = AddObject("TestKnife", knifeContainer);
        placeholderKnife->AddComponent<MeshRenderer>();
        placeholderRoom = AddObject("TestRoom", roomContainer);
        placeholderRoom->AddComponent<MeshRenderer>();

        SceneObject* window = AddObject("Shop", nullptr);
        // The window stays inactive while it is wired, and Build leaves it so; the interface
        // manager made in Start does the preparing.
        window->SetActive(false);
        shop = window->AddComponent<UI_Shop>();
        Transform* w = &window->GetTransform();
        shop->GameBowlContainer = bowlContainer;
        shop->GameKnifeContainer = knifeContainer;
        shop->GameRoomContainer = roomContainer;
        shop->closeButton = AddButton("Close", w);
        shop->buyButton = AddButton("Buy", w);
        shop->useButton = AddButton("Use", w);
        shop->priceTMP = AddText("Price", w);
        shop->usedLabel = AddObject("InUse", w);
        shop->bowlTab = MakeTab("Bowls", w);
        shop->knifeTab = MakeTab("Knives", w);
        shop->roomsTab = MakeTab("Rooms", w);
    }

    // With `decor` set, `decorPaths` is indexed by item, so `count` must not exceed the number of
    // paths, three here.
    std::shared_ptr<SO_PurchasedList> MakeList(const std::string& kind, int count, bool decor) {
        auto list = std::make_shared<SO_PurchasedList>();
        for (int i = 0; i < count; ++i) {
            std::string name = kind + "_" + std::to_string(i);
            PurchasedObject item;
            item.prefab = MakeTemplate("templates/test_" + name + ".json",
                                       ModelTemplate(name, decor ? decorPaths[i] : ""));
            list->list.push_back(item);
        }
        return list;
    }

    // Tab and page are siblings under the window. The page gets only an empty cell container and a
    // template: its cells come into being when the shop is prepared, one per list item.
    UI_ShopTab* MakeTab(const std::string& name, Transform* window) {
        SceneObject* t = AddObject(name + "Tab", window);
        UI_ShopTab* tab = t->AddComponent<UI_ShopTab>();
        tab->tabButton = AddButton("Button", &t->GetTransform());
        SceneObject* p = AddObject(name + "Page", window);
        UI_ShopPage* page = p->AddComponent<UI_ShopPage>();
        page->CellsContainer = &AddObject("Cells", &p->GetTransform())->GetTransform();
        // The stand has no parent, so it sits outside the window and closing the window does not
        // clear it; the shop has to move the models back itself.
        page->PreviewModelsContainer = &AddObject(name + "Stand", nullptr)->GetTransform();
        page->CellPrefab = cell;
        tab->page = page;
        return tab;
    }

    // The interface manager prepares the shop as every level does: clear, build, close.
    void Start() {
        // Build must come first, as the shop and lists are handed over here. The player's record
        // must be ready too, because the models to show in the kitchen are chosen during this
        // call.
        ui = MakeMainManager([this](UI_MainManager& m) {
            m.shop = shop;
            m.bowlPL = bowls;
            m.knifePL = knives;
            m.roomsPL = rooms;
        });
    }

    UI_ShopPage* Page(const Ref<UI_ShopTab>& tab) const { return tab->page.Get(); }
    UI_ShopPageCell* Cell(const Ref<UI_ShopTab>& tab, int i) const {
        // Usable only after Start, since Build leaves the pages without cells. The index is not
        // checked and must be below the length of that tab's list.
        return Page(tab)->ui_cells[static_cast<size_t>(i)].Get();
    }
    static bool Shown(const Ref<Button>& b) { return b->GetSceneObject().ActiveSelf(); }
    // The models under a container that are shown, by name.
    static std::vector<std::string> ShownModels(Transform* container) {
        // Keeps the order of the children, so a placeholder comes before the models added later.
        // Comparing whole lists also catches a second model left showing.
        std::vector<std::string> out;
        for (Transform* child : container->Children())
            if (child->GetSceneObject().ActiveSelf()) out.push_back(child->GetSceneObject().name);
        return out;
    }

    std::shared_ptr<Template> cell;
    std::vector<std::string> decorPaths;
    std::vector<std::shared_ptr<SO_SpecDecorMaterials>> decors;
    std::shared_ptr<SO_PurchasedList> bowls, knives, rooms;
    Transform* bowlContainer = nullptr;
    Transform* knifeContainer = nullptr;
    Transform* roomContainer = nullptr;
    SceneObject* placeholderBowl = nullptr;
    SceneObject* placeholderKnife = nullptr;
    SceneObject* placeholderRoom = nullptr;
    UI_Shop* shop = nullptr;
    UI_MainManager* ui = nullptr;
};

TEST_F(TabbedShopTest, LevelStartPutsTheItemsInUseIntoTheKitchen) {
    // PurchasedData takes the item in use first and the owned indexes second: bowl 2 in use, 0 and
    // 2 owned.
    gm->playerData.pd_bowls = PurchasedData{2, {0, 2}};
    gm->playerData.pd_knifes = PurchasedData{1, {0, 1}};
    Build();
    Start();
    EXPECT_FALSE(shop->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(orderCard->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(startWindow->ActiveSelf());
    // Placeholders of bowl and knife go; the room container is left alone.
    EXPECT_FALSE(placeholderBowl->ActiveSelf());
    EXPECT_FALSE(placeholderKnife->ActiveSelf());
    EXPECT_TRUE(placeholderRoom->ActiveSelf());
    EXPECT_EQ(bowlContainer->ChildCount(), 5);  // placeholder + 4 bowls
    // All four bowls are in the container, but only the one in use may show; otherwise they would
    // stand inside each other at the same origin.
    EXPECT_EQ(ShownModels(bowlContainer), std::vector<std::string>{"bowl_2"});
    EXPECT_EQ(ShownModels(knifeContainer), std::vector<std::string>{"knife_1"});
    EXPECT_EQ(ShownModels(roomContainer), (std::vector<std::string>{"TestRoom", "room_0"}));
    // In the kitchen the models stand at the container's origin at scale 1.
    Transform& bowl = bowlContainer->Find("bowl_2")->GetTransform();
    // The template's own scale is 0.5, so 1 here shows that putting the model into the kitchen
    // sets it.
    EXPECT_EQ(bowl.LocalScale().x, 1.0f);
    EXPECT_EQ(bowl.LocalPosition().y, 0.0f);
    // The bowl tab is already chosen although the shop has been closed again, so a later Open has
    // a page to show.
    EXPECT_EQ(shop->currentTab.Get(), shop->bowlTab.Get());
}

TEST_F(TabbedShopTest, BuyingALockedBowlPutsItIntoUse) {
    // Exactly the price, so buying must accept an equal balance and leave 0.
    gm->playerData.money = 100;
    Build();
    Start();
    // Start left this window showing; hiding it gives the check after closing something to prove.
    startWindow->SetActive(false);
    shop->Open();
    // Opening moves the bowls onto the stand, at the template's own scale for the first time.
    Transform* stand = Page(shop->bowlTab)->PreviewModelsContainer.Get();
    // Four and not five: the models from the list move to the stand, while the placeholder stays
    // in the kitchen.
    EXPECT_EQ(stand->ChildCount(), 4);
    EXPECT_EQ(ShownModels(stand), std::vector<std::string>{"bowl_0"});

    Cell(shop->bowlTab, 2)->button->Click();
    // A locked bowl is previewed, with buy shown and affordable, and cannot be used.
    EXPECT_EQ(ShownModels(stand), std::vector<std::string>{"bowl_2"});
    EXPECT_TRUE(Shown(shop->buyButton));
    EXPECT_TRUE(shop->buyButton->interactable);
    EXPECT_FALSE(Shown(shop->useButton));
    EXPECT_FALSE(shop->usedLabel->ActiveSelf());
    EXPECT_EQ(shop->priceTMP->text, "100");
    // Called directly because the use button is hidden. The method itself has to refuse a locked
    // item, so the record stays at bowl 0.
    Page(shop->bowlTab)->UseCurrent();
    EXPECT_EQ(gm->playerData.pd_bowls.currentItem, 0);

    // One press does it all: it takes the price, adds bowl 2 to the owned ones, puts it into use
    // and saves. The use button therefore stays hidden and the in-use label takes its place.
    shop->buyButton->Click();
    EXPECT_EQ(gm->playerData.money, 0);
    EXPECT_EQ(gm->playerData.pd_bowls.currentItem, 2);
    EXPECT_TRUE(gm->playerData.pd_bowls.IsPurchased(2));
    EXPECT_FALSE(Shown(shop->buyButton));
    EXPECT_FALSE(Shown(shop->useButton));
    EXPECT_TRUE(shop->usedLabel->ActiveSelf());
    EXPECT_TRUE(Cell(shop->bowlTab, 2)->buyEffectPS->IsPlaying());
    EXPECT_TRUE(Cell(shop->bowlTab, 2)->currentMarkGO->ActiveSelf());
    EXPECT_FALSE(Cell(shop->bowlTab, 2)->lockIcon->GetSceneObject().ActiveSelf());
    // The mark must leave the old cell as well, or two bowls would look in use.
    EXPECT_FALSE(Cell(shop->bowlTab, 0)->currentMarkGO->ActiveSelf());
    PlayerData stored = Stored();
    EXPECT_EQ(stored.money, 0);
    EXPECT_EQ(stored.pd_bowls.currentItem, 2);

    // Back to bowl 0: bought, not in use, so use is offered.
    Cell(shop->bowlTab, 0)->button->Click();
    EXPECT_TRUE(Shown(shop->useButton));
    EXPECT_FALSE(Shown(shop->buyButton));
    EXPECT_FALSE(shop->usedLabel->ActiveSelf());
    shop->useButton->Click();
    EXPECT_EQ(gm->playerData.pd_bowls.currentItem, 0);
    // Using an item here is stored straight away, unlike in the knife window, where a choice is
    // stored only on leaving.
    EXPECT_EQ(Stored().pd_bowls.currentItem, 0);
    EXPECT_TRUE(shop->usedLabel->ActiveSelf());
    EXPECT_FALSE(Shown(shop->useButton));

    // Closing sends every bowl back with only the one in use shown.
    Cell(shop->bowlTab, 3)->button->Click();
    // Bowl 3, still locked, is on the stand at this moment. The kitchen must go back to bowl 0,
    // the one in use, and not keep the one last previewed.
    shop->closeButton->Click();
    EXPECT_EQ(stand->ChildCount(), 0);
    EXPECT_EQ(ShownModels(bowlContainer), std::vector<std::string>{"bowl_0"});
    EXPECT_TRUE(startWindow->ActiveSelf());
    EXPECT_TRUE(orderCard->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(shop->GetSceneObject().ActiveSelf());
}

TEST_F(TabbedShopTest, SwitchingTabsSendsThePreviousModelsBackToTheKitchen) {
    gm->playerData.pd_bowls = PurchasedData{1, {0, 1}};
    Build();
    Start();
    shop->Open();
    // Previews a bowl that is neither owned nor in use, so that the switch has something to undo:
    // the kitchen must show bowl_1 afterwards, not bowl_3.
    Cell(shop->bowlTab, 3)->button->Click();
    shop->knifeTab->tabButton->Click();
    EXPECT_EQ(shop->currentTab.Get(), shop->knifeTab.Get());
    EXPECT_FALSE(Page(shop->bowlTab)->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(Page(shop->knifeTab)->GetSceneObject().ActiveSelf());
    // All four bowls are back beside the placeholder, so none was left on the stand or lost on the
    // way.
    EXPECT_EQ(bowlContainer->ChildCount(), 5);
    EXPECT_EQ(ShownModels(bowlContainer), std::vector<std::string>{"bowl_1"});
    EXPECT_EQ(ShownModels(Page(shop->knifeTab)->PreviewModelsContainer.Get()),
              std::vector<std::string>{"knife_0"});
    // The knife shown on the stand is in use: the label, no buttons.
    EXPECT_TRUE(shop->usedLabel->ActiveSelf());
    EXPECT_FALSE(Shown(shop->buyButton));
}

TEST_F(TabbedShopTest, EachTabShowsAndChargesItsOwnPrice) {
    gm->PriceUnlockBowl = 100;
    gm->PriceUnlockKnife = 150;
    gm->PriceUnlockDecorRoom = 250;
    // Chosen to split the three prices: 200 covers 100 and 150 but not 250, so the buy button must
    // be judged by the price of the open tab.
    gm->playerData.money = 200;
    Build();
    Start();
    shop->Open();
    struct Case {
        Ref<UI_ShopTab> tab;
        std::string price;
        bool affordable;
    };
    for (const Case& c : {Case{shop->bowlTab, "100", true}, Case{shop->knifeTab, "150", true},
                          Case{shop->roomsTab, "250", false}}) {
        // The tab is opened before its cell is pressed, because price and buttons follow the
        // current tab. For the first case the bowl tab is already open, so pressing the current
        // tab again must do no harm.
        c.tab->tabButton->Click();
        Cell(c.tab, 1)->button->Click();
        EXPECT_EQ(shop->priceTMP->text, c.price);
        EXPECT_EQ(shop->buyButton->interactable, c.affordable) << c.price;
    }
    // Below the price a buy request changes nothing, even from code.
    Page(shop->roomsTab)->BuyForCoins();
    // Room 1 is still selected here, so it is the balance of 200 against 250 that stops the
    // purchase.
    EXPECT_EQ(gm->playerData.money, 200);
    EXPECT_FALSE(gm->playerData.pd_rooms.IsPurchased(1));
    // Leaving a tab brings its selection back to the item in use.
    shop->knifeTab->tabButton->Click();
    // The loop had left knife 1 selected; moving on to the rooms reset it to knife 0. That is why
    // cell 1 has to be pressed again before buying.
    EXPECT_EQ(Page(shop->knifeTab)->currentCell.Get(), Cell(shop->knifeTab, 0));
    Cell(shop->knifeTab, 1)->button->Click();
    shop->buyButton->Click();
    // 200 - 150 = 50: the knife price was charged, not that of the tab opened before it.
    EXPECT_EQ(gm->playerData.money, 50);
    EXPECT_TRUE(gm->playerData.pd_knifes.IsPurchased(1));
}

TEST_F(TabbedShopTest, KnivesBoughtHereAreUnlockedInTheKnifeWindow) {
    gm->playerData.money = 100;
    Build();
    Start();
    shop->Open();
    shop->knifeTab->tabButton->Click();
    Cell(shop->knifeTab, 2)->button->Click();
    shop->buyButton->Click();

    // The window is built and opened only after the purchase, so it can know of knife 2 solely
    // through the shared player record.
    SceneObject* window = AddObject("KnifeWindow", nullptr);
    window->SetActive(false);
    UI_KnifeShop* knifeShop = window->AddComponent<UI_KnifeShop>();
    std::vector<UI_KnifeShopCell*> cells;
    for (int i = 0; i < 3; ++i) {
        UI_KnifeShopCell* c = AddObject("Cell", &window->GetTransform())->AddComponent<UI_KnifeShopCell>();
        // Only the lock is wired. Button, icon, highlight and model stay unset on these cells, and
        // so do the window's own buttons and price text, so opening has to cope without them.
        c->lockGO = AddObject("Lock", &c->GetTransform());
        knifeShop->knifeCells.push_back(c);
        cells.push_back(c);
    }
    window->SetActive(true);
    // Buying also put knife 2 into use, which makes its cell the selected one.
    EXPECT_EQ(knifeShop->currentCell.Get(), cells[2]);
    EXPECT_FALSE(cells[2]->isLock);
    EXPECT_TRUE(cells[1]->isLock);
}

TEST_F(TabbedShopTest, ShowingARoomDressesTheStove) {
    SceneObject* level = AddObject("Level", nullptr);
    // Inactive until the handler knows both stove renderers, so that its set-up finds them in
    // place.
    level->SetActive(false);
    level->AddComponent<LevelManager>();
    OrderDataHandler* handler = level->AddComponent<OrderDataHandler>();
    SceneObject* stove = AddObject("Stove", nullptr);
    MeshRenderer* base = stove->AddComponent<MeshRenderer>();
    MeshRenderer* door = AddObject("Door", &stove->GetTransform())->AddComponent<MeshRenderer>();
    handler->stoveBase = base;
    handler->stoveDoor = door;
    // The level must be running before Start, because preparing the shop dresses the stove for the
    // room in use.
    level->SetActive(true);

    gm->playerData.pd_rooms = PurchasedData{2, {0, 2}};
    Build();
    Start();
    // The level starts with the stove of the room in use.
    ASSERT_EQ(base->sharedMaterials.size(), 1u);
    EXPECT_EQ(base->sharedMaterials[0], decors[2]->stoveBase);
    EXPECT_EQ(door->sharedMaterials, decors[2]->stoveDoor);
    // Previewing a room shows its stove at once.
    shop->Open();
    shop->roomsTab->tabButton->Click();
    Cell(shop->roomsTab, 1)->button->Click();
    // Room 1 is not among the owned {0, 2}: the preview alone changes the stove, without buying or
    // using the room.
    EXPECT_EQ(base->sharedMaterials[0], decors[1]->stoveBase);
}

TEST_F(TabbedShopTest, PreviewStandTurnsAboutItsUpAxis) {
    SceneObject* stand = AddObject("Stand", nullptr);
    ShopItemRotator* rotator = stand->AddComponent<ShopItemRotator>();
    rotator->speed = 30;
    // 60 frames of 1/60 s at 30 degrees a second make a turn of 30 degrees.
    for (int f = 0; f < 60; ++f) world->RunFrame(1.0f / 60);
    // One second at 30 degrees a second, turning clockwise seen from above.
    Vec3 forward = stand->GetTransform().Forward();
    // Measured from +z towards +x, so an unturned stand gives 0 and a turn towards -x gives a
    // negative angle.
    float turned = std::atan2(forward.x, forward.z) * 180.0f / 3.14159265f;
    // The sign checks the direction as well as the amount. The margin of 0.5 degrees equals the
    // turn of a single frame.
    EXPECT_NEAR(turned, -30.0f, 0.5f);
    // The forward direction stays level, so the stand turns without tilting.
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
}

}  // namespace
}  // namespace knead
