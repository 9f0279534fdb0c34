// Fixture for the animation tests: a temporary content folder, a world, and an event receiver.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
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
        std::string pattern =
            (std::filesystem::temp_directory_path() / "knead-anim-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        dir_ = buffer.data();
        AssetStore::SetContentRoot(dir_);
        AssetStore::Clear();
    }
    void TearDown() override {
        AssetStore::Clear();
        AssetStore::SetContentRoot(previousRoot_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void Write(const std::string& relativePath, const std::string& text) {
        std::filesystem::path p = std::filesystem::path(dir_) / relativePath;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }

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
    std::string dir_;
    std::string previousRoot_;
};

}  // namespace knead::test
