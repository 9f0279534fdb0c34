// The rooms below the level and the screens reach them only through interfaces of their own:
// each interface answers the live level or interface registry, and nothing before it exists or
// once it is gone (no dangling answer after a level ends).
#include <gtest/gtest.h>

#include <vector>

#include "game/controls/ControlLevel.h"
#include "game/controls/ControlScreens.h"
#include "game/dough/DoughLevel.h"
#include "game/props/PropLevel.h"
#include "game/ui/ScreenLevel.h"
#include "tests/game/ui/ScreensFixture.h"

namespace knead::testing {
namespace {

class RoomLinksTest : public ScreensFixture {
protected:
    struct Answer {
        const char* face;
        const void* found;
        const void* expected;
    };

    // What each interface answers now, beside what it should answer for `level` and `ui`.
    static std::vector<Answer> Answers(LevelManager* level, UI_MainManager* ui) {
        return {
            {"PropLevel", PropLevel::Current(), static_cast<PropLevel*>(level)},
            {"DoughLevel", DoughLevel::Current(), static_cast<DoughLevel*>(level)},
            {"ControlLevel", ControlLevel::Current(), static_cast<ControlLevel*>(level)},
            {"ScreenLevel", ScreenLevel::Current(), static_cast<ScreenLevel*>(level)},
            {"ControlScreens", ControlScreens::Current(), static_cast<ControlScreens*>(ui)},
        };
    }
};

TEST_F(RoomLinksTest, EachInterfaceAnswersTheLiveLevelOrRegistryAndNothingAfterIt) {
    for (const Answer& a : Answers(nullptr, nullptr)) EXPECT_EQ(a.found, nullptr) << a.face;

    Build();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(ui, nullptr);
    for (const Answer& a : Answers(level, ui)) {
        EXPECT_NE(a.found, nullptr) << a.face;
        EXPECT_EQ(a.found, a.expected) << a.face;
    }

    world->DestroyImmediate(&level->GetSceneObject());
    world->DestroyImmediate(&ui->GetSceneObject());
    for (const Answer& a : Answers(nullptr, nullptr)) EXPECT_EQ(a.found, nullptr) << a.face;
}

}  // namespace
}  // namespace knead::testing
