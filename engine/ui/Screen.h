// The size of the screen (or window) in pixels, as the platform reports it.
#pragma once

#include "engine/base/Math.h"

namespace knead {

// One screen per process: the platform sets it at start-up (--screen WxH, default 1080x1920)
// and whenever the window changes size; canvases and game code read it.
class Screen {
  public:
    static int Width();
    static int Height();
    static Vec2 Size();
    // Sizes below one pixel are raised to one, so scale factors never divide by zero.
    static void SetSize(int width, int height);
    // Back to the portrait default, 1080 x 1920 (tests).
    static void Reset();
};

}  // namespace knead
