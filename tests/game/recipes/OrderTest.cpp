// The level's order: the shape drawn against the last level's, the three offers and the ordered
// entries among them, the order card, and the picks dressing the kitchen.
#include <algorithm>
#include <set>

#include "tests/game/recipes/RecipeFixture.h"

using namespace knead;
using namespace knead::test;

namespace {

// Checks the order drawn in the level's first frame and the choices offered with it. A test calls
// Build(), prepares the last order or the seed, then runs FirstFrame() and reads the order from
// the level and the offers from the window buttons. The draws come from the shared Random
// generator, so a seed has to be set after other uses of it and right before the step under test.
// Other tests cover index limits, recorded picks and catalogues with fewer than three entries.
class OrderTest : public RecipeFixture {};

struct ShapeCase {
    BreadShape last;
    uint64_t seed;
};

class ShapeDrawTest : public RecipeFixture, public ::testing::WithParamInterface<ShapeCase> {};

}  // namespace

TEST_P(ShapeDrawTest, ShapeDiffersFromTheLastLevelsUnlessElevenDrawsHitIt) {
    Build();
    // An empty last order has null flour and filling, so the checks below can tell that the new
    // order was copied whole.
    gm->lastOrder = Order{};
    gm->lastOrder.breadShape = GetParam().last;
    Random::Seed(GetParam().seed);
    FirstFrame();
    ASSERT_GE(level->countGeneration, 1);
    ASSERT_LE(level->countGeneration, 11);
    // Eleven draws leave the result open: the last one may have found a new shape or repeated the
    // old one. Below eleven, the drawing stopped because the shape differed.
    if (level->countGeneration < 11) {
        EXPECT_NE(level->originalOrder.breadShape, GetParam().last);
        // The kept order carries the whole order to the next level, flour and filling included.
        EXPECT_EQ(gm->lastOrder.breadShape, level->originalOrder.breadShape);
        EXPECT_EQ(gm->lastOrder.flour, level->originalOrder.flour);
        EXPECT_EQ(gm->lastOrder.filling, level->originalOrder.filling);
    }
}

// Three last shapes times twelve seeds give 36 cases.
INSTANTIATE_TEST_SUITE_P(Seeds, ShapeDrawTest, ::testing::ValuesIn([] {
                             std::vector<ShapeCase> cases;
                             for (BreadShape last : {BreadShape::Round, BreadShape::Square, BreadShape::Oval})
                                 for (uint64_t seed = 1; seed <= 12; ++seed) cases.push_back({last, seed});
                             return cases;
                         }()));

TEST_F(OrderTest, ElevenDrawsOfTheLastShapeKeepItAndLeaveTheLastOrderAlone) {
    Build();
    // Find a seed whose first eleven draws below 3 all give the same shape, by replaying the
    // shared generator's sequence; such seeds exist but are rare, so search a fixed range.
    uint64_t found = 0;
    int shape = -1;
    // Ten further draws must match the first, a chance of 1 in 3^10 = 59049 for even draws, so
    // about six or seven seeds in this range should qualify.
    for (uint64_t seed = 1; seed < 400000 && !found; ++seed) {
        Random::Seed(seed);
        int first = Random::Below(3);
        bool same = true;
        // The loop ends at the first mismatch, which keeps the long search cheap.
        for (int i = 1; i < 11 && same; ++i) same = Random::Below(3) == first;
        if (same) {
            found = seed;
            shape = first;
        }
    }
    ASSERT_NE(found, 0u) << "no seed in range draws one shape eleven times";
    gm->lastOrder = Order{};
    gm->lastOrder.breadShape = static_cast<BreadShape>(shape);
    // The search has moved the shared generator, so it is seeded again. The match holds only while
    // the shape draws are the first use of the generator in the frame; a draw added ahead of them
    // would shift the sequence.
    Random::Seed(found);
    FirstFrame();
    EXPECT_EQ(level->countGeneration, 11);
    EXPECT_EQ(static_cast<int>(level->originalOrder.breadShape), shape);
    EXPECT_EQ(gm->lastOrder.flour, nullptr) << "the last order is not replaced when the shape repeats";
}

TEST_F(OrderTest, WithoutGameManagerTheFirstShapeIsKept) {
    Build(/*withGameManager=*/false);
    FirstFrame();
    // There is no last order to compare with, so the first draw is accepted.
    EXPECT_EQ(level->countGeneration, 1);
}

class OfferTest : public RecipeFixture, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(OfferTest, OffersAreThreeDistinctEntriesWithTheOrderedOneAmongThem) {
    Build();
    Random::Seed(GetParam());
    FirstFrame();
    auto flours = OfferedFlours();
    auto fillings = OfferedFillings();
    for (const auto& f : flours) EXPECT_NE(f, nullptr);
    for (const auto& f : fillings) EXPECT_NE(f, nullptr);
    // A set drops duplicates, so a size of 3 means three different entries.
    EXPECT_EQ(std::set<std::shared_ptr<FlourData>>(flours.begin(), flours.end()).size(), 3u);
    EXPECT_EQ(std::set<std::shared_ptr<FillingData>>(fillings.begin(), fillings.end()).size(), 3u);
    EXPECT_NE(std::find(flours.begin(), flours.end(), level->originalOrder.flour), flours.end());
    EXPECT_NE(std::find(fillings.begin(), fillings.end(), level->originalOrder.filling), fillings.end());
    // The card shows the ordered pictures.
    EXPECT_EQ(card->flourIcon->sprite, level->originalOrder.flour->mainData->Icon);
    // The fixture gives each entry its own texture, so an equal picture also identifies the entry.
    EXPECT_EQ(card->fillingIcon->sprite, level->originalOrder.filling->mainData->Icon);
}

// The end of the range is excluded, so the seeds are 1 to 20.
INSTANTIATE_TEST_SUITE_P(Seeds, OfferTest, ::testing::Range<uint64_t>(1, 21));

TEST_F(OrderTest, ThreeFloursAreAllOffered) {
    Build(true, 3, 3);
    FirstFrame();
    auto flours = OfferedFlours();
    std::set<std::shared_ptr<FlourData>> offered(flours.begin(), flours.end());
    // Compared as sets, because the order of the offers is random even when nothing is left out.
    EXPECT_EQ(offered, std::set<std::shared_ptr<FlourData>>(handler->flour.begin(), handler->flour.end()));
}

TEST_F(OrderTest, TheDrawIsWithoutReplacementInDrawingOrder) {
    Build();
    Random::Seed(7);
    std::vector<int> drawn = handler->GetRandomFlourIndexes3();
    Random::Seed(7);
    std::vector<int> pool = {0, 1, 2, 3, 4};
    std::vector<int> expected;
    for (int k = 0; k < 3; ++k) {
        // r is a position in the shrinking pool, not a flour number. If the first r is 1, flour 1
        // goes and the pool is {0, 2, 3, 4}; a second r of 1 then gives flour 2. The bounds run 5,
        // 4, 3.
        int r = Random::Below(static_cast<int>(pool.size()));
        expected.push_back(pool[static_cast<size_t>(r)]);
        pool.erase(pool.begin() + r);
    }
    EXPECT_EQ(drawn, expected);
}

TEST_F(OrderTest, GettersGiveNothingOutsideTheCatalogue) {
    Build();
    EXPECT_EQ(handler->GetFlourgData(-1), nullptr);
    EXPECT_EQ(handler->GetFlourgData(kFlours), nullptr);
    EXPECT_EQ(handler->GetFillingData(-1), nullptr);
    EXPECT_EQ(handler->GetFillingData(kFillings), nullptr);
    EXPECT_EQ(handler->GetFlourgData(kFlours - 1), handler->flour.back());
}

TEST_F(OrderTest, PicksAreRecordedEvenWhenTheyDifferFromTheOrder) {
    Build();
    FirstFrame();
    auto flours = OfferedFlours();
    // Three different flours are offered and one of them is ordered, so the search finds another
    // and the result can be dereferenced.
    auto other = *std::find_if(flours.begin(), flours.end(), [&](auto& f) { return f != level->originalOrder.flour; });
    std::shared_ptr<FlourData> ordered = level->originalOrder.flour;
    level->SetupFlour(other, "BOX_2");
    EXPECT_EQ(level->playerResultOrder.flour, other);
    // The pick goes to playerResultOrder; the order itself must stay as drawn, or the two could no
    // longer be compared.
    EXPECT_EQ(level->originalOrder.flour, ordered);
    auto filling = OfferedFillings()[0];
    level->SetupFilling(filling);
    EXPECT_EQ(level->playerResultOrder.filling, filling);
    EXPECT_TRUE(filling->FillingGO->ActiveSelf());
}

TEST_F(OrderTest, FlourEffectsPointIsTheCataloguesPoint) {
    Build();
    EXPECT_EQ(level->GetFlourEffectsPoint(), handler->FlourEffectsPoint.Get());
    level->orderDataHandler = nullptr;
    EXPECT_EQ(level->GetFlourEffectsPoint(), nullptr);
}

TEST_F(OrderTest, ASmallCatalogueOffersWhatItHasInsteadOfReadingPastItsEnd) {
    Build(true, 2, 1);
    FirstFrame();
    auto flours = OfferedFlours();
    EXPECT_NE(flours[0], nullptr);
    EXPECT_NE(flours[1], nullptr);
    EXPECT_NE(flours[0], flours[1]);
    EXPECT_EQ(flours[2], nullptr);
    // Searches the first two offers only, since the third is null and must not count as the
    // ordered flour.
    EXPECT_NE(std::find(flours.begin(), flours.begin() + 2, level->originalOrder.flour), flours.begin() + 2);
    EXPECT_EQ(level->originalOrder.filling, handler->filling[0]);
    EXPECT_EQ(OfferedFillings()[1], nullptr);
}
