// The content generator's showroom scene drawn on the offscreen driver: a full, moving picture
// with no pure black, as the art direction asks.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/engine/backends/sdl/FrontEndFixture.h"

namespace knead::platformtest {
namespace {

// Plays the showroom scene for 120 frames and judges the picture by statistics instead of a stored
// image. Frames 60 and 120 are captured, then a sparse grid of pixels is counted for distinct
// colours, near-black and change between the two. The test is skipped when the scene file is
// absent.
class ShowroomTest : public FrontEndTest {};

TEST_F(ShowroomTest, RendersAFullMovingPictureWithoutPureBlack) {
    std::error_code ec;
    if (!std::filesystem::exists(AssetStore::FullPath("scenes/showroom.scene.json"), ec))
        GTEST_SKIP() << "the content folder has no showroom scene yet";
    ASSERT_TRUE(world->LoadSceneNow("showroom"));
    Frame early, late;
    for (int i = 1; i <= 120; ++i) {
        Step();
        if (i == 60) early = Capture();
        else if (i == 120) late = Capture();
        else frontEnd->Swap();
    }
    std::set<int> colours;
    int black = 0, changed = 0;
    // Every third pixel both ways, about one in nine.
    for (int y = 0; y < late.height; y += 3)
        for (int x = 0; x < late.width; x += 3) {
            Rgb c = late.At(x, y);
            // Keeps the top four bits of each channel, so slight shading does not count as a new
            // colour: 92, 193, 92 becomes 0x5C5.
            colours.insert((c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4));
            if (c.r < 12 && c.g < 12 && c.b < 12) ++black;
            if (!Near(c, early.At(x, y), 2)) ++changed;
        }
    EXPECT_GT(colours.size(), 40u) << "a flat or nearly single-colour frame";
    EXPECT_EQ(black, 0) << "pure black pixels";
    EXPECT_GT(changed, 50) << "nothing moved between frames 60 and 120";
}

}  // namespace
}  // namespace knead::platformtest
