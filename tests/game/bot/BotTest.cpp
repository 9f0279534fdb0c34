// The bot: its touches reach the interface through the event system, it finds only what can be
// pressed, names the level's stage from the game's state, and gives up (or not) when nothing
// moves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Json.h"
#include "engine/input/InputRecorder.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiEventSystem.h"
#include "game/bot/Bot.h"
#include "game/bot/BotInput.h"
#include "game/bot/BotStage.h"
#include "game/bot/BotView.h"
#include "game/level/LevelManager.h"
#include "game/recipes/FillingData.h"
#include "game/recipes/FlourData.h"

using namespace knead;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class BotTest : public ::testing::Test {
protected:
    // The expected pixel positions in these tests depend on this size.
    void SetUp() override { Screen::SetSize(1080, 1920); }

    // A canvas with one button, 300 x 200 reference units, centred.
    void BuildButton() {
        SceneObject* canvas = world.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>();
        SceneObject* b = world.CreateObject("Start", &canvas->GetTransform());
        RectTransform* rect = b->AddComponent<RectTransform>();
        rect->sizeDelta = {300, 200};
        b->AddComponent<Image>();
        button = b->AddComponent<Button>();
        button->AddListener([this] { ++clicks; });
    }

    // The frame runs before the bot's update, so an event fed by the update is dispatched in the
    // next frame. A gesture therefore needs at least one frame more than its last event.
    void Run(BotInput& input, int frames) {
        for (int i = 0; i < frames; ++i) {
            world.RunFrame(kFrame);
            input.Update(world, Time::TimeSinceStart());
        }
    }

    World world;
    Button* button = nullptr;
    int clicks = 0;
};

}  // namespace

TEST_F(BotTest, ATapPressesTheButtonOnceThroughTheEventSystem) {
    BuildButton();
    world.RunFrame(kFrame);
    auto recorder = std::make_shared<InputRecorder>();
    // Attached before the tap, so that the recorder sees both of its events.
    world.System<UiEventSystem>().SetRecorder(recorder);
    std::optional<Vec2> at = botview::TapPoint(world, "Canvas/Start");
    ASSERT_TRUE(at.has_value());
    // The button sits at the centre of the screen: 1080 / 2 = 540 and 1920 / 2 = 960.
    EXPECT_NEAR(at->x, 540, 1);
    EXPECT_NEAR(at->y, 960, 1);
    BotInput input;
    input.Tap(*at);
    // Tap only queues the gesture; the Update calls in Run carry it out, so the input is busy
    // before any frame has passed.
    EXPECT_TRUE(input.Busy());
    Run(input, 10);
    EXPECT_FALSE(input.Busy());
    EXPECT_EQ(clicks, 1);
    // Recorded like any touch, so the run can be replayed.
    ASSERT_EQ(recorder->Events().size(), 2u);
    EXPECT_EQ(recorder->Events()[0].event.phase, PointerPhase::Down);
    EXPECT_EQ(recorder->Events()[1].event.phase, PointerPhase::Up);
}

TEST_F(BotTest, ADragMovesEvenlyFromItsFirstPointToItsLast) {
    BuildButton();
    auto recorder = std::make_shared<InputRecorder>();
    world.System<UiEventSystem>().SetRecorder(recorder);
    BotInput input;
    // Two legs of 300 pixels in 0.5 seconds make 1200 pixels a second, or 20 pixels a frame. The
    // 60 frames below last one second, which leaves time for the release.
    input.Drag({{100, 100}, {400, 100}, {400, 400}}, 0.5f);
    Run(input, 60);
    const auto& events = recorder->Events();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().event.phase, PointerPhase::Down);
    EXPECT_EQ(events.front().event.position, Vec2(100, 100));
    EXPECT_EQ(events.back().event.phase, PointerPhase::Up);
    EXPECT_EQ(events.back().event.position, Vec2(400, 400));
    // Halfway along the 600-pixel path is the corner.
    bool passedCorner = false;
    // With samples about 20 pixels apart, the nearest one lies within about 10 pixels of the
    // corner, so a radius of 25 leaves some slack. A drag that cut straight from the first point
    // to the last would miss it by far.
    for (const auto& e : events)
        if ((e.event.position - Vec2(400, 100)).Length() < 25) passedCorner = true;
    EXPECT_TRUE(passedCorner);
    // The path never goes beyond 400 in either direction, well away from the button around (540,
    // 960).
    EXPECT_EQ(clicks, 0);
}

TEST_F(BotTest, NothingToPressWhenTheElementIsHiddenOrCovered) {
    BuildButton();
    EXPECT_FALSE(botview::TapPoint(world, "Canvas/Missing").has_value());
    // Created after the button under the same canvas, so it lies on top and takes the hit in the
    // button's place.
    SceneObject* cover = world.CreateObject("Cover", &botview::Find(world, "Canvas")->GetTransform());
    cover->AddComponent<RectTransform>()->sizeDelta = {1080, 1920};
    cover->AddComponent<Image>();
    EXPECT_FALSE(botview::TapPoint(world, "Canvas/Start").has_value());
    // Hiding the cover makes the button reachable again, which shows that the cover alone was
    // blocking it.
    cover->SetActive(false);
    EXPECT_TRUE(botview::TapPoint(world, "Canvas/Start").has_value());
    botview::Find(world, "Canvas/Start")->SetActive(false);
    EXPECT_FALSE(botview::TapPoint(world, "Canvas/Start").has_value());
}

TEST_F(BotTest, TheStageFollowsTheLevelsFlags) {
    // There is no level manager in the world yet, which counts as loading.
    EXPECT_STREQ(CurrentBotStage(world), botstage::kLoading);
    LevelManager* level = world.CreateObject("Level")->AddComponent<LevelManager>();
    SceneObject* loaves = world.CreateObject("Loaves");
    // Must start hidden, because showing the loaves is what moves the stage to slicing further
    // down.
    loaves->SetActive(false);
    level->slicedBreadContainerGO = loaves;
    EXPECT_STREQ(CurrentBotStage(world), botstage::kStart);
    struct Step {
        std::function<void()> change;
        const char* stage;
    };
    // The changes add up: no earlier flag is taken back, so each step also checks that the newest
    // one outranks those before it. Reordering the steps would break the expected stages.
    const Step steps[] = {
        {[&] { level->playerResultOrder.flour = std::make_shared<FlourData>(); }, botstage::kFlour},
        {[&] { level->isRiseFlourReady = true; }, botstage::kWater},
        {[&] { level->isRiseWaterReady = true; }, botstage::kFillingChoice},
        {[&] { level->playerResultOrder.filling = std::make_shared<FillingData>(); }, botstage::kMixing},
        {[&] { level->mixingReady = true; }, botstage::kModeling},
        {[&] { level->isModelingDoughReady = true; }, botstage::kBaking},
        {[&] { loaves->SetActive(true); }, botstage::kSlicing},
        {[&] { level->SlicingWasDone = true; }, botstage::kResult},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_STREQ(CurrentBotStage(world), s.stage);
    }
}

TEST_F(BotTest, AStuckRunEndsAfterAMinuteOfGameTimeNamingItsStage) {
    // The level has no interface, so the bot finds nothing to press and the stage stays at start.
    world.CreateObject("Level")->AddComponent<LevelManager>();
    std::vector<std::string> lines;
    Bot bot(Bot::Config{BotStrategy::Perfect, 1, 5});
    bot.SetOutput([&lines](const std::string& line) { lines.push_back(line); });
    int64_t frame = 0;
    // 4000 frames are about 66.7 seconds, a little more than the watchdog's minute, so the loop
    // still ends if the watchdog never fires.
    while (!bot.Done() && frame < 4000) {
        world.RunFrame(kFrame);
        bot.AfterFrame(world, ++frame);
    }
    EXPECT_TRUE(bot.Stuck());
    EXPECT_EQ(bot.ExitCode(), Bot::kStuckExitCode);
    // The tolerance of 0.1 seconds is six frames.
    EXPECT_NEAR(static_cast<double>(frame) * kFrame, Bot::kWatchdogSeconds, 0.1);
    // The caller passes "seconds" as the reason, but the summary must still say "stuck": a run
    // that got stuck keeps its own ending.
    bot.Finish(frame, "seconds");
    ASSERT_EQ(lines.size(), 2u);
    Json level = Json::parse(lines[0]);
    EXPECT_EQ(level["stage"], "start");
    EXPECT_EQ(level["complete"], false);
    Json summary = Json::parse(lines[1]);
    EXPECT_EQ(summary["summary"], true);
    EXPECT_EQ(summary["end"], "stuck");
    EXPECT_EQ(summary["stage"], "start");
    EXPECT_EQ(summary["strategy"], "perfect");
}

TEST_F(BotTest, TheMonkeyHasNoWatchdogAndTouchesAnywhere) {
    BuildButton();
    world.CreateObject("Level")->AddComponent<LevelManager>();
    auto recorder = std::make_shared<InputRecorder>();
    world.System<UiEventSystem>().SetRecorder(recorder);
    Bot bot(Bot::Config{BotStrategy::Monkey, 0, 5});
    bot.SetOutput([](const std::string&) {});
    // The same 4000 frames that are enough to end a stuck perfect run, here with a level that does
    // not advance either.
    for (int64_t frame = 1; frame <= 4000; ++frame) {
        world.RunFrame(kFrame);
        bot.AfterFrame(world, frame);
    }
    EXPECT_FALSE(bot.Done());
    EXPECT_EQ(bot.ExitCode(), 0);
    // A lower bound only, since the touches are not fixed by the test; it shows that the monkey
    // kept touching.
    EXPECT_GT(recorder->Events().size(), 20u);
}

TEST(BotStrategyTest, NamesRoundTrip) {
    for (BotStrategy s : {BotStrategy::Perfect, BotStrategy::Wrong, BotStrategy::Random, BotStrategy::Monkey}) {
        BotStrategy parsed;
        ASSERT_TRUE(ParseBotStrategy(BotStrategyName(s), parsed));
        EXPECT_EQ(parsed, s);
    }
    BotStrategy unused;
    EXPECT_FALSE(ParseBotStrategy("juggler", unused));
    // Names are matched with their case, so the capital letter is refused.
    EXPECT_FALSE(ParseBotStrategy("Perfect", unused));
}
