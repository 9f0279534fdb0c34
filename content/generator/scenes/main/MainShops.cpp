// The knife and bowl shop windows, the tabbed shop, their 3D preview stands in front of the
// camera, and the kitchen containers where the items in use stand.
#include <cmath>
#include <string>
#include <vector>

#include "lib/JsonUtil.h"
#include "lib/MeshRegistry.h"
#include "lib/Palette.h"
#include "lib/SceneWriter.h"
#include "scenes/main/MainScene.h"
#include "scenes/main/ShopUi.h"
#include "steps/ShopItems.h"

namespace knead::content {

namespace {

using namespace shop_ui;
using shop_items::Item;

// Where the previews float: this far along the view and this high on the screen (-1 bottom,
// 1 top), so they sit in the clear upper part above the shop's sheet.
constexpr float kStandDistance = 1.3f;
constexpr float kStandScreenY = 0.55f;
constexpr float kHalfFov = 20.0f;
// The stand's up axis tipped back toward the camera's up, so the items are seen from a low
// angle rather than from above as the kitchen is.
constexpr float kStandTilt = 45.0f;

Vec3 ReadVec3(const Json& j) {
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

Vec3 StandPoint(MainScene& main) {
    Vec3 eye = ReadVec3(main.scene.Object(main.kitchen.cameraRig)["position"]);
    const Json& q = main.scene.Object(main.kitchen.camera)["quat"];
    Quat look{q[0].get<float>(), q[1].get<float>(), q[2].get<float>(), q[3].get<float>()};
    Vec3 forward = look * Vec3::Forward();
    Vec3 up = look * Vec3::Up();
    float lift = std::tan(kHalfFov * kDeg2Rad) * kStandScreenY;
    return eye + (forward + up * lift) * kStandDistance;
}

// A stand object in front of the camera that turns slowly with its items (rooms, whose origin
// is at their back wall, stand still and face the camera).
int AddMesh(SceneWriter& s, const std::string& name, int parent, const std::string& mesh, bool active = true);

struct Stand {
    int object = 0, plinth = 0;
};

// Bowls and knives stand on a plinth that turns with them (shown by the shop while it is open);
// rooms bring their own floor.
Stand AddStand(SceneWriter& s, const std::string& name, Vec3 at, float scale, float speed = 28,
               bool plinth = true) {
    Stand stand;
    stand.object = s.AddObject(name, 0, at, {kStandTilt, 0, 0}, {scale, scale, scale});
    s.AddComponent(stand.object, "ShopItemRotator", Json{{"speed", speed}});
    if (plinth) stand.plinth = AddMesh(s, "Plinth", stand.object, "plinth", false);
    return stand;
}

// A static mesh with its own materials.
int AddMesh(SceneWriter& s, const std::string& name, int parent, const std::string& mesh, bool active) {
    const MeshInfo& info = MeshRegistry::Get(mesh);
    int id = s.AddObject(name, parent, {}, {}, Vec3::One(), 0, active);
    s.AddComponent(id, "MeshRenderer", Json{{"mesh", info.path}, {"materials", info.MaterialPaths()}});
    return id;
}

// The kitchen object's own renderer is switched off: the shop's models stand in for it.
void HideOwnMesh(SceneWriter& s, int object) {
    for (Json& c : s.Object(object)["components"])
        if (c["type"] == "MeshRenderer") c["enabled"] = false;
}

// An empty child at the kitchen object's origin that receives the shop's models, with the
// kitchen's own model as the placeholder the shop clears.
int AddContainer(SceneWriter& s, int kitchenObject, const std::string& name, const std::string& mesh) {
    int container = s.AddObject(name, kitchenObject);
    if (!mesh.empty()) {
        HideOwnMesh(s, kitchenObject);
        AddMesh(s, "Placeholder", container, mesh);
    }
    return container;
}

// The full-screen window object: it swallows presses so the start window behind stays still,
// and is clear so the kitchen and the preview stand show through.
int AddWindow(SceneWriter& s, const std::string& name, int canvas) {
    int window = UiObject(s, name, canvas, Stretch(), false);
    s.AddComponent(window, "Image", Json{{"color", ToJson(Color{1, 1, 1, 0})}});
    return window;
}

int AddSheet(SceneWriter& s, int window, float height) {
    int sheet = UiObject(s, "Sheet", window, Rect({0, 0}, {1, 0}, {0, 36}, {-60, height}, {0.5f, 0}));
    Panel(s, sheet);
    return sheet;
}

int AddGrid(SceneWriter& s, int parent, float top) {
    int grid = UiObject(s, "Grid", parent, Rect({0.5f, 1}, {0.5f, 1}, {0, -top}, {900, 600}, {0.5f, 1}));
    s.AddComponent(grid, "ShopGrid",
                   Json{{"columns", 3},
                        {"cellSize", Json::array({shop_items::kCellSize, shop_items::kCellSize})},
                        {"spacing", Json::array({30, 30})}});
    return grid;
}

// The coin and the price text on a buy button; returns the text component.
int AddPrice(SceneWriter& s, int button) {
    int coin = UiObject(s, "Coin", button, Rect({0.5f, 0.5f}, {0.5f, 0.5f}, {-70, 6}, {96, 96}));
    Picture(s, coin, "textures/ui/coin.png");
    return Label(s, "Price", button, Rect({0.5f, 0.5f}, {0.5f, 0.5f}, {50, 8}, {180, 100}), "100", 68,
                 Color::White());
}

// "Not enough coins" in place of the caption line, shown for a moment by the shop when a price
// button is pressed without the coins: a strip of the sheet's white hides the caption, and the
// red pill sits on it.
int AddNotice(SceneWriter& s, int sheet) {
    int notice = UiObject(s, "NotEnoughCoins", sheet, Rect({0.5f, 0}, {0.5f, 0}, {0, 238}, {940, 120}, {0.5f, 0}),
                          false);
    s.AddComponent(notice, "Image", Json{{"color", ToJson(Color::White())}, {"raycastTarget", false}});
    int pill = UiObject(s, "Pill", notice, Rect({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {620, 104}));
    s.AddComponent(pill, "Image",
                   Json{{"sprite", "textures/ui/pill.png"},
                        {"type", 1},
                        {"border", Json::array({64, 0, 64, 0})},
                        {"color", ToJson(palette::kRed)},
                        {"raycastTarget", false}});
    Label(s, "Text", pill, Rect({0, 0}, {1, 1}, {0, 4}, {-60, 0}), "Not enough coins", 48, Color::White());
    return notice;
}

struct UnlockKind {
    const char* window;  // object name
    const char* type;    // UI_KnifeShop / UI_BowlShop
    const char* cellType;
    const char* cellList;  // knifeCells / ui_cells
    const char* title;
    const char* caption;
    const std::vector<Item>* items;
    float previewScale;
};

// A knife or bowl window: the grid of cells (lock, picture, highlight), one 3D preview per
// item on its stand, the random unlock for coins and for free, and the way back.
int BuildUnlockWindow(MainScene& main, const UnlockKind& kind, Vec3 standAt) {
    SceneWriter& s = main.scene;
    int window = AddWindow(s, kind.window, main.canvas);
    int sheet = AddSheet(s, window, 1110);
    Label(s, "Title", sheet, Rect({0, 1}, {1, 1}, {0, -86}, {0, 110}), kind.title, 76);
    ButtonIds exit = RoundButton(s, "Exit", sheet, Rect({1, 1}, {1, 1}, {-26, -26}, {150, 150}, {1, 1}),
                                 "textures/ui/icon_close.png");
    int grid = AddGrid(s, sheet, 170);
    Stand stand = AddStand(s, std::string(kind.window) + "Preview", standAt, kind.previewScale);

    Json cells = Json::array();
    for (size_t i = 0; i < kind.items->size(); ++i) {
        const Item& item = (*kind.items)[i];
        int cell = UiObject(s, "Cell_" + std::to_string(i), grid,
                            Rect({0.5f, 1}, {0.5f, 1}, {0, 0}, {shop_items::kCellSize, shop_items::kCellSize}));
        Panel(s, cell);
        int button = s.AddComponent(cell, "Button");
        int highlight = UiObject(s, "Highlight", cell, Stretch({24, 24}), false);
        s.Fields(Panel(s, highlight, Color{palette::kGreen.r, palette::kGreen.g, palette::kGreen.b, 0.45f}))
            ["raycastTarget"] = false;
        int picture = UiObject(s, "Picture", cell, Rect({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 6}, {190, 190}), false);
        int icon = Picture(s, picture, shop_items::IconPath(item));
        int lock = UiObject(s, "Lock", cell, Stretch({24, 24}));
        Panel(s, lock, Color::Hex(0xEFE7DE));
        int badge = UiObject(s, "Badge", lock, Rect({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 6}, {120, 120}));
        Picture(s, badge, "textures/ui/icon_lock.png");
        int model = AddMesh(s, item.name, stand.object, item.mesh, false);
        int c = s.AddComponent(cell, kind.cellType,
                               Json{{"button", button},
                                    {"lockGO", lock},
                                    {"Icon", icon},
                                    {"activeGO", highlight},
                                    {"modelGO", model}});
        cells.push_back(c);
    }

    Label(s, "Caption", sheet, Rect({0.5f, 0}, {0.5f, 0}, {0, 262}, {900, 70}), kind.caption, 46,
          palette::kTextLight, false);
    ButtonIds coins = WideButton(s, "UnlockForCoins", sheet, Rect({0.5f, 0}, {0.5f, 0}, {-245, 60}, {460, 170}, {0.5f, 0}), true);
    int price = AddPrice(s, coins.object);
    ButtonIds free = WideButton(s, "UnlockFree", sheet, Rect({0.5f, 0}, {0.5f, 0}, {245, 60}, {460, 170}, {0.5f, 0}),
                                false, "Free");
    int notice = AddNotice(s, sheet);
    return s.AddComponent(window, kind.type,
                          Json{{"unlockForCoinsButton", coins.button},
                               {"priceUnlockTMP", price},
                               {"notEnoughCoinsGO", notice},
                               {"previewPlinthGO", stand.plinth},
                               {"unlockForAdsButton", free.button},
                               {"exitButton", exit.button},
                               {kind.cellList, cells}});
}

struct TabKind {
    const char* name;
    const char* label;
    float x;
    float standScale;
    float standSpeed;
};

// The tabbed shop: three pill tabs over three pages, each page a grid of cells made from the
// cell template and a stand for its models; one buy, use and in-use block for all of them.
int BuildTabbedShop(MainScene& main, Vec3 standAt) {
    SceneWriter& s = main.scene;
    int window = AddWindow(s, "Shop", main.canvas);
    int sheet = AddSheet(s, window, 1180);
    ButtonIds close = RoundButton(s, "Close", sheet, Rect({1, 1}, {1, 1}, {-10, 24}, {150, 150}, {1, 0}),
                                  "textures/ui/icon_close.png");
    const TabKind kinds[] = {{"Bowls", "Bowls", -315, 0.42f, 28}, {"Knives", "Knives", 0, 0.4f, 28},
                             {"Rooms", "Rooms", 315, 0.016f, 0}};
    int tabs[3];
    for (int k = 0; k < 3; ++k) {
        const TabKind& t = kinds[k];
        int page = UiObject(s, std::string(t.name) + "Page", sheet, Stretch());
        int grid = AddGrid(s, page, 210);
        Stand stand = AddStand(s, std::string("ShopStand_") + t.name, standAt, t.standScale, t.standSpeed,
                               k < 2);
        Json pageFields{{"CellsContainer", grid}, {"PreviewModelsContainer", stand.object},
                        {"CellPrefab", shop_items::kCellTemplate}};
        if (stand.plinth) pageFields["previewPlinthGO"] = stand.plinth;
        int pageC = s.AddComponent(page, "UI_ShopPage", pageFields);
        ButtonIds pill = WideButton(s, std::string(t.name) + "Tab", sheet,
                                    Rect({0.5f, 1}, {0.5f, 1}, {t.x, -40}, {290, 130}, {0.5f, 1}), false);
        Label(s, "Label", pill.object, Rect({0, 0}, {1, 1}, {0, 6}, {0, 0}), t.label, 54);
        tabs[k] = s.AddComponent(pill.object, "UI_ShopTab",
                                 Json{{"tabButton", pill.button},
                                      {"page", pageC},
                                      {"selectedColor", ToJson(Color::Hex(0xBFE8BF))},
                                      {"normalColor", ToJson(Color::White())}});
    }
    ButtonIds buy = WideButton(s, "Buy", sheet, Rect({0.5f, 0}, {0.5f, 0}, {0, 60}, {520, 170}, {0.5f, 0}), true);
    int price = AddPrice(s, buy.object);
    // Over the buy button while it is out of reach, so the press still gets its answer.
    int blocker = UiObject(s, "NotEnoughCoinsPress", buy.object, Stretch(), false);
    s.AddComponent(blocker, "Image", Json{{"color", ToJson(Color{1, 1, 1, 0})}});
    int blockerButton = s.AddComponent(blocker, "Button");
    ButtonIds use = WideButton(s, "Use", sheet, Rect({0.5f, 0}, {0.5f, 0}, {0, 60}, {520, 170}, {0.5f, 0}), false,
                               "Use");
    int inUse = UiObject(s, "InUse", sheet, Rect({0.5f, 0}, {0.5f, 0}, {0, 60}, {520, 170}, {0.5f, 0}));
    int tick = UiObject(s, "Tick", inUse, Rect({0.5f, 0.5f}, {0.5f, 0.5f}, {-120, 0}, {96, 96}));
    Picture(s, tick, "textures/ui/check.png");
    Label(s, "Label", inUse, Rect({0.5f, 0.5f}, {0.5f, 0.5f}, {50, 4}, {260, 100}), "In use", 60, palette::kGreen);
    int notice = AddNotice(s, sheet);

    return s.AddComponent(window, "UI_Shop",
                          Json{{"closeButton", close.button},
                               {"buyButton", buy.button},
                               {"priceTMP", price},
                               {"useButton", use.button},
                               {"usedLabel", inUse},
                               {"bowlTab", tabs[0]},
                               {"knifeTab", tabs[1]},
                               {"roomsTab", tabs[2]},
                               {"buyBlocker", blockerButton},
                               {"notEnoughCoinsGO", notice}});
}

}  // namespace

void BuildShops(MainScene& main) {
    SceneWriter& s = main.scene;
    Vec3 standAt = StandPoint(main);

    // Kitchen containers: the bowl and knife keep their place (and follow the stages that move
    // them); the room decor replaces the kitchen's own room.
    int bowl = main.Id("Bowl") ? main.Id("Bowl") : main.kitchen.bowl;
    int knife = main.Id("Knife") ? main.Id("Knife") : main.kitchen.knife;
    int bowlContainer = AddContainer(s, bowl, "BowlModel", "bowl_ceramic");
    int knifeContainer = AddContainer(s, knife, "KnifeModel", "knife_0");
    HideOwnMesh(s, main.kitchen.room);
    int roomContainer = s.AddObject("RoomDecor", 0);

    const UnlockKind knives{"KnifeShopWindow", "UI_KnifeShop", "UI_KnifeShopCell", "knifeCells", "Knives",
                            "Unlock a random knife", &shop_items::Knives(), 0.4f};
    const UnlockKind bowls{"BowlShopWindow", "UI_BowlShop", "UI_BowlShopCell", "ui_cells", "Bowls",
                           "Unlock a random bowl", &shop_items::Bowls(), 0.42f};
    int knifeShop = BuildUnlockWindow(main, knives, standAt);
    int bowlShop = BuildUnlockWindow(main, bowls, standAt);
    int shop = BuildTabbedShop(main, standAt);
    Json& shopFields = s.Fields(shop);
    shopFields["GameBowlContainer"] = bowlContainer;
    shopFields["GameKnifeContainer"] = knifeContainer;
    shopFields["GameRoomContainer"] = roomContainer;

    main.ids["UI_KnifeShop"] = knifeShop;
    main.ids["UI_BowlShop"] = bowlShop;
    main.ids["UI_Shop"] = shop;
    main.ids["GameBowlContainer"] = bowlContainer;
    main.ids["GameKnifeContainer"] = knifeContainer;
    main.ids["GameRoomContainer"] = roomContainer;
    if (int ui = main.Id("UI_MainManager")) {
        Json& f = s.Fields(ui);
        f["knifeShopWindow"] = knifeShop;
        f["bowlShopWindow"] = bowlShop;
        f["shop"] = shop;
        f["knifePL"] = shop_items::kKnifeList;
        f["bowlPL"] = shop_items::kBowlList;
        f["roomsPL"] = shop_items::kRoomList;
    }
}

}  // namespace knead::content
