// The flour in the bowl as the player sees it on the real generated game (perfect bot, seed 5,
// 1080 x 1920): while it is poured and while the water goes in, the heap is a mound of flour,
// and the dough that forms later, waiting inside it shrunk to a web between its bones, does not
// show through it (it once did, as a jagged pale ring over the flour).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/backends/sdl/SdlFrontEnd.h"
#include "engine/testing/VisibilityProbe.h"
#include "game/bot/BotStage.h"
#include "tests/support/LevelAtStage.h"

namespace knead {
namespace {

using test::LevelAtStage;

TEST(BowlFlourSeen, TheHeapIsFlourWithNothingShowingThroughIt) {
    SdlFrontEnd frontEnd;
    std::string why;
    if (!VisibilityProbe::OpenOffscreen(frontEnd, 1080, 1920, why)) GTEST_SKIP() << why;
    {
        VisibilityProbe probe(frontEnd);
        LevelAtStage level;
        struct Moment {
            const char* stage;
            double seconds;
        };
        // Halfway through the pour (the heap still squashed), and with the water going in.
        for (const Moment& m : {Moment{botstage::kFlour, 2.6}, Moment{botstage::kWater, 1.0}}) {
            ASSERT_TRUE(level.PlayTo(m.stage, m.seconds)) << level.Stage();
            const Visibility heap = probe.Measure(level.GetWorld(), "Bowl/FlourHeap");
            const Visibility dough = probe.Measure(level.GetWorld(), "Bowl/DoughMixing");
            ASSERT_TRUE(heap.found && dough.found) << m.stage;
            // A mound over much of the bowl's floor (the box in front of part of it while pouring).
            EXPECT_GT(heap.pixels, 10000) << m.stage;
            EXPECT_EQ(dough.pixels, 0) << m.stage << ": the waiting dough shows over " << dough.pixels << " px";
        }
    }
    frontEnd.Close();
}

}  // namespace
}  // namespace knead
