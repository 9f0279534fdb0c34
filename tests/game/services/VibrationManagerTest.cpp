// The haptic patterns: the exact driver requests behind the player's vibration switch, on a
// recording Java bridge scripted as an Android device.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/scene/World.h"
#include "engine/io/PrefStore.h"
#include "engine/testing/RecordingJavaBridge.h"
#include "game/core/GameManager.h"
#include "game/services/VibrationManager.h"
#include "game/services/VibrationTool.h"

namespace knead {
namespace {

using Result = RecordingJavaBridge::Result;
using Strings = std::vector<std::string>;

// Plays the three haptic patterns through VibrationManager and compares what arrives at a recorded
// Java side with fixed request texts. Each test has its own World, preference directory and
// RecordingJavaBridge, while VibrationTool is static and is reset around each test. Patterns pairs
// each play call with its expected requests, and Requests filters the recording down to the calls
// being compared. SetUp attaches a bridge that is not scripted yet, so each test runs Fresh or
// ScriptDevice before it plays a pattern.
constexpr const char* kVersion = "android/os/Build$VERSION";
constexpr const char* kEffect = "android/os/VibrationEffect";

class VibrationManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep test processes running side by side out of each
        // other's preferences; a leftover directory of the same name is removed below.
        dir = std::filesystem::temp_directory_path() /
              ("knead-vibration-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Prefs::Open((dir / "prefs.json").string());
        VibrationTool::Reset();
        VibrationTool::SetBridge(java.get());
        VibrationTool::SetAndroid(true);
        world = std::make_unique<World>();
        vibration = world->CreateObject("Vibration")->AddComponent<VibrationManager>();
    }
    void TearDown() override {
        // The driver gives its Java handles back here, while the bridge still exists; the
        // reference counts at the end would not be zero otherwise.
        VibrationTool::Reset();
        world.reset();
        Prefs::Close();
        std::filesystem::remove_all(dir);
        ExpectAllReleased();
    }

    void ExpectAllReleased() {
        EXPECT_EQ(java->LiveLocalRefs(), 0);
        EXPECT_EQ(java->LiveGlobalRefs(), 0);
        EXPECT_EQ(java->Misuse(), Strings{});
    }

    // A new Java side, so effect objects are numbered from 1 again and the driver learns the
    // device anew.
    void Fresh(bool hasVibrator = true) {
        // Detaching first makes the driver release its handles into the old bridge. The assignment
        // to java destroys that bridge, so the driver must not still point at it.
        VibrationTool::SetBridge(nullptr);
        ExpectAllReleased();
        java = std::make_unique<RecordingJavaBridge>();
        ScriptDevice(hasVibrator);
        VibrationTool::SetBridge(java.get());
    }

    // An API 29 phone with a vibrator and amplitude control.
    void ScriptDevice(bool hasVibrator = true) {
        java->SetStaticInt(kVersion, "SDK_INT", 29);
        java->AddObject("activity", VibrationTool::hostActivityClass);
        java->SetStaticObject(VibrationTool::hostActivityClass, "currentActivity", "activity");
        java->AddObject("vibrator", "android/os/SystemVibrator");
        java->SetResult("activity", "getSystemService", "(Ljava/lang/String;)Ljava/lang/Object;",
                       Result::Object("vibrator"));
        java->SetResult("vibrator", "hasVibrator", "()Z", Result::Boolean(hasVibrator));
        java->SetResult("vibrator", "hasAmplitudeControl", "()Z", Result::Boolean(true));
        java->SetStaticInt(kEffect, "DEFAULT_AMPLITUDE", -1);
        // The patterns do not use these constants, but discovery on API 29 reads them, so they
        // need an answer.
        for (const char* field : {"EFFECT_CLICK", "EFFECT_DOUBLE_CLICK", "EFFECT_TICK",
                                  "EFFECT_HEAVY_CLICK"})
            java->SetStaticInt(kEffect, field, 0);
        // Each call returns a new numbered object, which is why the expected texts say
        // VibrationEffect#1.
        java->SetResult(kEffect, "createOneShot", "(JI)Landroid/os/VibrationEffect;",
                       Result::NewObject(kEffect));
        java->SetResult(kEffect, "createWaveform", "([JI)Landroid/os/VibrationEffect;",
                       Result::NewObject(kEffect));
    }

    GameManager* AddGameManager() {
        return world->CreateObject("GameManager")->AddComponent<GameManager>();
    }

    // What reached the vibrator: effect creation and vibrate calls, not the capability queries
    // or the device discovery.
    Strings Requests() const {
        Strings out;
        // rfind with position 0 is a prefix test, so createOneShot and createWaveform both match.
        for (const auto& call : java->Calls())
            if (call.member.rfind("create", 0) == 0 || call.member == "vibrate" ||
                call.member == "cancel")
                out.push_back(call.Text());
        return out;
    }

    struct Pattern {
        const char* name;
        std::function<void(VibrationManager&)> play;
        Strings requests;
    };
    // The expected effect number is 1 in each row, which holds only on a bridge that has not
    // created an effect yet. Loops that compare these requests therefore call Fresh for each
    // pattern.
    static std::vector<Pattern> Patterns() {
        return {
            {"short", [](VibrationManager& v) { v.PlayShortVibration(); },
             {"createOneShot(33, 255)", "vibrate(VibrationEffect#1)"}},
            {"middle", [](VibrationManager& v) { v.PlayMiddleVibration(); },
             {"createOneShot(40, 255)", "vibrate(VibrationEffect#1)"}},
            {"pattern", [](VibrationManager& v) { v.PlayVibrationPattern(); },
             {"createWaveform([33, 33, 33], -1)", "vibrate(VibrationEffect#1)"}},
        };
    }

    std::filesystem::path dir;
    std::unique_ptr<RecordingJavaBridge> java = std::make_unique<RecordingJavaBridge>();
    std::unique_ptr<World> world;
    // Owned by the world; it has to be fetched again whenever the world is replaced.
    VibrationManager* vibration = nullptr;
};

TEST_F(VibrationManagerTest, EachPatternMakesItsFixedRequest) {
    // The vibration switch lives in the game manager's player data. It is left untouched here, so
    // this also shows that it starts switched on.
    AddGameManager();
    for (const Pattern& p : Patterns()) {
        SCOPED_TRACE(p.name);
        Fresh();
        p.play(*vibration);
        EXPECT_EQ(Requests(), p.requests);
    }
}

TEST_F(VibrationManagerTest, TheSwitchIsReadAtEveryCall) {
    GameManager* gm = AddGameManager();
    for (const Pattern& p : Patterns()) {
        SCOPED_TRACE(p.name);
        Fresh();
        // The off case runs first, on a driver that has not discovered the new device yet. That is
        // what lets an empty call list prove that discovery was not started either.
        gm->playerData.vibrationON = false;
        p.play(*vibration);
        EXPECT_TRUE(java->Calls().empty()) << "no driver request, not even device discovery";

        // Only the field changes, not the manager or the bridge, so a value cached by the first
        // play would show up here. The effect is still number 1 because the first play created
        // none.
        gm->playerData.vibrationON = true;
        p.play(*vibration);
        EXPECT_EQ(Requests(), p.requests);
    }
}

TEST_F(VibrationManagerTest, NothingHappensWithoutAWayToVibrate) {
    struct Case {
        const char* name;
        bool gameManager;
        bool android;
        bool hasVibrator;
    };
    // Each row takes away exactly one of the three conditions and leaves the other two in place.
    const Case cases[] = {
        {"no game manager", false, true, true},
        {"not on Android", true, false, true},
        {"no vibrator", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world per row drops the previous row's GameManager, and the old one is destroyed
        // before its successor is built.
        world.reset();
        world = std::make_unique<World>();
        vibration = world->CreateObject("Vibration")->AddComponent<VibrationManager>();
        if (c.gameManager) AddGameManager();
        Fresh(c.hasVibrator);
        VibrationTool::SetAndroid(c.android);
        for (const Pattern& p : Patterns()) p.play(*vibration);
        EXPECT_EQ(Requests(), Strings{});
    }
}

TEST_F(VibrationManagerTest, AFailingDeviceDiscoveryDoesNotReachTheCaller) {
    // Scripts the bridge from SetUp and keeps it for all three patterns, so the effect numbers run
    // on from #1 to #2 below.
    ScriptDevice();
    AddGameManager();
    // The last argument limits the exception to one throw: the short pattern meets it, and the
    // middle one finds a device that answers.
    java->ThrowOn(kVersion, "SDK_INT", JavaException("java->lang.SecurityException", "denied"), 1);
    for (const Pattern& p : Patterns()) {
        SCOPED_TRACE(p.name);
        EXPECT_NO_THROW(p.play(*vibration));
    }
    // The first request was dropped; the driver tried again and the others went through.
    EXPECT_EQ(Requests(), (Strings{"createOneShot(40, 255)", "vibrate(VibrationEffect#1)",
                                   "createWaveform([33, 33, 33], -1)",
                                   "vibrate(VibrationEffect#2)"}));
}

}  // namespace
}  // namespace knead
