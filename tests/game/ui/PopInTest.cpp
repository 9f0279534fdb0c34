// Windows pop in: from a little smaller, past full size, and settling on it within 0.25 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/ui/UI_PopIn.h"

namespace knead {
namespace {

TEST(PopInTest, OvershootsThenSettlesEachTimeTheWindowIsShown) {
    World world;
    SceneObject* window = world.CreateObject("Window");
    window->SetActive(false);
    window->AddComponent<UI_PopIn>();
    Transform& t = window->GetTransform();
    for (int shown = 0; shown < 2; ++shown) {
        SCOPED_TRACE(shown);
        window->SetActive(true);
        EXPECT_NEAR(t.LocalScale().x, 0.8f, 1e-5f);
        float peak = 0;
        for (int frame = 0; frame < 20; ++frame) {
            world.RunFrame(1.0f / 60);
            peak = std::max(peak, t.LocalScale().x);
        }
        EXPECT_GT(peak, 1.01f);
        EXPECT_LT(peak, 1.1f);
        EXPECT_EQ(t.LocalScale(), Vec3::One());
        // Hidden mid-pop, it comes back from the start of the pop, not from where it was.
        window->SetActive(false);
    }
    window->SetActive(true);
    world.RunFrame(1.0f / 60);
    window->SetActive(false);
    EXPECT_EQ(t.LocalScale(), Vec3::One());
}

}  // namespace
}  // namespace knead
