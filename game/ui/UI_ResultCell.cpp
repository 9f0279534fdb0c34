// The result cell's picture and marks.
#include "game/ui/UI_ResultCell.h"

#include "engine/scene/TypeRegistry.h"

namespace knead {

// Fills the cell in one call; the marks get opposite states each time, so filling it again also
// clears the earlier verdict.
KNEAD_REGISTER_COMPONENT(UI_ResultCell);

void UI_ResultCell::Init(std::shared_ptr<Texture> icon, bool right) {
    if (Image* image = iconItem.Get()) image->sprite = std::move(icon);
    if (SceneObject* mark = checkMark_Right.Get()) mark->SetActive(right);
    if (SceneObject* mark = checkMark_Wrong.Get()) mark->SetActive(!right);
}

}  // namespace knead
