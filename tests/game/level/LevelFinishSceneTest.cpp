// Stages 4 to 6 and the result in the generated "MAIN": the bot kneads, bakes, slices and claims
// or declines; the level is booked with its stars and coins and the next level loads. Mixing is
// ended by hand here when it has not ended by itself, so that this test looks at the later
// stages only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/base/Json.h"
#include "engine/base/Random.h"
#include "engine/io/PrefStore.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "game/ui/UI_MainManager.h"
#include "game/controls/UI_ModelingJoystick.h"
#include "game/controls/UI_BakingJoystick.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/UiEventSystem.h"
#include "game/bot/Bot.h"
#include "game/bot/BotStage.h"
#include "game/dough/DoughController.h"
#include "game/bot/BotView.h"
#include "game/core/GameManager.h"
#include "game/core/ScenesLoader.h"
#include "game/level/LevelManager.h"
#include "tests/game/level/LevelFinishPlay.h"

namespace knead {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Runs the bot's frames (mixing ended by hand when it drags on) until `until` holds or the
// frames run out; `frame` counts on.
template <class Until>
void PlayUntil(World& world, Bot& bot, int64_t& frame, int64_t lastFrame, Until until, float dt = kFrame) {
    MixingFallback mixing;
    while (!until() && frame < lastFrame) {
        world.RunFrame(dt);
        bot.AfterFrame(world, ++frame);
        mixing.AfterFrame(world, frame * dt);
    }
}

struct ShapeSize {
    int width, height;
};

// The stage's control is on the screen.
bool ModelingShown() {
    UI_MainManager* ui = UI_MainManager::Instance();
    return ui && ui->modelingJoystick && ui->modelingJoystick->GetSceneObject().ActiveInHierarchy();
}
bool BakingShown() {
    UI_MainManager* ui = UI_MainManager::Instance();
    return ui && ui->bakingJoystick && ui->bakingJoystick->GetSceneObject().ActiveInHierarchy();
}

class LevelFinishSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("knead-finish-scene-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Prefs::Open((dir / "prefs.json").string());
        previous = AssetStore::ContentRoot();
        AssetStore::Clear();
        AssetStore::SetContentRoot(KNEAD_TEST_CONTENT_DIR);
        Screen::SetSize(1080, 1920);
        Random::Seed(1);
    }
    void TearDown() override {
        Screen::SetSize(1080, 1920);
        AssetStore::Clear();
        AssetStore::SetContentRoot(previous);
        Prefs::Close();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::string previous;
};

struct PlayCase {
    BotStrategy strategy;
    const char* bake;
    int stars, reward, coins;
};

class LevelFinishScenePlay : public LevelFinishSceneTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(LevelFinishScenePlay, FromTheModelingBoardToTheNextLevel) {
    const PlayCase& c = GetParam();
    World world;
    ASSERT_TRUE(world.LoadSceneNow("Loader"));
    std::vector<std::string> lines;
    // Two levels in a row: the second is a fresh load of MAIN after the first one's button.
    Bot bot(Bot::Config{c.strategy, 2, 3});
    bot.SetOutput([&lines](const std::string& line) { lines.push_back(line); });
    int64_t frame = 0;
    PlayUntil(world, bot, frame, 60 * 480, [&bot] { return bot.Done(); });
    bot.Finish(frame, "frames");
    ASSERT_TRUE(bot.Done()) << (lines.empty() ? "" : lines.front());
    ASSERT_FALSE(bot.Stuck()) << (lines.empty() ? "" : lines.front());
    ASSERT_GE(lines.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        Json report = Json::parse(lines[i]);
        EXPECT_EQ(report["level"], i + 1);
        EXPECT_EQ(report["complete"], true);
        EXPECT_EQ(report["bake"], c.bake);
        EXPECT_EQ(report["stars"], c.stars);
        EXPECT_EQ(report["reward"], c.reward);
        // The balance when the line is written: after the claim's (or no thanks') choice.
        EXPECT_EQ(report["coins"], c.coins * (i + 1));
        // Each frame of the level is counted in the stage it was in, the stages in the order
        // they were played, each once; headless frames step a fixed time.
        std::vector<std::string> order;
        int64_t counted = 0;
        for (const Json& s : report["stages"]) {
            order.push_back(s["stage"].get<std::string>());
            EXPECT_GT(s["frames"].get<int64_t>(), 0) << order.back();
            EXPECT_NEAR(s["seconds"].get<double>(), s["frames"].get<double>() * kFrame, 0.002) << order.back();
            counted += s["frames"].get<int64_t>();
        }
        const std::vector<std::string> played = {"start", "flour choice", "flour", "water", "filling choice",
                                                 "mixing", "modeling", "baking", "slicing", "result"};
        EXPECT_EQ(order, played);
        EXPECT_EQ(counted, report["frames"].get<int64_t>());
    }
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_EQ(GameManager::Instance()->playerData.money, 2 * c.coins);
    EXPECT_EQ(GameManager::Instance()->playerData.lastCompletedLevel, 2);
}

// The random player's seeded kneading, bake, cuts and choice still finish the level; its stars
// and reward are the score of its own picks and bake against the order, and it keeps one or
// five times the reward.
TEST_F(LevelFinishSceneTest, TheRandomPlayerFinishesTooWithWhatItsScoreGives) {
    for (uint64_t seed : {4u, 9u}) {
        SCOPED_TRACE(seed);
        TearDown();
        SetUp();
        World world;
        ASSERT_TRUE(world.LoadSceneNow("Loader"));
        std::vector<std::string> lines;
        Bot bot(Bot::Config{BotStrategy::Random, 1, seed});
        bot.SetOutput([&lines](const std::string& line) { lines.push_back(line); });
        int64_t frame = 0;
        PlayUntil(world, bot, frame, 60 * 300, [&bot] { return bot.Done(); });
        bot.Finish(frame, "frames");
        ASSERT_FALSE(bot.Stuck()) << (lines.empty() ? "" : lines.front());
        Json report = Json::parse(lines.front());
        ASSERT_EQ(report["complete"], true) << lines.front();
        // The score again from what was ordered, what was picked and how it was baked.
        const int a = (report["picks"]["flour"] == report["order"]["flour"]) +
                      (report["picks"]["filling"] == report["order"]["filling"]) + (report["bake"] == "right");
        ASSERT_NE(ScenesLoader::Instance(), nullptr);
        const int expected = static_cast<int>((a + 1) * 0.25f * static_cast<float>(ScenesLoader::Instance()->MaxReward()));
        const int reward = report["reward"].get<int>();
        EXPECT_EQ(reward, expected) << lines.front();
        EXPECT_EQ(report["stars"].get<int>(), std::max(a, 1)) << lines.front();
        const int coins = GameManager::Instance()->playerData.money;
        EXPECT_TRUE(coins == reward || coins == 5 * reward) << coins << " for " << reward;
        EXPECT_EQ(report["coins"].get<int>(), coins);
    }
}

// On the first level's kneading screen of a tall phone there is one hint: one line of text and
// one hand (the moving one over the dough), not the hint and the helper side by side.
TEST_F(LevelFinishSceneTest, TheFirstKneadingShowsOneHint) {
    Screen::SetSize(390, 844);
    World world;
    ASSERT_TRUE(world.LoadSceneNow("Loader"));
    Bot bot(Bot::Config{BotStrategy::Perfect, 1, 7});
    bot.SetOutput([](const std::string&) {});
    int64_t frame = 0;
    PlayUntil(world, bot, frame, 60 * 120, ModelingShown);
    ASSERT_TRUE(ModelingShown());
    world.RunFrame(kFrame);
    SceneObject& control = UI_MainManager::Instance()->modelingJoystick->GetSceneObject();
    int lines = 0, hands = 0;
    for (Text* t : control.GetComponentsInChildren<Text>())
        if (t->GetSceneObject().ActiveInHierarchy() && !t->text.empty()) ++lines;
    for (Image* i : control.GetComponentsInChildren<Image>())
        if (i->GetSceneObject().ActiveInHierarchy() && i->sprite && i->sprite->name.find("hand") != std::string::npos)
            ++hands;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(hands, 1);
}

// A press that went down before the baking control was shown (held on from kneading, or made
// in the frame that shows it, before the player could see it) is not the bake's press: the
// control answers only a press that goes down after it is on the screen.
TEST_F(LevelFinishSceneTest, ThePressOfAnEarlierStageIsNotTheBakesPress) {
    for (const bool heldFromKneading : {true, false}) {
        SCOPED_TRACE(heldFromKneading ? "held from kneading" : "pressed as the control shows");
        TearDown();
        SetUp();
        World world;
        ASSERT_TRUE(world.LoadSceneNow("Loader"));
        Bot bot(Bot::Config{BotStrategy::Perfect, 1, 3});
        bot.SetOutput([](const std::string&) {});
        int64_t frame = 0;
        // The bot kneads until the bar is nearly full, then the test's finger takes over.
        auto nearlyKneaded = [] {
            UI_MainManager* ui = UI_MainManager::Instance();
            UI_ModelingJoystick* m = ui ? ui->modelingJoystick.Get() : nullptr;
            return m && m->GetSceneObject().ActiveInHierarchy() && m->ui_modelingProgress &&
                   m->ui_modelingProgress->Value() > 0.9f;
        };
        PlayUntil(world, bot, frame, 60 * 200, [&] { return heldFromKneading ? nearlyKneaded() : BakingShown(); });
        ASSERT_TRUE(heldFromKneading ? nearlyKneaded() : BakingShown());
        LevelManager* level = LevelManager::Instance();
        ASSERT_NE(level, nullptr);
        UiEventSystem& events = world.System<UiEventSystem>();
        const Vec2 at{Screen::Size().x * 0.5f, Screen::Size().y * 0.45f};
        events.Feed(PointerEvent{0, at, PointerPhase::Down});
        // Held (the kneading finger rubbing on) until the stove's control has been up a second.
        int64_t shownAt = BakingShown() ? frame : -1;
        for (int k = 0; frame < 60 * 260 && (shownAt < 0 || frame - shownAt < 60); ++k) {
            events.Feed(PointerEvent{0, at + Vec2{40.0f * std::sin(k * 0.3f), 0}, PointerPhase::Move});
            world.RunFrame(kFrame);
            ++frame;
            if (heldFromKneading && !level->IsModelingDoughReady()) {
                // The drag alone may not finish the dough: the level is told as the bar would.
                if (k > 120) level->SetIsModelingDoughReady(true);
            }
            if (shownAt < 0 && BakingShown()) shownAt = frame;
        }
        ASSERT_GE(shownAt, 0);
        events.Feed(PointerEvent{0, at, PointerPhase::Up});
        world.RunFrame(kFrame);
        UI_BakingJoystick* baking = UI_MainManager::Instance()->bakingJoystick.Get();
        EXPECT_FALSE(baking->isClick) << "the bake was decided by a press the player made before the stove";
        EXPECT_FALSE(baking->controlSliderCoroutine.IsRunning());
        // A press made at the stove is the bake's.
        events.Feed(PointerEvent{0, at, PointerPhase::Down});
        for (int i = 0; i < 30; ++i) world.RunFrame(kFrame);
        EXPECT_TRUE(baking->controlSliderCoroutine.IsRunning());
        events.Feed(PointerEvent{0, at, PointerPhase::Up});
        world.RunFrame(kFrame);
        EXPECT_TRUE(baking->isClick);
    }
}

// One stroke over the dough, of the same length and speed, kneads about as far at 4 frames a
// second as at 60: the drag makes its steps by the time that passed, along the finger's way.
TEST_F(LevelFinishSceneTest, AStrokeKneadsAsFarAtAnyFrameRate) {
    auto strokeGain = [this](float dt) {
        TearDown();
        SetUp();
        World world;
        EXPECT_TRUE(world.LoadSceneNow("Loader"));
        Bot bot(Bot::Config{BotStrategy::Perfect, 1, 7});
        bot.SetOutput([](const std::string&) {});
        int64_t frame = 0;
        PlayUntil(world, bot, frame, 60 * 120, ModelingShown);
        if (!ModelingShown()) { ADD_FAILURE() << "no kneading by frame " << frame; return -1.0f; }
        UI_ModelingJoystick* control = UI_MainManager::Instance()->modelingJoystick.Get();
        DoughController* dough = LevelManager::Instance()->doughModeling.Get();
        DoughController* result = LevelManager::Instance()->doughModelingResult.Get();
        // The control shows while the camera may still be on its way to the board: wait until
        // the dough is in view, as a player would.
        std::optional<Vec2> centre;
        for (int i = 0; i < 180 && !(centre = botview::Project(dough->GetTransform().Position())); ++i)
            world.RunFrame(kFrame);
        for (int i = 0; i < 3; ++i) world.RunFrame(kFrame);
        centre = botview::Project(dough->GetTransform().Position());
        if (!centre) { ADD_FAILURE() << "the dough never came into view"; return -1.0f; }
        const float before = dough->GetModelingProgress(result);
        // From the dough's middle toward the screen's right, 0.6 s at a steady speed.
        const Vec2 to = *centre + Vec2{Screen::Size().x * 0.22f, 0};
        UiEventSystem& events = world.System<UiEventSystem>();
        events.Feed(PointerEvent{0, *centre, PointerPhase::Down});
        world.RunFrame(dt);
        for (float t = dt; t < 0.6f + 1e-4f; t += dt) {
            events.Feed(PointerEvent{0, *centre + (to - *centre) * std::min(1.0f, t / 0.6f), PointerPhase::Move});
            world.RunFrame(dt);
        }
        events.Feed(PointerEvent{0, to, PointerPhase::Up});
        world.RunFrame(dt);
        EXPECT_TRUE(control->GetSceneObject().ActiveInHierarchy());
        return dough->GetModelingProgress(result) - before;
    };
    const float at60 = strokeGain(kFrame);
    const float at4 = strokeGain(0.25f);
    // Not to the digit: at 4 frames a second the drag begins where the first slow frame sees
    // the finger, and the ray meets a dough that moved in between. Counting drag events instead
    // of time, the slow stroke kneads a hundredth as far.
    ASSERT_GT(at60, 0.01f);
    EXPECT_GT(at4, 0.6f * at60) << "60 fps: " << at60 << ", 4 fps: " << at4;
    EXPECT_LT(at4, 1.8f * at60) << "60 fps: " << at60 << ", 4 fps: " << at4;
}

// A player's strokes, as the first level's hint shows them: quick pushes from the middle of
// the dough out to its outline, one direction after another round the dough. Every shape of
// dough is finished by them within 10 s, on a 9:16 and a 19.5:9 phone (the bot plays the rest
// of each level). Each shape's time is kept as a test property.
class LevelFinishHandKneading : public LevelFinishSceneTest, public ::testing::WithParamInterface<ShapeSize> {};

TEST_P(LevelFinishHandKneading, PushesFromTheMiddleShapeEveryDoughWithinTenSeconds) {
    Screen::SetSize(GetParam().width, GetParam().height);
    World world;
    ASSERT_TRUE(world.LoadSceneNow("Loader"));
    Bot bot(Bot::Config{BotStrategy::Perfect, 3, 7});
    bot.SetOutput([](const std::string&) {});
    int64_t frame = 0;
    std::set<std::string> shapes;
    while (!bot.Done() && frame < 60 * 600) {
        PlayUntil(world, bot, frame, 60 * 600, [&bot] { return bot.Done() || ModelingShown(); });
        if (bot.Done() || !ModelingShown()) break;
        const std::string shape = bot.Report().shape;
        for (int k = 0; k < 30; ++k, ++frame) world.RunFrame(kFrame);  // the player looks first
        LevelManager* level = LevelManager::Instance();
        DoughController* dough = level->doughModeling.Get();
        Vec3 middle{};
        for (const Ref<RigidBody>& bone : dough->rigidbodies) middle += bone->GetTransform().Position();
        middle = middle * (1.0f / static_cast<float>(dough->rigidbodies.size()));
        UiEventSystem& events = world.System<UiEventSystem>();
        const double start = frame * kFrame;
        for (int stroke = 0; !level->IsModelingDoughReady() && frame * kFrame - start < 20; ++stroke) {
            // Out from the middle to the outline's reach, 0.3 s, then 0.1 s with the finger up.
            const float angle = stroke * 2.399963f;  // the golden angle: every way round in turn
            const Vec3 out = middle + Vec3{std::cos(angle), 0, std::sin(angle)} * 0.18f;
            std::optional<Vec2> a = botview::Project(middle), b = botview::Project(out);
            ASSERT_TRUE(a && b) << "the dough's outline is off the screen " << middle.x << " " << middle.y << " " << middle.z << " " << (a ? a->x : -1.0f) << "," << (a ? a->y : -1.0f) << " " << (b ? b->x : -1.0f) << "," << (b ? b->y : -1.0f);
            events.Feed(PointerEvent{0, *a, PointerPhase::Down});
            for (int k = 1; k <= 18; ++k) {
                world.RunFrame(kFrame);
                ++frame;
                events.Feed(PointerEvent{0, *a + (*b - *a) * (k / 18.0f), PointerPhase::Move});
            }
            events.Feed(PointerEvent{0, *b, PointerPhase::Up});
            for (int k = 0; k < 6; ++k, ++frame) world.RunFrame(kFrame);
        }
        const double seconds = frame * kFrame - start;
        EXPECT_TRUE(level->IsModelingDoughReady()) << shape;
        EXPECT_LE(seconds, 10.0) << shape;
        RecordProperty("hand_" + shape, std::to_string(seconds));
        shapes.insert(shape);
        PlayUntil(world, bot, frame, 60 * 600, [] { return !ModelingShown(); });
    }
    EXPECT_GE(shapes.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Phones, LevelFinishHandKneading,
                         ::testing::Values(ShapeSize{1080, 1920}, ShapeSize{390, 844}));

// The perfect player finishes kneading, the bake and the cuts of three levels on every phone
// shape, claiming 500 coins a level: the bot's strokes go through the camera of the screen it
// plays on, and every dough is shaped within 10 s. At 4 frames a second its strokes knead as
// they do at 60 and it watches the marker into the green zone, so it earns the same. Each
// level's kneading time is kept as a test property.
struct ShapeCase {
    int width, height;
    float frameSeconds;
};
class LevelFinishShapes : public LevelFinishSceneTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(LevelFinishShapes, ThePerfectPlayerFinishesEveryShapeOfDough) {
    const ShapeCase& c = GetParam();
    Screen::SetSize(c.width, c.height);
    World world;
    ASSERT_TRUE(world.LoadSceneNow("Loader"));
    std::vector<std::string> lines;
    Bot bot(Bot::Config{BotStrategy::Perfect, 3, 7});
    bot.SetOutput([&lines](const std::string& line) { lines.push_back(line); });
    int64_t frame = 0;
    PlayUntil(world, bot, frame, static_cast<int64_t>(600 / c.frameSeconds), [&bot] { return bot.Done(); },
              c.frameSeconds);
    bot.Finish(frame, "frames");
    ASSERT_GE(lines.size(), 3u);
    ASSERT_FALSE(bot.Stuck()) << lines.front();
    const bool smooth = c.frameSeconds < 0.05f;
    for (int i = 0; i < 3; ++i) {
        Json report = Json::parse(lines[i]);
        EXPECT_EQ(report["complete"], true) << lines[i];
        const std::string shape = report["order"]["shape"].get<std::string>();
        for (const Json& s : report["stages"]) {
            if (s["stage"] != "modeling") continue;
            RecordProperty("modeling_" + shape, std::to_string(s["seconds"].get<double>()));
            // At 4 frames a second each of the bot's strokes waits for frames to begin and end.
            if (smooth) {
                EXPECT_LE(s["seconds"].get<double>(), 10.0) << shape << " took this long to knead";
            }
        }
        EXPECT_EQ(report["bake"], "right") << lines[i];
        EXPECT_EQ(report["reward"], 100) << lines[i];
    }
    EXPECT_EQ(GameManager::Instance()->playerData.money, 3 * 500);
}

// 9:16, 19.5:9, 20:9 and 4:3 at 60 frames a second, and two of them at 4.
INSTANTIATE_TEST_SUITE_P(Phones, LevelFinishShapes,
                         ::testing::Values(ShapeCase{1080, 1920, kFrame}, ShapeCase{390, 844, kFrame},
                                           ShapeCase{1080, 2400, kFrame}, ShapeCase{1536, 2048, kFrame},
                                           ShapeCase{1080, 1920, 0.25f}, ShapeCase{390, 844, 0.25f}));

// The perfect player claims five times the full reward; the wrong one bakes raw, scores nothing
// right and leaves with the base reward; level after level.
INSTANTIATE_TEST_SUITE_P(Bots, LevelFinishScenePlay,
                         ::testing::Values(PlayCase{BotStrategy::Perfect, "right", 3, 100, 500},
                                           PlayCase{BotStrategy::Wrong, "raw", 1, 25, 25}));

}  // namespace
}  // namespace knead
