// A raw pointer event as the platform, a test or a replay file feeds it: which pointer, where
// (pixels, origin bottom left, y up) and what happened.
#pragma once

#include "engine/base/Math.h"

namespace knead {

// Cancel ends a press without a click (the platform lost the touch, the app was paused).
enum class PointerPhase { Down = 0, Move = 1, Up = 2, Cancel = 3 };

struct PointerEvent {
    int pointerId = 0;
    Vec2 position;
    PointerPhase phase = PointerPhase::Move;
};

const char* PointerPhaseName(PointerPhase phase);
// False for a name that is none of "down", "move", "up", "cancel".
bool ParsePointerPhase(const char* name, PointerPhase& out);

}  // namespace knead
