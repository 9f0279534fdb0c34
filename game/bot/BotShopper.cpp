// The shopper's errands: one tap per step, each followed by a pause, reading the game's state
// only to decide which tap comes next.
#include "game/bot/BotShopper.h"

#include <optional>
#include <vector>

#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/bot/BotInput.h"
#include "game/bot/BotStage.h"
#include "game/bot/BotView.h"
#include "game/core/GameManager.h"
#include "game/ui/UI_BowlShop.h"
#include "game/ui/UI_KnifeShop.h"
#include "game/ui/UI_MainManager.h"
#include "game/ui/UI_Shop.h"

namespace knead {

namespace {

// The start window's shop buttons, as the content names them.
constexpr const char* kKnifeShopButton = "Canvas/StartWindow/KnifeShopButton";
constexpr const char* kBowlShopButton = "Canvas/StartWindow/BowlShopButton";
constexpr const char* kMainShopButton = "Canvas/StartWindow/MainShopButton";

enum class Errand { TabBowls, TabKnives, TabRooms, KnifeWindow, BowlWindow, None };

struct Run {
    bool done[5] = {false, false, false, false, false};
    int tries[5] = {0, 0, 0, 0, 0};
    Json purchases = Json::array();
    int spent = 0;
    // The errand under way and how far it got.
    Errand current = Errand::None;
    int step = 0;
    int coinsBefore = 0;
    int itemsBefore = 0;
    // Steps in a row that found nothing to tap.
    int misses = 0;
};

Run& State() {
    static Run run;
    return run;
}

const char* ErrandName(Errand e) {
    switch (e) {
        case Errand::TabBowls: return "shop bowls";
        case Errand::TabKnives: return "shop knives";
        case Errand::TabRooms: return "shop rooms";
        case Errand::KnifeWindow: return "knife window";
        case Errand::BowlWindow: return "bowl window";
        default: return "";
    }
}

PurchasedData* Record(GameManager& gm, Errand e) {
    switch (e) {
        case Errand::TabBowls:
        case Errand::BowlWindow: return &gm.playerData.pd_bowls;
        case Errand::TabKnives:
        case Errand::KnifeWindow: return &gm.playerData.pd_knifes;
        case Errand::TabRooms: return &gm.playerData.pd_rooms;
        default: return nullptr;
    }
}

int Price(const GameManager& gm, Errand e) {
    switch (e) {
        case Errand::TabBowls:
        case Errand::BowlWindow: return gm.PriceUnlockBowl;
        case Errand::TabKnives:
        case Errand::KnifeWindow: return gm.PriceUnlockKnife;
        case Errand::TabRooms: return gm.PriceUnlockDecorRoom;
        default: return 0;
    }
}

UI_ShopTab* TabOf(UI_Shop& shop, Errand e) {
    switch (e) {
        case Errand::TabBowls: return shop.bowlTab.Get();
        case Errand::TabKnives: return shop.knifeTab.Get();
        case Errand::TabRooms: return shop.roomsTab.Get();
        default: return nullptr;
    }
}

bool Tap(BotContext& ctx, SceneObject* element) {
    std::optional<Vec2> at = botview::TapPoint(ctx.world, element);
    if (!at) return false;
    ctx.input.Tap(*at);
    ctx.input.Pause(0.35f);
    return true;
}

bool Tap(BotContext& ctx, const char* path) { return Tap(ctx, botview::Find(ctx.world, path)); }

template <class T>
SceneObject* ObjectOf(const Ref<T>& c) {
    return c ? &c->GetSceneObject() : nullptr;
}

// The first errand not yet done that the coins pay for.
Errand NextErrand(const GameManager& gm) {
    const Run& run = State();
    for (int e = 0; e < 5; ++e)
        if (!run.done[e] && gm.playerData.money >= Price(gm, static_cast<Errand>(e))) return static_cast<Errand>(e);
    return Errand::None;
}

// Ends the errand; one that bought nothing is tried once more, then given up (nothing left to
// buy, or the shop is not reachable), so the level always goes on.
void Finish(GameManager& gm, Errand e) {
    Run& run = State();
    if (++run.tries[static_cast<int>(e)] >= 2) run.done[static_cast<int>(e)] = true;
    const PurchasedData* record = Record(gm, e);
    int paid = run.coinsBefore - gm.playerData.money;
    bool bought = record && static_cast<int>(record->purchasedIndexes.size()) > run.itemsBefore;
    if (bought) {
        run.done[static_cast<int>(e)] = true;
        run.spent += paid;
        run.purchases.push_back(Json{{"where", ErrandName(e)},
                                     {"item", record->currentItem},
                                     {"price", paid},
                                     {"coinsBefore", run.coinsBefore},
                                     {"coinsAfter", gm.playerData.money}});
        Log::Info(std::string("bot shopper: ") + run.purchases.back().dump());
    }
    run.current = Errand::None;
    run.step = 0;
}

// One tap of the tabbed-shop errand: open the shop, pick the tab, pick a locked item, buy, close.
bool TabErrand(BotContext& ctx, GameManager& gm, UI_MainManager& ui, Errand e) {
    Run& run = State();
    UI_Shop* shop = ui.shop.Get();
    UI_ShopTab* tab = shop ? TabOf(*shop, e) : nullptr;
    if (!tab || !tab->page) return false;
    switch (run.step) {
        case 0:
            if (Tap(ctx, kMainShopButton)) ++run.step;
            return true;
        case 1:
            if (Tap(ctx, ObjectOf(tab->tabButton))) ++run.step;
            return true;
        case 2:
            for (const Ref<UI_ShopPageCell>& c : tab->page->ui_cells)
                if (c && c->isLock) {
                    if (Tap(ctx, &c->GetSceneObject())) ++run.step;
                    return true;
                }
            run.step = 4;  // everything is bought already
            return true;
        case 3:
            if (Tap(ctx, ObjectOf(shop->buyButton))) ++run.step;
            return true;
        default:
            if (Tap(ctx, ObjectOf(shop->closeButton)) || !shop->GetSceneObject().ActiveInHierarchy())
                Finish(gm, e);
            return true;
    }
}

// One tap of a knife or bowl window errand: open it, unlock for coins, let the show run, leave.
template <class Shop>
bool WindowErrand(BotContext& ctx, GameManager& gm, Shop* window, const char* button, Errand e) {
    Run& run = State();
    if (!window) return false;
    switch (run.step) {
        case 0:
            if (Tap(ctx, button)) ++run.step;
            return true;
        case 1:
            // A hidden button means everything is unlocked; leaving is all that is left.
            if (Tap(ctx, ObjectOf(window->unlockForCoinsButton))) ctx.input.Pause(1.2f);  // the show
            ++run.step;
            return true;
        default:
            if (Tap(ctx, ObjectOf(window->exitButton)) || !window->GetSceneObject().ActiveInHierarchy())
                Finish(gm, e);
            return true;
    }
}

}  // namespace

bool ShopperStep(BotContext& ctx) {
    GameManager* gm = GameManager::Instance();
    UI_MainManager* ui = UI_MainManager::Instance();
    if (!gm || !ui) return false;
    Run& run = State();
    if (run.current == Errand::None) {
        run.current = NextErrand(*gm);
        if (run.current == Errand::None) return false;
        run.step = 0;
        run.coinsBefore = gm->playerData.money;
        const PurchasedData* record = Record(*gm, run.current);
        run.itemsBefore = record ? static_cast<int>(record->purchasedIndexes.size()) : 0;
    }
    Errand errand = run.current;
    int stepBefore = run.step;
    bool busy = false;
    switch (run.current) {
        case Errand::KnifeWindow:
            busy = WindowErrand(ctx, *gm, ui->knifeShopWindow.Get(), kKnifeShopButton, run.current);
            break;
        case Errand::BowlWindow:
            busy = WindowErrand(ctx, *gm, ui->bowlShopWindow.Get(), kBowlShopButton, run.current);
            break;
        default:
            busy = TabErrand(ctx, *gm, *ui, run.current);
            break;
    }
    run.misses = (run.current == errand && run.step == stepBefore) ? run.misses + 1 : 0;
    // A shop the scene lacks, or a button that never shows: give the errand up rather than
    // hold the level.
    if (!busy || run.misses > 90) {
        run.done[static_cast<int>(errand)] = true;
        run.current = Errand::None;
        run.step = 0;
        run.misses = 0;
        return busy;
    }
    ctx.Progress();
    return true;
}

std::string ShopperPurchases() { return State().purchases.dump(); }

int ShopperSpent() { return State().spent; }

void ResetShopper() { State() = Run(); }

}  // namespace knead
