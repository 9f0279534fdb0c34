// Animation events: crossing in either direction, entry at time 0, the end once, loops, and
// handlers that change the animator while it steps.
#include "AnimTestSupport.h"

using namespace knead;
using knead::test::AnimFixture;
using knead::test::EventLog;
using Calls = std::vector<std::string>;

namespace {
// Steps an animator through small clips and compares the handler names that EventLog recorded, in
// order. SetUp writes the clips and the controller that names them, then builds the rig, whose log
// sits on the same object as the animator. Frames moves the whole world in steps of 0.125 s unless
// told otherwise, an exact binary fraction, so eight steps land precisely on 1. Update drives the
// animator alone with one step of any size. Tests clear the log between phases, so later
// expectations cover just what followed.
class AnimatorEventTest : public AnimFixture {
protected:
    void SetUp() override {
        // Must come first: it points the asset store at the temporary folder that the controller
        // is loaded from below.
        AnimFixture::SetUp();
        Write("anim/ticks.clip.json", R"({"length": 1, "events": [
            {"time": 0, "handler": "Start"}, {"time": 0.5, "handler": "Mid"},
            {"time": 1, "handler": "End"}]})");
        Write("anim/loop.clip.json", R"({"length": 1, "loop": true, "events": [
            {"time": 0, "handler": "Start"}, {"time": 0.5, "handler": "Mid"}]})");
        // Both events fall on the wrap of the loop, which tests their order there.
        Write("anim/ends.clip.json", R"({"length": 1, "loop": true, "events": [
            {"time": 0, "handler": "Start"}, {"time": 1, "handler": "End"}]})");
        Write("anim/args.clip.json", R"({"length": 1, "events": [
            {"time": 0.25, "handler": "WithArgs", "float": 1.5, "int": 7, "string": "flour"},
            {"time": 0.5, "handler": "Unheard"}]})");
        // Tick comes first and no default is named, so the animator starts in it; the other states
        // are reached through Play. canTransitionToSelf lets the trigger restart Tick while it is
        // playing.
        Write("anim/ticks.controller.json", R"({
            "parameters": [{"name": "Mult", "type": "float", "default": 1},
                           {"name": "Again", "type": "trigger"}],
            "states": [{"name": "Tick", "clip": "anim/ticks.clip.json", "speedParameter": "Mult"},
                       {"name": "Loop", "clip": "anim/loop.clip.json", "speedParameter": "Mult"},
                       {"name": "Args", "clip": "anim/args.clip.json"},
                       {"name": "Ends", "clip": "anim/ends.clip.json", "speedParameter": "Mult"}],
            "transitions": [{"from": "Any State", "to": "Tick", "canTransitionToSelf": true,
                             "conditions": [{"parameter": "Again"}]}]})");
        rig = world.CreateObject("Rig");
        log = rig->AddComponent<EventLog>();
        animator = AddAnimator(rig, "anim/ticks.controller.json");
    }
    SceneObject* rig = nullptr;
    EventLog* log = nullptr;
    Animator* animator = nullptr;
};
}  // namespace

TEST_F(AnimatorEventTest, ForwardPlayFiresEachEventOnceAndTheEndOnce) {
    Frames(1);
    EXPECT_EQ(log->calls, Calls{"Start"});  // entry at time 0
    // The first frame already moved the time to 0.125, so three more reach 0.5.
    Frames(3);
    // The extra parentheses stop the macro from splitting the list at its commas.
    EXPECT_EQ(log->calls, (Calls{"Start", "Mid"}));  // at exactly 0.5
    // Eight frames make exactly 1.0, and an event on the very end counts as reached.
    Frames(4);
    EXPECT_EQ(log->calls, (Calls{"Start", "Mid", "End"}));
    Frames(6);  // clamped at the end
    EXPECT_EQ(log->calls, (Calls{"Start", "Mid", "End"}));
}

TEST_F(AnimatorEventTest, BackwardPlayFiresTheEventsItCrosses) {
    // Eight frames reach 1.0; the ninth is held there.
    Frames(9);  // to the end
    log->Clear();
    animator->SetFloat("Mult", -1);
    Frames(4);
    EXPECT_EQ(log->calls, Calls{"Mid"});  // leaving the end does not fire it again
    Frames(4);
    EXPECT_EQ(log->calls, (Calls{"Mid", "Start"}));
    Frames(3);  // clamped at 0
    EXPECT_EQ(log->calls, (Calls{"Mid", "Start"}));
    animator->SetFloat("Mult", 1);
    // Forward again from 0 to 1: Start stays silent, because the time leaves it rather than
    // arriving at it.
    Frames(8);
    EXPECT_EQ(log->calls, (Calls{"Mid", "Start", "Mid", "End"}));
}

TEST_F(AnimatorEventTest, OneLongStepFiresEverythingInPlayingOrder) {
    // A step of no length enters the state and fires Start but leaves the time at 0, so the long
    // step begins from a known place.
    Frames(1, 0.0f);
    log->Clear();
    // Two seconds in a clip of one second: the time stops at 1, with both events fired on the way.
    animator->Update(2.0f);
    EXPECT_EQ(log->calls, (Calls{"Mid", "End"}));
    animator->SetFloat("Mult", -1);
    // Backward from 1 to 0 the order turns round, and End, where the step starts, is left out.
    animator->Update(2.0f);
    EXPECT_EQ(log->calls, (Calls{"Mid", "End", "Mid", "Start"}));
}

TEST_F(AnimatorEventTest, EnteringAStateFiresItsEventsAtTimeZero) {
    Frames(2);
    log->Clear();
    animator->SetTrigger("Again");  // by transition: in the same step
    Frames(1);
    EXPECT_EQ(log->calls, Calls{"Start"});
    // The frame that takes the transition does not also advance the new state, so its time is
    // still 0.
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.0f);
    log->Clear();
    animator->Play("Tick");  // by Play: at the next step
    EXPECT_TRUE(log->calls.empty());
    Frames(1);
    EXPECT_EQ(log->calls, Calls{"Start"});
}

TEST_F(AnimatorEventTest, LoopingClipFiresAtEveryPassInBothDirections) {
    // Called before the first frame, so Tick never gets to fire its own Start into the log.
    animator->Play("Loop");
    // The eight steps fire at 0, 0.5, 1, 1.5 and 2. Normalised time counts whole passes and does
    // not wrap, hence 2.0 below.
    Frames(8, 0.25f);  // two seconds
    EXPECT_EQ(log->calls, (Calls{"Start", "Mid", "Start", "Mid", "Start"}));
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 2.0f);

    log->Clear();
    animator->SetFloat("Mult", -1);
    Frames(1, 0.25f);  // leaving the wrap backward does not fire it again
    EXPECT_TRUE(log->calls.empty());
    // From 1.75 back to 1.0, crossing Mid at 1.5 and arriving on the wrap.
    Frames(3, 0.25f);
    EXPECT_EQ(log->calls, (Calls{"Mid", "Start"}));
    Frames(2, 0.25f);
    EXPECT_EQ(log->calls, (Calls{"Mid", "Start", "Mid"}));
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.5f);
}

TEST_F(AnimatorEventTest, LoopWrapEndsOnePassThenStartsTheNext) {
    animator->Play("Ends");
    Frames(1);
    EXPECT_EQ(log->calls, Calls{"Start"});  // entering starts a pass; its end is still to come
    // Eight frames in all reach 1.0, which is the end of one pass and the start of the next, in
    // that order.
    Frames(7);
    EXPECT_EQ(log->calls, (Calls{"Start", "End", "Start"}));
    log->Clear();
    animator->SetFloat("Mult", -1);
    // Seven frames go from 1.0 back to 0.125, short of the next wrap.
    Frames(7);  // back across the wrap it came through: not again
    EXPECT_TRUE(log->calls.empty());
    Frames(1);  // on the wrap before it, going backward: the start, then the end
    EXPECT_EQ(log->calls, (Calls{"Start", "End"}));
}

TEST_F(AnimatorEventTest, HugeStepInALoopFiresAFewPassesAndKeepsTime) {
    animator->Play("Loop");
    Frames(1, 0.0f);
    log->Clear();
    // About 2000 events lie within this step. The animator caps what it fires at a few passes of
    // two events each, yet the time must still move by the full amount.
    animator->Update(1000.25f);
    EXPECT_LE(log->calls.size(), 10u);
    EXPECT_GE(log->calls.size(), 8u);
    // Floats near 1000 are about 0.00006 apart, so the tolerance leaves room for rounding.
    EXPECT_NEAR(animator->NormalizedTime(), 1000.25f, 1e-3f);
    EXPECT_NEAR(animator->StateTime(), 0.25f, 1e-3f);
}

TEST_F(AnimatorEventTest, EveryComponentOfTheObjectGetsTheEventWithItsArguments) {
    // Added after the animator was set up, and still expected to receive the event.
    auto* second = rig->AddComponent<EventLog>();
    LogCapture capture;
    animator->Play("Args");
    Frames(8);
    EXPECT_EQ(log->calls, Calls{"WithArgs"});
    EXPECT_EQ(second->calls, Calls{"WithArgs"});
    ASSERT_EQ(log->args.size(), 1u);
    EXPECT_FLOAT_EQ(log->args[0].floatValue, 1.5f);
    EXPECT_EQ(log->args[0].intValue, 7);
    EXPECT_EQ(log->args[0].text, "flour");
    // An event nobody handles is reported once, naming it and its clip.
    animator->Play("Args");
    // The second run reaches "Unheard" again while the same capture is open, so a repeated warning
    // would make the count 2.
    Frames(8);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "\"Unheard\" of anim/args.clip.json"));
}

namespace {
// The jug of the water stage: its pour clip stops itself at either end through events.
class JugLike : public Component {
public:
    // The handlers use this without a check, so it must be set before the first frame.
    Animator* animator = nullptr;
    int begins = 0, ends = 0;
    void Reflect(Fields& f) override {
        f.Event("ForcePauseAnimation_Begin", [this] {
            ++begins;
            // This event also fires on entering the state. Stopping just when the speed is -1
            // keeps a forward start from freezing at time 0. The exact comparison works because
            // the test sets the values -1, 0 and 1 literally.
            if (animator->GetFloat("SpeedMultiplier") == -1)
                animator->SetFloat("SpeedMultiplier", 0);
        });
        f.Event("ForcePauseAnimation_End", [this] {
            ++ends;
            // The mirror case: it stops at the end when the clip arrived there playing forward.
            if (animator->GetFloat("SpeedMultiplier") == 1)
                animator->SetFloat("SpeedMultiplier", 0);
        });
    }
};

// Switches the animator off from inside an event.
class Stopper : public Component {
public:
    Animator* animator = nullptr;
    void Reflect(Fields& f) override {
        // Runs in the middle of the animator's own step, so the step has to notice the change
        // before it fires more.
        f.Event("Mid", [this] { animator->SetEnabled(false); });
    }
};
}  // namespace

TEST_F(AnimatorEventTest, PourClipStopsAtBothEndsThroughItsEvents) {
    Write("anim/pour.clip.json", R"({"length": 1, "events": [
        {"time": 0, "handler": "ForcePauseAnimation_Begin"},
        {"time": 1, "handler": "ForcePauseAnimation_End"}]})");
    Write("anim/jug.controller.json", R"({
        "parameters": [{"name": "Pour", "type": "trigger"},
                       {"name": "SpeedMultiplier", "type": "float", "default": 1}],
        "states": [{"name": "Idle"},
                   {"name": "Pour", "clip": "anim/pour.clip.json",
                    "speedParameter": "SpeedMultiplier"}],
        "transitions": [{"from": "Idle", "to": "Pour", "conditions": [{"parameter": "Pour"}]}]})");
    SceneObject* jugObject = world.CreateObject("Jug");
    auto* jug = jugObject->AddComponent<JugLike>();
    jug->animator = AddAnimator(jugObject, "anim/jug.controller.json");
    Animator* a = jug->animator;
    a->SetTrigger("Pour");
    a->SetFloat("SpeedMultiplier", 0);  // waits at the start
    // The trigger enters Pour and fires Begin once; at speed 0 the time then stays at 0.
    Frames(3);
    EXPECT_EQ(a->CurrentStateName(), "Pour");
    EXPECT_EQ(jug->begins, 1);
    EXPECT_FLOAT_EQ(a->StateTime(), 0.0f);

    a->SetFloat("SpeedMultiplier", 1);  // press
    // Eight frames reach the end, where the handler sets the speed to 0; the other four move
    // nothing.
    Frames(12);
    EXPECT_EQ(jug->ends, 1);
    EXPECT_EQ(a->GetFloat("SpeedMultiplier"), 0.0f);
    EXPECT_FLOAT_EQ(a->StateTime(), 1.0f);

    a->SetFloat("SpeedMultiplier", 1);  // pressed again at the end: already there
    // The time is already on the end, so nothing is crossed and the handler does not run.
    Frames(2);
    EXPECT_EQ(jug->ends, 1);
    a->SetFloat("SpeedMultiplier", -1);  // release
    Frames(4);
    EXPECT_FLOAT_EQ(a->StateTime(), 0.5f);
    a->SetFloat("SpeedMultiplier", 1);  // pressed again half way
    // Two frames take the time from 0.5 to 0.75.
    Frames(2);
    a->SetFloat("SpeedMultiplier", -1);
    // Six frames lead back to 0, where Begin finds the speed at -1 and stops the clip. That is its
    // second call, after the one on entry.
    Frames(12);
    EXPECT_EQ(jug->begins, 2);
    EXPECT_EQ(a->GetFloat("SpeedMultiplier"), 0.0f);
    EXPECT_FLOAT_EQ(a->StateTime(), 0.0f);
}

TEST_F(AnimatorEventTest, HandlerThatStopsTheAnimatorEndsItsStep) {
    auto* stopper = rig->AddComponent<Stopper>();
    stopper->animator = animator;
    Frames(1, 0.0f);
    log->Clear();
    animator->Update(2.0f);               // would cross Mid and End
    EXPECT_EQ(log->calls, Calls{"Mid"});  // every receiver of Mid, then nothing
    EXPECT_FALSE(animator->IsEnabled());
    // World frames must not step a disabled animator, so End stays unfired.
    Frames(2);
    EXPECT_EQ(log->calls, Calls{"Mid"});
}
