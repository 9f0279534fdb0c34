// The level's order: the shape drawn against the last level's, the three offers and the ordered
// entries among them, the order card, and the picks dressing the kitchen.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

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

// One level built, drawn with a seed after a level whose order had `last` as its shape, and
// taken down again: many of them in one test, for the spread of what the draws give.
struct DrawnLevel : RecipeFixture {
    static constexpr int kCatalogueFlours = kFlours, kCatalogueFillings = kFillings;
    void TestBody() override {}
    struct Result {
        BreadShape shape;
        int draws;
        std::shared_ptr<FlourData> flour;
        std::shared_ptr<FillingData> filling;
        std::vector<std::shared_ptr<FlourData>> flours;
        std::vector<std::shared_ptr<FillingData>> fillings;
        bool carried;  // the kept order is this level's, for the next one to compare with
    };
    static Result Draw(uint64_t seed, BreadShape last) {
        DrawnLevel l;
        l.SetUp();
        l.Build();
        l.gm->lastOrder = Order{};
        l.gm->lastOrder.breadShape = last;
        Random::Seed(seed);
        l.FirstFrame();
        Result r{l.level->originalOrder.breadShape, l.level->countGeneration, l.level->originalOrder.flour,
                 l.level->originalOrder.filling, l.OfferedFlours(), l.OfferedFillings(),
                 l.gm->lastOrder.breadShape == l.level->originalOrder.breadShape &&
                     l.gm->lastOrder.flour == l.level->originalOrder.flour};
        l.TearDown();
        return r;
    }
};

}  // namespace

// Over many seeds and runs of levels: a first level (after the empty order, whose shape is
// Round) is never Round, no level repeats the shape of the one before, every shape comes up
// about a third of the time, and every flour and filling of the catalogue is offered and ordered.
TEST(OrderSpreadTest, ShapesNeverRepeatTheLastAndEverythingComesUp) {
    int shapes[3] = {0, 0, 0}, levels = 0;
    std::set<std::string> offeredFlours, orderedFlours, offeredFillings, orderedFillings;
    for (uint64_t run = 1; run <= 40; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        BreadShape last = BreadShape::Round;  // a new save record's empty order
        for (int levelNumber = 1; levelNumber <= 5; ++levelNumber) {
            SCOPED_TRACE("level " + std::to_string(levelNumber));
            DrawnLevel::Result r = DrawnLevel::Draw(run * 1000 + static_cast<uint64_t>(levelNumber), last);
            ASSERT_LT(r.draws, 11) << "eleven draws of the last shape: pick another seed range";
            EXPECT_NE(r.shape, last);
            if (levelNumber == 1) {
                EXPECT_NE(r.shape, BreadShape::Round);
            }
            EXPECT_TRUE(r.carried) << "the next level compares with this order";
            ++shapes[static_cast<int>(r.shape)];
            ++levels;
            // What was offered and ordered, by the entries' asset names (each level builds its
            // own catalogue, the same every time).
            for (const auto& f : r.flours) offeredFlours.insert(f->mainData->assetPath);
            for (const auto& f : r.fillings) offeredFillings.insert(f->mainData->assetPath);
            orderedFlours.insert(r.flour->mainData->assetPath);
            orderedFillings.insert(r.filling->mainData->assetPath);
            last = r.shape;
        }
    }
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE("shape " + std::to_string(s));
        EXPECT_GT(shapes[s], levels / 5);
    }
    EXPECT_EQ(offeredFlours.size(), static_cast<size_t>(DrawnLevel::kCatalogueFlours));
    EXPECT_EQ(orderedFlours.size(), static_cast<size_t>(DrawnLevel::kCatalogueFlours));
    EXPECT_EQ(offeredFillings.size(), static_cast<size_t>(DrawnLevel::kCatalogueFillings));
    EXPECT_EQ(orderedFillings.size(), static_cast<size_t>(DrawnLevel::kCatalogueFillings));
}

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
