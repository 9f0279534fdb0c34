// Card names from catalogue file names.
#include <gtest/gtest.h>

#include "game/ui/UiLabels.h"

namespace knead {
namespace {

TEST(UiLabelsTest, NamesFromFileNames) {
    const struct {
        const char* path;
        const char* kind;
        const char* name;
    } cases[] = {
        {"data/recipes/flour_whole_grain.json", "flour", "Whole grain"},
        {"data/recipes/filling_blueberry.json", "filling", "Blueberry"},
        {"data/recipes/WholeGrain.json", "", "Whole grain"},
        // The kind word alone is the name itself, not a prefix to drop.
        {"data/recipes/flour.json", "flour", "Flour"},
        {"flour_rye", "Flour", "Rye"},
        {"", "flour", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui_labels::NameFromPath(c.path, c.kind), c.name) << c.path;
    }
}

}  // namespace
}  // namespace knead
