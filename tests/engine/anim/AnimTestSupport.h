// Fixture for the animation tests: a temporary content folder, a world, and an event receiver.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "support/TempDir.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/assets/Asset.h"
#include "engine/base/Log.h"
#include "engine/scene/World.h"

namespace knead::test {

// Records the animation events it receives, with the owner's animator time at the moment.
class EventLog : public Component {
public:
    std::vector<std::string> calls;
    std::vector<EventArgs> args;
    void Reflect(Fields& f) override {
        f.Event("Start", [this] { calls.push_back("Start"); });
        f.Event("Mid", [this] { calls.push_back("Mid"); });
        f.Event("End", [this] { calls.push_back("End"); });
        f.Event("WithArgs", [this](const EventArgs& a) {
            calls.push_back("WithArgs");
            args.push_back(a);
        });
    }
    void Clear() {
        calls.clear();
        args.clear();
    }
};

class AnimFixture : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = AssetStore::ContentRoot();
        AssetStore::SetContentRoot(dir_.Path());
        AssetStore::Clear();
    }
    void TearDown() override {
        AssetStore::Clear();
        AssetStore::SetContentRoot(previousRoot_);
    }

    void Write(const std::string& relativePath, const std::string& text) { dir_.Write(relativePath, text); }

    // Adds an animator whose controller is set before it is enabled, as a scene load does.
    Animator* AddAnimator(SceneObject* o, const std::string& controllerPath) {
        const bool wasActive = o->ActiveSelf();
        o->SetActive(false);
        Animator* a = o->AddComponent<Animator>();
        a->controller = AssetStore::Load<AnimatorController>(controllerPath);
        EXPECT_NE(a->controller, nullptr) << controllerPath;
        o->SetActive(wasActive);
        return a;
    }

    void Frames(int n, float dt = 0.125f) {
        for (int i = 0; i < n; ++i) world.RunFrame(dt);
    }

    World world;
    knead::test::TempDir dir_{"knead-anim"};
    std::string previousRoot_;
};

}  // namespace knead::test
