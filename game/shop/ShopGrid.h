// Lays the cells under it out in rows from the top centre, for shop grids whose cells are made
// at run time.
#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace knead {

class ShopGrid : public Component {
public:
    int columns = 3;
    Vec2 cellSize{270, 270};
    Vec2 spacing{30, 30};

    void Reflect(Fields& f) override {
        f("columns", columns)("cellSize", cellSize)("spacing", spacing);
    }
    void OnEnable() override { Arrange(); }
    // Cells added during the frame are in place before it is drawn.
    void OnLateFrame() override { Arrange(); }
    // Active children in order, left to right, then row under row.
    void Arrange();
};

}  // namespace knead
