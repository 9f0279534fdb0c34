// The shop grid's layout.
#include "game/shop/ShopGrid.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace knead {

// Places the active children in rows centred on the parent's top edge. Positions are recomputed
// from scratch on each pass, so a hidden child leaves no gap.
KNEAD_REGISTER_COMPONENT(ShopGrid);

void ShopGrid::Arrange() {
    int cols = columns > 0 ? columns : 1;
    int i = 0;
    for (Transform* child : GetTransform().Children()) {
        SceneObject& o = child->GetSceneObject();
        if (!o.ActiveSelf()) continue;
        RectTransform* rect = o.GetComponent<RectTransform>();
        if (!rect) continue;
        int row = i / cols, col = i % cols;
        rect->anchorMin = rect->anchorMax = Vec2{0.5f, 1.0f};
        rect->pivot = Vec2{0.5f, 1.0f};
        // With the default sizes one step is 270 + 30 = 300, so three columns land at x -300, 0
        // and 300. The fourth placed child has i = 3, giving row 1, column 0 and y -300.
        float x = (static_cast<float>(col) - static_cast<float>(cols - 1) * 0.5f) * (cellSize.x + spacing.x);
        float y = -static_cast<float>(row) * (cellSize.y + spacing.y);
        if (rect->AnchoredPosition() != Vec2{x, y}) rect->SetAnchoredPosition({x, y});
        ++i;
    }
}

}  // namespace knead
