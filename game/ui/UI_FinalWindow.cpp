// Scoring display and payout of the result window.
#include "game/ui/UI_FinalWindow.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/scene/Time.h"
#include "engine/scene/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/core/ScenesLoader.h"
#include "game/recipes/FillingData.h"
#include "game/recipes/FlourData.h"
#include "game/services/AudioManager.h"
#include "game/ui/ScreenLevel.h"
#include "game/ui/UI_MainManager.h"
#include "game/ui/UI_OrderCard.h"

namespace knead {

// Presents a level's result and leads on to the next level. Open fills in the stars, the reward
// and the flour and filling cells, and starts the backdrop fade through the level manager. Both
// buttons end in the scenes loader's Next, but only the claim adds coins and saves. The amount
// travels from Open to the claim in currentReward.
KNEAD_REGISTER_COMPONENT(UI_FinalWindow);

namespace {
// The customer's pictures, not the player's picks.
std::shared_ptr<Texture> FlourIcon(const Order& order) {
    // A missing flour or missing main data gives a null picture.
    return order.flour && order.flour->mainData ? order.flour->mainData->Icon : nullptr;
}
std::shared_ptr<Texture> FillingIcon(const Order& order) {
    return order.filling && order.filling->mainData ? order.filling->mainData->Icon : nullptr;
}
}  // namespace

void UI_FinalWindow::Reflect(Fields& f) {
    f("flourCell", flourCell)("fillingCell", fillingCell)("bakingCell", bakingCell)(
        "rewardTMP", rewardTMP)("claimButton", claimButton)("noThanksButton", noThanksButton)(
        "star_1", star_1)("star_2", star_2)("star_3", star_3)("backCanvas", backCanvas)(
        "background", background)("maxAlpha", maxAlpha)("coinCounter", coinCounter)(
        "coinCounterTMP", coinCounterTMP)("coinTarget", coinTarget)("flyingCoins", flyingCoins)(
        "coinSound", coinSound)("coinFlightSeconds", coinFlightSeconds)("coinStagger", coinStagger)(
        "holdSeconds", holdSeconds);
    f.Event("Reward_x5", [this] { Reward_x5(); });
    f.Event("NoThanks", [this] { NoThanks(); });
}

void UI_FinalWindow::OnCreate() {
    if (Button* b = claimButton.Get()) {
        // Cleared first, so running this again would not leave two payouts on one press.
        b->RemoveAllListeners();
        b->AddListener([this] { Reward_x5(); });
    }
    if (Button* b = noThanksButton.Get()) {
        b->RemoveAllListeners();
        b->AddListener([this] { NoThanks(); });
    }
}

void UI_FinalWindow::Open(bool flourRight, bool fillingRight, int reward, int stars) {
    ScreenLevel* level = ScreenLevel::Current();
    if (level) {
        if (AudioManager* audio = level->GetAudioManager())
            audio->PlaySoundUI(audio->UI_Sounds().Final);
        level->RoutineHost().StartRoutine(CrossFadeBackground_Coroutine());
    }
    const Ref<SceneObject>* stars3[] = {&star_1, &star_2, &star_3};
    for (int i = 0; i < 3; ++i)
        if (SceneObject* s = stars3[i]->Get()) s->SetActive(false);
    for (int i = 0; i < 3; ++i)
        if (stars > i)
            if (SceneObject* s = stars3[i]->Get()) s->SetActive(true);
    if (UI_MainManager* ui = UI_MainManager::Instance())
        if (UI_OrderCard* card = ui->orderCard.Get()) card->GetSceneObject().SetActive(false);
    if (Text* t = rewardTMP.Get()) t->text = std::to_string(reward);
    if (level) {
        if (UI_ResultCell* cell = flourCell.Get())
            cell->Init(FlourIcon(level->GetOriginalOrder()), flourRight);
        if (UI_ResultCell* cell = fillingCell.Get())
            cell->Init(FillingIcon(level->GetOriginalOrder()), fillingRight);
    }
    currentReward = reward;
    for (const Ref<RectTransform>& c : flyingCoins)
        if (c) c->GetSceneObject().SetActive(false);
    if (GameManager* gm = GameManager::Instance()) ShowCounter(gm->playerData.money);
    GetSceneObject().SetActive(true);
}

void UI_FinalWindow::ShowCounter(int64_t value) {
    if (SceneObject* c = coinCounter.Get()) c->SetActive(true);
    if (Text* t = coinCounterTMP.Get()) t->text = std::to_string(value);
}

void UI_FinalWindow::LoadNextLevel() {
    if (ScenesLoader* loader = ScenesLoader::Instance()) loader->Next();
}

namespace {
// Puts a centre-anchored interface element's middle on a screen point (pixels), through its
// anchored position so the layout keeps it there.
void PlaceAt(RectTransform& rt, Vec3 screen) {
    const Transform* parent = rt.GetTransform().Parent();
    const RectTransform* prt = parent ? parent->GetSceneObject().GetComponent<RectTransform>() : nullptr;
    if (!prt) return;
    UiRect r = prt->ScreenRect();
    Vec2 size = prt->Size();
    float scale = size.x > 0 ? r.width / size.x : 1.0f;
    Vec2 c = r.Center();
    rt.SetAnchoredPosition(Vec2{(screen.x - c.x) / scale, (screen.y - c.y) / scale});
}

float EaseInOut(float t) {
    t = Clamp01(t);
    return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) * 0.5f;
}
}  // namespace

Routine UI_FinalWindow::ClaimFlight_Coroutine(int32_t from, int32_t to) {
    countingUp_ = true;
    const int n = static_cast<int>(flyingCoins.size());
    // Interface positions are screen pixels; the rects are brought up to date by asking them.
    auto centreOf = [](const RectTransform* rt) {
        Vec2 c = rt->ScreenRect().Center();
        return Vec3(c.x, c.y, rt->GetTransform().Position().z);
    };
    const RectTransform* from_ = rewardTMP ? rewardTMP->GetRectTransform() : nullptr;
    Vec3 start = from_ ? centreOf(from_) : GetTransform().Position();
    Vec3 end = centreOf(coinTarget.Get());
    // The arc rises above the straight line by a fifth of its length, toward the screen's top.
    float lift = (end - start).Length() * 0.2f;
    ScreenLevel* level = ScreenLevel::Current();
    AudioManager* audio = level ? level->GetAudioManager() : nullptr;
    Transform* counter = coinCounter ? &coinCounter->GetTransform() : nullptr;
    const Vec3 counterScale = counter ? counter->LocalScale() : Vec3::One();
    int landed = 0;
    float pulse = 0;
    for (float t = 0; landed < n || pulse > 0; t += Time::DeltaTime()) {
        for (int i = 0; i < n; ++i) {
            RectTransform* coin = flyingCoins[static_cast<size_t>(i)].Get();
            if (!coin) continue;
            float k = (t - coinStagger * static_cast<float>(i)) / coinFlightSeconds;
            bool flying = k > 0 && k < 1;
            if (i >= landed && k >= 1) {
                // Lands: the counter steps up, rings and swells a little.
                ++landed;
                ShowCounter(int64_t{from} + (int64_t{to} - from) * landed / n);
                if (audio && coinSound) audio->PlayAudioClone(coinSound);
                pulse = 1;
            }
            coin->GetSceneObject().SetActive(flying);
            if (!flying) continue;
            float e = EaseInOut(k);
            Vec3 p = start + (end - start) * e;
            p.y += lift * 4 * e * (1 - e);
            PlaceAt(*coin, p);
            float size = 1.0f - 0.35f * e;
            coin->GetTransform().SetLocalScale(Vec3(size, size, 1));
        }
        if (counter) {
            float swell = 1 + 0.14f * pulse;
            counter->SetLocalScale(Vec3(counterScale.x * swell, counterScale.y * swell, counterScale.z));
        }
        pulse = std::max(0.0f, pulse - Time::DeltaTime() / 0.18f);
        co_await WaitFrame();
    }
    if (counter) counter->SetLocalScale(counterScale);
    ShowCounter(to);
    co_await WaitSeconds(holdSeconds);
    countingUp_ = false;
    LoadNextLevel();
}

Routine UI_FinalWindow::CrossFadeBackground_Coroutine() {
    // The loop uses local copies of the image reference and the limit, so it touches no window
    // member after its first wait. The image is fetched again on every pass, and the fade ends if
    // it is gone.
    Ref<Image> image = background;
    if (Image* bg = image.Get()) bg->color.a = 0.0f;
    if (SceneObject* back = backCanvas.Get()) back->SetActive(true);
    const float target = maxAlpha;
    for (;;) {
        Image* bg = image.Get();
        if (!bg || bg->color.a >= target) co_return;
        // Alpha rises by about 1 per second of physics time. With a limit of 0.8 and a step of
        // 0.02 the fade takes about 40 steps, and the last one may pass the limit slightly.
        bg->color.a += Time::FixedDeltaTime();
        co_await WaitPhysicsStep();
    }
}

void UI_FinalWindow::Reward_x5() {
    if (UI_MainManager* ui = UI_MainManager::Instance()) ui->PlayClickSound();
    if (Button* b = claimButton.Get()) b->GetSceneObject().SetActive(false);
    StopAllRoutines();
    int32_t before = 0;
    if (GameManager* gm = GameManager::Instance()) {
        before = gm->playerData.money;
        gm->playerData.AddMoney(int64_t{4} * currentReward);
        gm->playerData.SaveData();
    }
    // The coins are the player's at the press (saved above); the next level waits until they
    // have flown to the counter and it has counted them. No thanks is over by then.
    if (!flyingCoins.empty() && coinTarget && GetSceneObject().ActiveInHierarchy() && ScenesLoader::Instance()) {
        if (Button* b = noThanksButton.Get()) b->interactable = false;
        GameManager* gm = GameManager::Instance();
        StartRoutine(ClaimFlight_Coroutine(before, gm ? gm->playerData.money : before));
        return;
    }
    LoadNextLevel();
}

void UI_FinalWindow::NoThanks() {
    if (UI_MainManager* ui = UI_MainManager::Instance()) ui->PlayClickSound();
    if (Button* b = noThanksButton.Get()) b->interactable = false;
    StopAllRoutines();
    LoadNextLevel();
}

}  // namespace knead
