// The animator's state machine: triggers, exit times, speeds, enabling, Play and crossfades.
#include "AnimTestSupport.h"

using namespace knead;
using knead::test::AnimFixture;
using knead::test::EventLog;

namespace {
// Drives animators frame by frame, 0.125 s each, and checks which state they are in, how far its
// time has run and what pose results. The first fixture writes two clips and a controller and only
// then creates the animator that loads them. The timing fixture writes assets only, since its
// tests build their own animators, and the fade test writes its own as well. Tests set parameters
// first and then run frames, because conditions are tested in the animation step and not in the
// setters.
class AnimatorStateTest : public AnimFixture {
protected:
    void SetUp() override {
        AnimFixture::SetUp();
        // x of the animator's own object follows the state time of A and B (0..1 s, looping).
        Write("anim/a.clip.json", R"({"length": 1, "loop": true,
            "events": [{"time": 0, "handler": "Start"}],
            "curves": [{"property": "localPosition",
                        "keys": [{"t": 0, "v": [0,0,0]}, {"t": 1, "v": [1,0,0]}]}]})");
        // The x range starts at 10 so that one number tells both clip and time: 0.25 is A at 0.25
        // s, 10.125 is B at 0.125 s.
        Write("anim/b.clip.json", R"({"length": 1, "loop": true,
            "curves": [{"property": "localPosition",
                        "keys": [{"t": 0, "v": [10,0,0]}, {"t": 1, "v": [11,0,0]}]}]})");
        // No default state is named, so the animator starts in A, the first one listed. C has no
        // clip. The Any State transition tests a float, which stays above 5 until it is set again,
        // where a trigger would be used up.
        Write("anim/ab.controller.json", R"({
            "parameters": [{"name": "Go", "type": "trigger"}, {"name": "Other", "type": "trigger"},
                           {"name": "Level", "type": "float"}],
            "states": [{"name": "A", "clip": "anim/a.clip.json"},
                       {"name": "B", "clip": "anim/b.clip.json"},
                       {"name": "C"}],
            "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Go"}]},
                            {"from": "B", "to": "A", "conditions": [{"parameter": "Go"}]},
                            {"from": "B", "to": "C", "conditions": [{"parameter": "Other"}]},
                            {"from": "Any State", "to": "A",
                             "conditions": [{"parameter": "Level", "greater": 5}]}]})");
        rig = world.CreateObject("Rig");
        animator = AddAnimator(rig, "anim/ab.controller.json");
    }
    SceneObject* rig = nullptr;
    Animator* animator = nullptr;
};
}  // namespace

TEST_F(AnimatorStateTest, TwoTriggersBeforeOneTransitionMakeOneTransition) {
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "A");
    animator->SetTrigger("Go");
    // A trigger is a flag and not a counter, so the second call adds nothing. If calls were
    // counted, the one left over would send B back to A in the next frame.
    animator->SetTrigger("Go");
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "B");
    EXPECT_FALSE(animator->IsTriggerSet("Go"));
    Frames(3);
    EXPECT_EQ(animator->CurrentStateName(), "B");  // B -> A also tests Go: it was consumed
}

TEST_F(AnimatorStateTest, TriggerStaysSetUntilATransitionTestsIt) {
    animator->SetTrigger("Other");  // A has no transition on Other
    Frames(5);
    EXPECT_EQ(animator->CurrentStateName(), "A");
    EXPECT_TRUE(animator->IsTriggerSet("Other"));
    // Now both triggers are set. The first frame takes A to B and uses up Go alone; the second
    // takes B to C and uses up Other, which has waited since before the first frame.
    animator->SetTrigger("Go");
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "B");  // one transition per frame
    EXPECT_TRUE(animator->IsTriggerSet("Other"));
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "C");
    EXPECT_FALSE(animator->IsTriggerSet("Other"));
}

TEST_F(AnimatorStateTest, ResetTriggerCancelsIt) {
    animator->SetTrigger("Go");
    // No frame runs between setting and resetting, so no transition gets to see the trigger.
    animator->ResetTrigger("Go");
    Frames(2);
    EXPECT_EQ(animator->CurrentStateName(), "A");
}

TEST_F(AnimatorStateTest, AnyStateTransitionOnAFloatDoesNotRestartItsTarget) {
    animator->SetFloat("Level", 6);
    Frames(4);  // Any State -> A would restart A every frame if it could go to itself
    EXPECT_EQ(animator->CurrentStateName(), "A");
    // Four frames of 0.125 s give 0.5 s, so the time has run on without a restart although Level
    // has been above 5 throughout.
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.5f);
    // Level still holds, but its target A is the current state, so that transition is passed over
    // and Go wins. One frame later B is current, and Any State leads back to A at time 0.
    animator->SetTrigger("Go");
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "B");
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "A");  // from B, Any State may go to A
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.0f);
}

TEST_F(AnimatorStateTest, NewStateStartsAtTimeZeroInTheFrameOfTheTransition) {
    Frames(2);
    EXPECT_FLOAT_EQ(rig->GetTransform().LocalPosition().x, 0.25f);
    animator->SetTrigger("Go");
    // The frame that makes the transition does not advance the new state: B shows its pose at time
    // 0, x = 10, and moves on to 10.125 only in the next frame.
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "B");
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.0f);
    EXPECT_FLOAT_EQ(rig->GetTransform().LocalPosition().x, 10.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(rig->GetTransform().LocalPosition().x, 10.125f);
}

TEST_F(AnimatorStateTest, DisabledAnimatorHoldsAndRestartsItsDefaultStateWhenEnabled) {
    animator->SetTrigger("Go");
    Frames(3);
    ASSERT_EQ(animator->CurrentStateName(), "B");
    // B was entered at time 0 in the first of the three frames, so 0.25 s is held here, with x at
    // 10.25. Both differ from A's start, which makes the later restart visible.
    const float heldTime = animator->StateTime();
    const Vec3 heldPos = rig->GetTransform().LocalPosition();
    animator->SetEnabled(false);
    Frames(4);
    EXPECT_EQ(animator->CurrentStateName(), "B");
    EXPECT_FLOAT_EQ(animator->StateTime(), heldTime);
    EXPECT_EQ(rig->GetTransform().LocalPosition(), heldPos);
    // The only animator in the world has left the system, so the system has nothing to step.
    EXPECT_EQ(world.System<AnimatorSystem>().AnimatorCount(), 0);

    // Added only now, so the Start event from A's first run is not in the log.
    auto* log = rig->AddComponent<EventLog>();
    // Enabling enters A and writes its pose at once, without a frame. The event at time 0 waits
    // for the next animation step, which fires it once and also advances the time to 0.125 s.
    animator->SetEnabled(true);
    EXPECT_EQ(animator->CurrentStateName(), "A");
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.0f);
    EXPECT_FLOAT_EQ(rig->GetTransform().LocalPosition().x, 0.0f);  // applyOnFirstFrame
    EXPECT_TRUE(log->calls.empty());  // entry events fire in the animation step
    Frames(1);
    EXPECT_EQ(log->calls, std::vector<std::string>{"Start"});
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.125f);
}

TEST_F(AnimatorStateTest, DeactivatedObjectHoldsItsAnimatorToo) {
    Frames(2);
    rig->SetActive(false);
    Frames(3);
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.25f);
    animator->SetTrigger("Go");  // parameters keep their values while switched off
    // Reactivation restarts the default state at time 0 but leaves the parameters alone, so the
    // trigger set while the object was off moves A to B in the first frame.
    rig->SetActive(true);
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.0f);
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "B");
}

TEST_F(AnimatorStateTest, PlayJumpsToAStateAndTime) {
    // The second argument is a normalized time. B lasts 1 s, so 0.5 is also 0.5 s, and the jump
    // shows at once, before a frame has run.
    animator->Play("B", 0.5f);
    EXPECT_EQ(animator->CurrentStateName(), "B");
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.5f);
    Frames(5);  // looping: 0.5 + 0.625 = 1.125 passes
    // Normalized time keeps counting passes of a loop, while the state time wraps: 1.125 passes of
    // a 1 s clip leave 0.125 s.
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 1.125f);
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.125f);
    LogCapture log;
    // An unknown state name leaves the current state as it is, and the same name is reported once
    // for both calls.
    animator->Play("Nowhere");
    animator->Play("Nowhere");
    EXPECT_EQ(animator->CurrentStateName(), "B");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(AnimatorStateTest, UnknownOrMistypedParametersAreReportedOnceAndIgnored) {
    LogCapture log;
    for (int i = 0; i < 3; ++i) animator->SetTrigger("Nope");
    animator->SetFloat("Go", 1);  // a trigger, not a float
    EXPECT_FALSE(animator->IsTriggerSet("Go"));
    EXPECT_EQ(animator->GetFloat("Nope"), 0.0f);
    // Three SetTrigger calls and one GetFloat on "Nope" share one warning; the wrong type for "Go"
    // makes the second. Reading an unknown float yields 0.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Nope\""));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Go\" is a trigger, not a float"));
}

TEST_F(AnimatorStateTest, LoadsFromASceneFile) {
    Json doc = Json::parse(R"({"objects": [{"id": 1, "name": "Loaded", "components": [
        {"type": "Animator", "id": 2,
         "fields": {"controller": "anim/ab.controller.json", "speed": 2}}]}]})");
    ASSERT_TRUE(world.LoadSceneFromJson(doc, "S"));
    SceneObject* o = world.Find("Loaded");
    ASSERT_NE(o, nullptr);
    Animator* a = o->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    Frames(1);
    EXPECT_EQ(a->CurrentStateName(), "A");
    // One frame of 0.125 s at the loaded speed of 2 gives 0.25 s, which shows that the speed field
    // was read as well as the controller.
    EXPECT_FLOAT_EQ(a->StateTime(), 0.25f);
}

TEST_F(AnimatorStateTest, ControllerSetAfterEnablingStartsAtTheNextFrame) {
    SceneObject* late = world.CreateObject("Late");
    Animator* a = late->AddComponent<Animator>();
    EXPECT_EQ(a->CurrentStateName(), "");
    // The component was enabled without a controller and so has no state. The next step picks up
    // the new one, enters A and already advances it by a full frame.
    a->controller = AssetStore::Load<AnimatorController>("anim/ab.controller.json");
    Frames(1);
    EXPECT_EQ(a->CurrentStateName(), "A");
    EXPECT_FLOAT_EQ(a->StateTime(), 0.125f);
}

namespace {
// Holds assets for exit times and speeds but creates no animator, so a test can attach its event
// log first or build several animators in turn.
class AnimatorTimingTest : public AnimFixture {
protected:
    void SetUp() override {
        AnimFixture::SetUp();
        // The event sits exactly at the clip's length, so it fires only if reaching the end counts
        // as passing it.
        Write("anim/long.clip.json",
              R"({"length": 10, "events": [{"time": 10, "handler": "End"}]})");
        Write("anim/intro.clip.json",
              R"({"length": 0.5, "events": [{"time": 0.5, "handler": "End"}]})");
        // Idle and Run share the 10 s clip, but only Idle sets it to loop; Run stops at either
        // end. Exit times are fractions of the clip: 1 on Intro means 0.5 s, 0.05 on Idle also
        // means 0.5 s.
        Write("anim/timing.controller.json", R"({
            "parameters": [{"name": "Mult", "type": "float", "default": 1},
                           {"name": "Ready", "type": "bool"}],
            "defaultState": "Intro",
            "states": [{"name": "Intro", "clip": "anim/intro.clip.json"},
                       {"name": "Idle", "clip": "anim/long.clip.json", "loop": true},
                       {"name": "Run", "clip": "anim/long.clip.json", "speed": 2,
                        "speedParameter": "Mult"},
                       {"name": "Outro"}],
            "transitions": [{"from": "Intro", "to": "Idle", "exitTime": 1},
                            {"from": "Idle", "to": "Outro", "exitTime": 0.05,
                             "conditions": [{"parameter": "Ready"}]}]})");
    }
};
}  // namespace

TEST_F(AnimatorTimingTest, ExitTimeTransitionLeavesAtTheEndAfterTheEndEvent) {
    SceneObject* o = world.CreateObject("Rig");
    auto* log = o->AddComponent<EventLog>();
    Animator* a = AddAnimator(o, "anim/timing.controller.json");
    // Three frames reach 0.375 s, short of the event at 0.5 s. The fourth lands exactly on 0.5,
    // fires End and then leaves for Idle in the same step.
    Frames(3);
    EXPECT_EQ(a->CurrentStateName(), "Intro");
    EXPECT_TRUE(log->calls.empty());
    Frames(1);  // reaches 0.5
    EXPECT_EQ(a->CurrentStateName(), "Idle");
    EXPECT_EQ(log->calls, std::vector<std::string>{"End"});

    // Exit time reached, but the condition holds only later.
    Frames(8);  // 1 s of a 10 s loop: past 0.05
    EXPECT_EQ(a->CurrentStateName(), "Idle");
    // The exit time is a lower bound and not a single moment: at 1 s it has long passed, so the
    // transition is taken in the first frame in which Ready holds.
    a->SetBool("Ready", true);
    Frames(1);
    EXPECT_EQ(a->CurrentStateName(), "Outro");
    EXPECT_FLOAT_EQ(a->NormalizedTime(), 1.0f);  // an empty state counts as finished
}

TEST_F(AnimatorTimingTest, StateTimeAdvancesByFrameTimeTimesEverySpeed) {
    struct Case {
        float animatorSpeed;
        float multiplier;
        float startTime;
        float expected;  // after four frames of 0.125 s, state speed 2
    } cases[] = {
        {1, 1, 0, 1.0f},  {0.5f, 1, 0, 0.5f}, {1, 0.5f, 0, 0.5f}, {1, 0, 3, 3},    // 0 holds
        {0, 1, 3, 3},     {1, -1, 3, 2},      {-1, 1, 3, 2},      {-2, -1, 3, 5},  // signs multiply
        {1, -1, 0.5f, 0}, {1, 4, 9, 10},  // clamped at the ends
    };
    // The expected time is start + 4 * 0.125 * animator speed * 2 * multiplier, held within 0 to
    // 10. Speeds -2 and -1 from 3 give 3 + 2 = 5; multiplier 4 from 9 would give 13 and stops at
    // 10; multiplier -1 from 0.5 would give -0.5 and stops at 0.
    for (const Case& c : cases) {
        SceneObject* o = world.CreateObject("Runner");
        Animator* a = AddAnimator(o, "anim/timing.controller.json");
        a->speed = c.animatorSpeed;
        a->SetFloat("Mult", c.multiplier);
        // Play wants a normalized time, hence the division by the clip's 10 s. It also skips the
        // default Intro state, and Run has no transitions that could end the measurement early.
        a->Play("Run", c.startTime / 10);
        Frames(4);
        EXPECT_NEAR(a->StateTime(), c.expected, 1e-5f)
            << "speed " << c.animatorSpeed << " multiplier " << c.multiplier << " from "
            << c.startTime;
        world.DestroyImmediate(o);
    }
}

namespace {
// Adds nothing to the base fixture and only gives the fade test a suite of its own.
class AnimatorFadeTest : public AnimFixture {};
}  // namespace

TEST_F(AnimatorFadeTest, CrossfadeBlendsFromTheShownPoseToTheNewState) {
    // Curves with a single key hold one value, so any movement seen below comes from the fade and
    // not from the clips.
    Write("anim/left.clip.json", R"({"length": 1, "loop": true,
        "curves": [{"property": "localPosition", "keys": [{"t": 0, "v": [0,0,0]}]},
                   {"property": "localRotation", "keys": [{"t": 0, "v": [0,0,0]}]}]})");
    Write("anim/right.clip.json", R"({"length": 1, "loop": true,
        "curves": [{"property": "localPosition", "keys": [{"t": 0, "v": [4,0,0]}]},
                   {"property": "localRotation", "keys": [{"t": 0, "v": [0,90,0]}]}]})");
    Write("anim/fade.controller.json", R"({"parameters": [{"name": "Go", "type": "trigger"}],
        "states": [{"name": "L", "clip": "anim/left.clip.json"},
                   {"name": "R", "clip": "anim/right.clip.json"}],
        "transitions": [{"from": "L", "to": "R", "duration": 0.5,
                         "conditions": [{"parameter": "Go"}]}]})");
    SceneObject* o = world.CreateObject("Rig");
    Animator* a = AddAnimator(o, "anim/fade.controller.json");
    Frames(1);
    a->SetTrigger("Go");
    Frames(1);
    // The fade starts in this frame with the new state at weight 0, so x is still 0. It lasts 0.5
    // s, four frames: two more reach the half, x = 2 and 45 degrees, and another two complete it.
    EXPECT_TRUE(a->IsInTransition());
    EXPECT_FLOAT_EQ(o->GetTransform().LocalPosition().x, 0.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(o->GetTransform().LocalPosition().x, 2.0f);
    EXPECT_NEAR(Angle(o->GetTransform().LocalRotation(), Euler(0, 45, 0)), 0.0f, 0.1f);
    Frames(2);
    EXPECT_FALSE(a->IsInTransition());
    EXPECT_FLOAT_EQ(o->GetTransform().LocalPosition().x, 4.0f);
    EXPECT_NEAR(Angle(o->GetTransform().LocalRotation(), Euler(0, 90, 0)), 0.0f, 0.01f);
}
