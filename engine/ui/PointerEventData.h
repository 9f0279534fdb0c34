// What a pointer handler is told: where the pointer is, how it moved, where it was pressed,
// and which objects the event system has picked for it.
#pragma once

#include <cstdint>

#include "engine/base/Math.h"
#include "engine/scene/Object.h"

namespace knead {

class SceneObject;

struct PointerEventData {
    int pointerId = 0;
    // Pixels, origin bottom left, y up.
    Vec2 position;
    // Since the pointer's previous event.
    Vec2 delta;
    Vec2 pressPosition;
    bool dragging = false;
    // Object of the topmost raycast target under the pointer now (empty over nothing).
    Ref<SceneObject> hitObject;
    // Objects of the components that got the press and the drag.
    Ref<SceneObject> pressObject;
    Ref<SceneObject> dragObject;
    // Frame the event was dispatched in.
    int64_t frame = 0;
};

}  // namespace knead
